#include "chat/ui/context_indicator_widget.h"

#include "chat/chat_repository.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace hv {

namespace {
constexpr int kIconSize = 12;
constexpr int kIconGap = 4;
constexpr double kTextSize = 11.5;
}  // namespace

void paintMemoryIcon(QPainter& painter, const QRectF& box, const QColor& color) {
  // A chip on a 24-unit grid: the body with an inner die and three pins on each side.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  QPainterPath chip;
  chip.addRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
  QPainterPath die;
  die.addRect(QRectF(9, 9, 6, 6));
  painter.drawPath(chip.subtracted(die));
  for (const double at : {8.0, 12.0, 16.0}) {
    painter.drawRect(QRectF(at - 1, 1.5, 2, 3.5));
    painter.drawRect(QRectF(at - 1, 19, 2, 3.5));
    painter.drawRect(QRectF(1.5, at - 1, 3.5, 2));
    painter.drawRect(QRectF(19, at - 1, 3.5, 2));
  }
  painter.restore();
}

ContextIndicatorWidget::ContextIndicatorWidget(QWidget* parent) : ContextIndicatorWidget(ContextUsage{}, parent) {}

ContextIndicatorWidget::ContextIndicatorWidget(const ContextUsage& usage, QWidget* parent)
    : QWidget(parent), usage_(usage) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::ProgressBar));
  setAccessibleName(text());
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    updateGeometry();
    update();
  });
}

void ContextIndicatorWidget::setUsage(const ContextUsage& usage) {
  if (usage == usage_) return;
  usage_ = usage;
  setAccessibleName(text());
  updateGeometry();
  update();
}

std::optional<ContextUsage> ContextUsage::of(const ChatRepository& chat) {
  if (!chat.contextWindow) return std::nullopt;
  return ContextUsage{.used = chat.contextUsed.value_or(0),
                      .window = *chat.contextWindow,
                      .warnLevel = chat.warnLevel.value_or(QStringLiteral("ok"))};
}

QString ContextIndicatorWidget::_fmt(qint64 n) {
  if (n < 1000) return QString::number(n);
  return QString::number(static_cast<double>(n) / 1000.0, 'f', 1) + QLatin1Char('k');
}

QColor ContextIndicatorWidget::_color(const QString& warnLevel, const ThemeData& theme) {
  if (warnLevel == QLatin1String("critical")) return AppTheme::danger(theme.isDark);
  if (warnLevel == QLatin1String("warn")) return AppTheme::warning(theme.isDark);
  const auto& small = theme.textTheme[TextRole::BodySmall].color;
  return small ? withOpacity(*small, 0.5) : QColor(Qt::gray);
}

QString ContextIndicatorWidget::text() const {
  return QStringLiteral("Session context: ") + _fmt(usage_.used) + QStringLiteral(" / ") + _fmt(usage_.window);
}

QFont ContextIndicatorWidget::textFont() const {
  return AppTheme::themeFor(this).textTheme[TextRole::BodySmall].merged(TextStyle{.size = kTextSize}).font(font());
}

QSize ContextIndicatorWidget::sizeHint() const {
  const QFontMetrics metrics(textFont());
  const QMargins m = contentsMargins();
  return {kIconSize + kIconGap + metrics.horizontalAdvance(text()) + m.left() + m.right(),
          std::max(kIconSize, metrics.height()) + m.top() + m.bottom()};
}

void ContextIndicatorWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor color = _color(usage_.warnLevel, AppTheme::themeFor(this));
  const QFont font = textFont();
  const QFontMetrics metrics(font);
  const QString line = text();
  const QRect area = contentsRect();
  const int width = kIconSize + kIconGap + metrics.horizontalAdvance(line);
  const int left = area.left() + std::max(0, (area.width() - width) / 2);
  const double mid = area.top() + area.height() / 2.0;
  paintMemoryIcon(painter, QRectF(left, mid - kIconSize / 2.0, kIconSize, kIconSize), color);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRect(left + kIconSize + kIconGap, area.top(), width - kIconSize - kIconGap, area.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
}

}  // namespace hv
