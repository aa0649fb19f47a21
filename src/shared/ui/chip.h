#pragma once

#include <QPushButton>

namespace hv {

/// A filter or choice chip in the theme's look; checkable, and showing a check mark
/// while selected.
class Chip : public QPushButton {
  Q_OBJECT
 public:
  explicit Chip(const QString& text, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshIcon();
};

}  // namespace hv
