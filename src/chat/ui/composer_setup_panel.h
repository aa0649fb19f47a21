#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;

class QKeyEvent;
class QMouseEvent;

namespace hv {

class SwitchButton;
class ModeOptionRow;

/// The composer's setup panel: title with a close button, the provider and model rows
/// (placed by the pickers when there are any), the three modes as radio rows, and the
/// thinking switch. Renders what it is given and reports choices.
class ComposerSetupPanel : public QFrame {
  Q_OBJECT
 public:
  explicit ComposerSetupPanel(QWidget* parent = nullptr);

  /// The current mode and thinking switch.
  void setState(const QString& mode, bool thinkingEnabled);
  /// Places the pickers in the "Provider" and "Model" rows; a null picker hides its row.
  void setPickers(QWidget* providerPicker, QWidget* modelPicker);

  [[nodiscard]] QString mode() const { return mode_; }
  [[nodiscard]] bool thinkingEnabled() const { return thinking_; }
  [[nodiscard]] SwitchButton* thinkingSwitch() const { return switch_; }
  [[nodiscard]] QString thinkingSubtitle() const;
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  [[nodiscard]] ModeOptionRow* modeRow(const QString& value) const;

 signals:
  void closeRequested();
  void modeChosen(const QString& value);
  /// The thinking switch was flipped.
  void thinkingToggled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  /// Escape closes the panel.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restyle();
  QWidget* labeledRow(const QString& label, QWidget*& holder);
  QString mode_ = QStringLiteral("chat");
  bool thinking_ = true;
  QLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
  QWidget* providerRow_ = nullptr;
  QWidget* providerHolder_ = nullptr;
  QWidget* modelRow_ = nullptr;
  QWidget* modelHolder_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  QList<ModeOptionRow*> modeRows_;
  QLabel* thinkingIcon_ = nullptr;
  QLabel* thinkingTitle_ = nullptr;
  QLabel* thinkingSubtitle_ = nullptr;
  SwitchButton* switch_ = nullptr;
};

/// One mode as a radio row: radio mark, icon, label (bold when current), description;
/// the current row is filled with the mode's colour.
class ModeOptionRow : public QWidget {
  Q_OBJECT
 public:
  ModeOptionRow(const QString& value, QWidget* parent = nullptr);
  void setCurrent(bool current);
  [[nodiscard]] bool isCurrent() const { return current_; }
  [[nodiscard]] QString value() const { return value_; }
  void restyle();

 signals:
  void chosen(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  /// Space, Enter and Return choose the mode.
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString value_;
  bool current_ = false;
  QLabel* icon_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* description_ = nullptr;
};

}  // namespace hv
