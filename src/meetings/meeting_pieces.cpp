#include "meetings/meeting_pieces.h"

#include "meetings/meeting_rules.h"
#include "theme/app_theme.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv {

namespace {

QColor meetingPiecesWithAlpha(QColor color, double alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

/// A thin horizontal rule in the border colour.
class ThinLine : public QWidget {
 public:
  explicit ThinLine(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::border(AppTheme::isDark(this)));
  }
};

/// An icon in a circle tinted at 13 % of its colour.
class IconDisc : public QWidget {
 public:
  IconDisc(MeetingIcon icon, QColor color, int size, QWidget* parent)
      : QWidget(parent), icon_(icon), color_(std::move(color)), size_(size) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(meetingPiecesWithAlpha(color_, 0.13));
    p.drawEllipse(rect());
    const int glyph = size_ * 14 / 24;
    const QPixmap pm = meetingPixmap(icon_, glyph, color_, devicePixelRatioF());
    p.drawPixmap((size_ - glyph) / 2, (size_ - glyph) / 2, pm);
  }

 private:
  MeetingIcon icon_;
  QColor color_;
  int size_;
};

}  // namespace

TintBox::TintBox(QColor color, double fill, double border, bool squareTopLeft, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), fill_(fill), border_(border), squareTopLeft_(squareTopLeft) {}

void TintBox::setColor(const QColor& color) {
  color_ = color;
  update();
}

void TintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = 10;
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  if (squareTopLeft_) {
    QPainterPath corner;
    corner.addRect(QRectF(r.topLeft(), QSizeF(radius, radius)));
    path = path.united(corner);
  }
  p.setPen(QPen(meetingPiecesWithAlpha(color_, border_), 1));
  p.setBrush(meetingPiecesWithAlpha(color_, fill_));
  p.drawPath(path.simplified());
}

MeetingDivider::MeetingDivider(const QString& label, int verticalSpace, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)) {
  setObjectName(QStringLiteral("MeetingDivider"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, verticalSpace, 0, verticalSpace);
  row->setSpacing(8);
  label_->setProperty("hvText", QStringLiteral("labelSmall"));
  label_->setProperty("hvTone", QStringLiteral("muted"));
  QFont f = label_->font();
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  label_->setFont(f);
  row->addWidget(new ThinLine(this), 1, Qt::AlignVCenter);
  row->addWidget(label_);
  row->addWidget(new ThinLine(this), 1, Qt::AlignVCenter);
}

QString MeetingDivider::label() const { return label_->text(); }

QString turnTime(const BoardMessage& message, const QString& pattern) {
  return message.timestamp.toLocalTime().toString(pattern);
}

MeetingBubble::MeetingBubble(const BoardMessage& message, const BubbleLook& look, QWidget* content, QWidget* parent)
    : QWidget(parent),
      speaker_(new QLabel(message.speaker(), this)),
      time_(new QLabel(turnTime(message, look.timePattern), this)),
      content_(content) {
  setObjectName(QStringLiteral("MeetingBubble"));
  setAccessibleName(message.speaker());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 6, 0, 6);
  column->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(new IconDisc(look.icon, look.color, look.circle, this));
  QFont bold = speaker_->font();
  bold.setBold(true);
  speaker_->setFont(bold);
  QPalette pal = speaker_->palette();
  pal.setColor(QPalette::WindowText, look.color);
  speaker_->setPalette(pal);
  speaker_->setTextFormat(Qt::PlainText);
  head->addWidget(speaker_, 1);
  time_->setProperty("hvText", QStringLiteral("labelSmall"));
  time_->setProperty("hvTone", QStringLiteral("muted"));
  head->addWidget(time_);
  column->addLayout(head);
  auto* indent = new QHBoxLayout;
  indent->setContentsMargins(look.circle + 8, 0, 0, 0);
  auto* box = new TintBox(look.color, 0.06, 0.20, true, this);
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(10, 8, 10, 8);
  content_->setParent(box);
  inner->addWidget(content_);
  indent->addWidget(box);
  column->addLayout(indent);
}

QString MeetingBubble::speakerText() const { return speaker_->text(); }
QString MeetingBubble::timeText() const { return time_->text(); }

