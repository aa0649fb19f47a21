#include "taskplans/ui/task_plan_pieces.h"

#include "shared/ui/wrapped_text.h"
#include "taskplans/ui/task_plan_icons.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

void taskPlanTextColor(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  widget->setPalette(pal);
}

}  // namespace

QLabel* taskPlanLabel(const QString& text, QWidget* parent, std::optional<QColor> color, double pointSize,
                      QFont::Weight weight) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // service and model text is never markup
  label->setWordWrap(true);
  QFont f = label->font();
  if (pointSize > 0) f.setPointSizeF(pointSize);
  f.setWeight(weight);
  label->setFont(f);
  if (color) taskPlanTextColor(label, *color);
  return label;
}

QLabel* taskPlanIconLabel(TaskPlanIcon icon, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(taskPlanIcon(icon, size, color));
  label->setFixedSize(size, size);
  return label;
}

// ---- Elided text ---------------------------------------------------------------------------

TaskPlanElidedText::TaskPlanElidedText(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), maxLines_(maxLines) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(text);
}

void TaskPlanElidedText::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void TaskPlanElidedText::setColor(const QColor& color) {
  color_ = color;
  update();
}

void TaskPlanElidedText::setMonospace(double pointSize, double lineHeight) {
  QFont f(AppTheme::monoFamily());
  f.setPointSizeF(pointSize);
  setFont(f);
  lineHeight_ = lineHeight;
  keepBreaks_ = true;
  updateGeometry();
}

int TaskPlanElidedText::lineStep() const {
  const QFontMetrics fm(font());
  return lineHeight_ > 0 ? int(std::ceil(QFontInfo(font()).pixelSize() * lineHeight_)) : fm.lineSpacing();
}

QStringList TaskPlanElidedText::linesAt(int width) const {
  const int room = std::max(1, width);
  if (!keepBreaks_) {
    QString flat = text_;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return wrapTextLines(flat, font(), room, maxLines_);
  }
  // Code keeps its lines: each is cut at the width, and a text longer than the lines
  // allowed ends in an ellipsis line.
  const QFontMetrics fm(font());
  const QStringList all = text_.split(QLatin1Char('\n'));
  QStringList out;
  for (const QString& line : all) {
    if (out.size() == maxLines_) break;
    out << fm.elidedText(line, Qt::ElideRight, room);
  }
  if (all.size() > maxLines_) out.last() = fm.elidedText(out.last() + QStringLiteral(" …"), Qt::ElideRight, room);
  return out;
}

int TaskPlanElidedText::heightForWidth(int width) const {
  const int n = std::max<int>(1, int(linesAt(width).size()));
  return n * lineStep();
}

QSize TaskPlanElidedText::sizeHint() const {
  const int w = std::max(40, QFontMetrics(font()).horizontalAdvance(text_.left(80)));
  return {w, heightForWidth(w)};
}

QSize TaskPlanElidedText::minimumSizeHint() const { return {20, lineStep()}; }

void TaskPlanElidedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(color_.value_or(palette().color(QPalette::WindowText)));
  const int step = lineStep();
  const QFontMetrics fm(font());
  int y = (step - fm.height()) / 2 + fm.ascent();
  for (const QString& line : linesAt(width())) {
    p.drawText(0, y, line);
    y += step;
  }
}

// ---- Chips ---------------------------------------------------------------------------------

TaskPlanChip::TaskPlanChip(const QString& text, const QColor& color, const QColor& fill, bool bold, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), fill_(fill), bold_(bold) {
  QFont f = font();
  f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1.5));
  if (bold) f.setWeight(QFont::Bold);
  setFont(f);
  setAccessibleName(text);
  setProperty("hvAccessibleRole", int(QAccessible::StaticText));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TaskPlanChip::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text_) + 12, fm.height() + 4};
}

void TaskPlanChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill_);
  p.drawRoundedRect(QRectF(rect()), 4, 4);
  p.setPen(color_);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text_);
}

TaskPlanChip* makePriorityChip(const QString& priority, QWidget* parent) {
  const QRgb c = priorityColor(priority);
  return new TaskPlanChip(priority, QColor::fromRgba(c), taskPlanTint(c, 0.15), true, parent);
}

