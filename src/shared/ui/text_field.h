#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace hv {

/// A labelled text field in the theme's look: the label above (in the accent colour while
/// the field has focus), the input, and a help line below that an error replaces.
class TextField : public QWidget {
  Q_OBJECT
 public:
  explicit TextField(const QString& label = {}, QWidget* parent = nullptr);

  [[nodiscard]] QLineEdit* input() const { return input_; }
  [[nodiscard]] QString text() const;
  void setText(const QString& text);
  void setLabel(const QString& label);
  void setPlaceholderText(const QString& hint);
  /// Shown below the field while there is no error; empty hides it.
  void setHelpText(const QString& help);
  /// Marks the field as wrong and shows `error` below it; empty clears the error.
  void setErrorText(const QString& error);
  [[nodiscard]] bool hasError() const { return !error_.isEmpty(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();

  QLabel* label_;
  QLineEdit* input_;
  QLabel* below_;
  QString help_;
  QString error_;
};

}  // namespace hv