MeetingBanner::MeetingBanner(MeetingIcon icon, QColor color, const QList<Line>& lines, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("MeetingBanner"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 8, 0, 8);
  auto* box = new TintBox(color, 0.08, 1.0, false, this);
  outer->addWidget(box);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* glyph = new QLabel(box);
  glyph->setPixmap(meetingPixmap(icon, 20, color, devicePixelRatioF()));
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  QStringList spoken;
  for (const Line& line : lines) {
    auto* label = new QLabel(line.text, box);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (line.bold) {
      QFont f = label->font();
      f.setBold(true);
      label->setFont(f);
    }
    if (line.muted) {
      label->setProperty("hvTone", QStringLiteral("muted"));
    } else {
      QPalette pal = label->palette();
      pal.setColor(QPalette::WindowText, color);
      label->setPalette(pal);
    }
    texts->addWidget(label);
    labels_ << label;
    spoken << line.text;
  }
  row->addLayout(texts, 1);
  setAccessibleName(spoken.join(QLatin1Char(' ')));
}

QStringList MeetingBanner::texts() const {
  QStringList out;
  for (QLabel* l : labels_) out << l->text();
  return out;
}

_PollingIndicator::_PollingIndicator(bool isSynthesizing, QWidget* parent)
    : QWidget(parent),
      synthesizing_(isSynthesizing),
      label_(new QLabel(this)),
      pulse_(new QVariantAnimation(this)),
      fade_(new QGraphicsOpacityEffect(this)) {
  setObjectName(QStringLiteral("PollingIndicator"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 10, 4, 10);
  row->setSpacing(8);
  auto* glyph = new QLabel(this);
  glyph->setPixmap(
      meetingPixmap(MeetingIcon::MoreHoriz, 18, AppTheme::primary(AppTheme::isDark(parent)), devicePixelRatioF()));
  row->addWidget(glyph);
  QFont f = label_->font();
  f.setItalic(true);
  label_->setFont(f);
  label_->setProperty("hvTone", QStringLiteral("muted"));
  row->addWidget(label_, 1);
  fade_->setOpacity(1.0);
  setGraphicsEffect(fade_);
  // Forth and back without end: 0 → 1 in 700 ms, then 1 → 0.
  pulse_->setStartValue(0.0);
  pulse_->setKeyValueAt(0.5, 1.0);
  pulse_->setEndValue(0.0);
  pulse_->setDuration(2 * kPulseMs);
  pulse_->setLoopCount(-1);
  connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPulse(v.toDouble()); });
  render();
}

QString _PollingIndicator::text() const { return label_->text(); }

void _PollingIndicator::setPulse(double value) {
  // The row fades with the pulse, never below 40 % so the text stays readable.
  opacity_ = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp(value, 0.0, 1.0));
  fade_->setOpacity(0.4 + 0.6 * opacity_);
  const int dots = pollingDots(value);
  // Only a change of the dots redraws the text.
  if (dots == dots_) return;
  dots_ = dots;
  render();
}

void _PollingIndicator::render() {
  ++redraws_;
  const QString base = synthesizing_ ? tr("Synthesizer is working") : tr("Board is deliberating");
  label_->setText(base + QString(dots_, QLatin1Char('.')));
  setAccessibleName(base);
}

void _PollingIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs only while shown: an idle window makes no wake-ups.
  pulse_->start();
}

void _PollingIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  pulse_->stop();
}

}  // namespace hv

namespace hv {

_ControlBtn::_ControlBtn(MeetingIcon icon, const QString& label, QColor color, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(std::move(color)) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setPointSizeF(11.5 * 0.75);
  f.setWeight(QFont::DemiBold);
  setFont(f);
}

QSize _ControlBtn::sizeHint() const {
  const QFontMetrics fm(font());
  return {10 + 14 + 5 + fm.horizontalAdvance(text()) + 12, std::max(26, fm.height() + 10)};
}

void _ControlBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor color = color_;
  if (!isEnabled()) color.setAlphaF(0.45f);
  QColor fill = color;
  fill.setAlphaF(float((isDown() ? 0.16 : underMouse() ? 0.12 : 0.08) * (isEnabled() ? 1 : 0.6)));
  QColor edge = color;
  edge.setAlphaF(0.25f);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const int glyph = 14;
  p.drawPixmap(10, (height() - glyph) / 2, meetingPixmap(icon_, glyph, color, devicePixelRatioF()));
  p.setPen(color);
  p.setFont(font());
  p.drawText(QRect(10 + glyph + 5, 0, width() - glyph - 15, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace hv
