#pragma once

#include <QPushButton>

namespace hv {

/// A filter or choice chip in the theme's look; checkable, and showing a check mark
/// while selected unless told not to.
class Chip : public QPushButton {
  Q_OBJECT
 public:
  explicit Chip(const QString& text, QWidget* parent = nullptr);

  /// Whether a selected chip shows its check mark (it widens the chip). Chips whose fill
  /// alone shows the selection turn it off so picking one moves nothing around it.
  void setShowsCheckMark(bool shows);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshIcon();

  bool showsCheckMark_ = true;
};

}  // namespace hv
