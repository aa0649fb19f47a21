#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace hv {

struct ChatRepository;
struct ThemeData;

/// The figures the context gauge shows: tokens used, the model's window, warning level.
struct ContextUsage {
  qint64 used = 0;
  qint64 window = 0;
  /// "ok", "warn" or "critical".
  QString warnLevel = QStringLiteral("ok");

  bool operator==(const ContextUsage&) const = default;

  /// The figures of the chat's last answer: none while the window size is unknown,
  /// else the used count (0 when absent) and the level ("ok" when absent).
  [[nodiscard]] static std::optional<ContextUsage> of(const ChatRepository& chat);
};

/// A one-line gauge of how much of the model's context window the conversation uses:
/// a memory icon and "Session context: 12.3k / 128.0k", coloured by the warning level.
class ContextIndicatorWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ContextIndicatorWidget(QWidget* parent = nullptr);
  explicit ContextIndicatorWidget(const ContextUsage& usage, QWidget* parent = nullptr);

  void setUsage(const ContextUsage& usage);
  [[nodiscard]] const ContextUsage& usage() const { return usage_; }
  /// The line as shown: "Session context: " + used + " / " + window.
  [[nodiscard]] QString text() const;

  /// A token count: below 1000 in decimal, else thousands with one decimal and "k".
  [[nodiscard]] static QString _fmt(qint64 n);
  /// The colour of a warning level: the danger colour for "critical", the warning
  /// colour for "warn", else the theme's small body text at half opacity.
  [[nodiscard]] static QColor _color(const QString& warnLevel, const ThemeData& theme);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QFont textFont() const;

  ContextUsage usage_;
};

/// Paints the memory (chip) icon filling `box` in `color`.
void paintMemoryIcon(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace hv
