#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class ProgressRing;

/// The frame of the integration sheets: a card that rises from the window's bottom edge
/// (rounded top corners, a drag handle), a header with an icon, a title, a subtitle and
/// a close button, a divider, then a scrolling column that ends in one full-width filled
/// button with a progress ring for the running save. Escape closes it.
class _IntegrationSheetFrame : public QDialog {
  Q_OBJECT
 public:
  _IntegrationSheetFrame(QWidget* icon, const QString& title, const QString& subtitle, const QString& action,
                         double heightFactor, bool isDark, QWidget* parent);

  [[nodiscard]] QPushButton* actionButton() const { return action_; }
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  [[nodiscard]] QString titleText() const;
  /// The button shows the ring and cannot be pressed while `saving`.
  void setSaving(bool saving);
  [[nodiscard]] bool isSaving() const { return saving_; }

  void setVisible(bool visible) override;
  /// Places the sheet along the bottom of `window` at its height factor.
  void placeOver(QWidget* window);

 signals:
  /// A snack-bar message was shown for this sheet.
  void messageShown(const QString& text);

 protected:
  [[nodiscard]] QVBoxLayout* fields() const { return fields_; }
  /// Puts the button after the last field in the Tab order (it was made before them);
  /// subclasses call it once their fields exist.
  void finishTabOrder();
  /// Shows `text` in the snack bar of the window below the sheet.
  void showMessage(const QString& text);
  void paintEvent(QPaintEvent* event) override;

  bool isDark_;

 private:
  double heightFactor_;
  QLabel* title_;
  QToolButton* close_;
  QVBoxLayout* fields_;
  QWidget* content_;
  QPushButton* action_;
  ProgressRing* ring_;
  QString actionText_;
  bool saving_ = false;
};

}  // namespace hv