TaskPlanChip* makeToolChip(const QString& tool, bool isDark, QWidget* parent) {
  const QColor primary = AppTheme::primary(isDark);
  QColor fill = primary;
  fill.setAlphaF(0.10);
  return new TaskPlanChip(tool, primary, fill, false, parent);
}

TaskPlanChip* makeRequirementChip(const QString& id, bool isDark, QWidget* parent) {
  const QColor secondary = AppTheme::secondary(isDark);
  QColor fill = secondary;
  fill.setAlphaF(0.12);
  return new TaskPlanChip(id, secondary, fill, true, parent);
}

TaskPlanChip* makeTypeChip(const QString& type, QWidget* parent) {
  const QRgb c = requirementTypeColor(type);
  return new TaskPlanChip(type, QColor::fromRgba(c), taskPlanTint(c, 0.15), true, parent);
}

// ---- Pulsing dot ---------------------------------------------------------------------------

_TaskPulsingDot::_TaskPulsingDot(QWidget* parent) : QWidget(parent), anim_(new QVariantAnimation(this)) {
  setFixedSize(16, 16);
  setAccessibleName(tr("Running"));
  setProperty("hvAccessibleRole", int(QAccessible::Animation));
  anim_->setStartValue(0.4);
  anim_->setEndValue(1.0);
  anim_->setDuration(900);
  anim_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    opacity_ = v.toDouble();
    update();
  });
  // There and back again, for as long as the dot shows.
  connect(anim_, &QVariantAnimation::finished, this, [this] {
    if (!isVisible()) return;
    anim_->setDirection(anim_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                          : QAbstractAnimation::Forward);
    anim_->start();
  });
}

bool _TaskPulsingDot::isPulsing() const { return anim_->state() == QAbstractAnimation::Running; }

void _TaskPulsingDot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (anim_->state() != QAbstractAnimation::Running) anim_->start();
}

void _TaskPulsingDot::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  anim_->stop();
}

void _TaskPulsingDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(taskPlanTint(task_plan_colors::orange, opacity_));
  const QPointF c = QRectF(rect()).center();
  p.drawEllipse(c, 4.0, 4.0);
}

// ---- Fold header ---------------------------------------------------------------------------

TaskPlanFoldHeader::TaskPlanFoldHeader(TaskPlanIcon icon, const QString& title, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), iconColor_(color), color_(color) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setTitle(title);
}

void TaskPlanFoldHeader::setTitle(const QString& title) {
  setText(title);
  setAccessibleName(title);
  updateGeometry();
  update();
}

void TaskPlanFoldHeader::setIcon(TaskPlanIcon icon, const QColor& color) {
  icon_ = icon;
  iconColor_ = color;
  update();
}

void TaskPlanFoldHeader::setWarning(std::optional<QColor> color) {
  warning_ = color;
  setAccessibleDescription(color ? tr("Needs attention") : QString());
  update();
}

QSize TaskPlanFoldHeader::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text()) + 80, std::max(28, fm.height() + 10)};
}

void TaskPlanFoldHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int h = height();
  int x = 4;
  constexpr int kIcon = 16;
  p.drawPixmap(x, (h - kIcon) / 2, taskPlanIcon(icon_, kIcon, iconColor_));
  x += kIcon + 6;
  if (underMouse()) {
    QColor hover = color_;
    hover.setAlphaF(0.06);
    p.fillRect(rect(), hover);
  }
  const int arrowX = width() - kIcon - 4;
  const QFontMetrics fm(font());
  const int warnRoom = warning_ ? kIcon + 6 : 0;
  const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(10, arrowX - x - warnRoom - 6));
  p.setPen(color_);
  p.setFont(font());
  p.drawText(QRect(x, 0, arrowX - x, h), Qt::AlignVCenter | Qt::AlignLeft, shown);
  if (warning_)
    p.drawPixmap(x + fm.horizontalAdvance(shown) + 6, (h - kIcon) / 2,
                 taskPlanIcon(TaskPlanIcon::warning, kIcon, *warning_));
  p.drawPixmap(arrowX, (h - kIcon) / 2,
               taskPlanIcon(isChecked() ? TaskPlanIcon::expandLess : TaskPlanIcon::expandMore, kIcon, color_));
}

}  // namespace hv
