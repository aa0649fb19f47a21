#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace hv {

class ApiException;

/// Shows short messages at the bottom of the widget it is installed on, in the floating
/// snack-bar look of the theme in force (AppTheme).
/// Install one per window (or per page): `new SnackBarHost(window)`; it follows the
/// parent's size and stays on top. One message at a time; a new one replaces the old.
class SnackBarHost : public QWidget {
  Q_OBJECT
 public:
  /// Default display time of a snack bar, like the toolkit default elsewhere.
  static constexpr int kDefaultDurationMs = 4000;

  explicit SnackBarHost(QWidget* parent);

  /// The nearest host above `widget` (its own, or one installed on an ancestor).
  [[nodiscard]] static SnackBarHost* of(QWidget* widget);

  /// Shows `text`, closing by itself after `durationMs` (0: when dismissed), on `fill`
  /// instead of the theme's snack-bar colour when one is given (the danger colour of a failure).
  void showMessage(const QString& text, int durationMs = kDefaultDurationMs, std::optional<QColor> fill = {});
  /// Shows `text` with an action button; pressing it closes the snack bar, then calls `onAction`.
  /// `durationMs` 0 keeps it until it is dismissed.
  void showAction(const QString& text, const QString& actionLabel, std::function<void()> onAction,
                  int durationMs = kDefaultDurationMs);
  /// The fill of the message on show, when it is not the theme's.
  [[nodiscard]] std::optional<QColor> fill() const { return fill_; }
  void hideMessage();

  /// Shows messages over the bottom of `area` (a widget inside the parent) instead of the
  /// parent's bottom edge: over a picture, say, rather than over the parent's buttons.
  void setAnchor(QWidget* area);

  /// The text on show, empty when none.
  [[nodiscard]] QString currentText() const;

 signals:
  void messageShown(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void present(const QString& text, int durationMs);
  void relayout();
  QLabel* label_;
  QPushButton* action_;
  QTimer* timer_;
  QPointer<QWidget> anchor_;
  std::function<void()> onAction_;
  std::optional<QColor> fill_;
};

/// Shows an ApiException's message in the nearest snack-bar host above `context`.
/// Does nothing when `context` is gone or has no host above it.
void showApiErrorSnack(QWidget* context, const ApiException& error);

}  // namespace hv
