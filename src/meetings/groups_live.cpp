#include "meetings/groups_live.h"

#include "meetings/groups_rules.h"
#include "meetings/meeting_icons.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv {

namespace {

QColor groupsLiveAlpha(QColor c, qreal a) {
  c.setAlphaF(a);
  return c;
}

}  // namespace

// ---- _LiveMeetingCard ----------------------------------------------------------------

_LiveMeetingCard::_LiveMeetingCard(const BoardMeeting& meeting, QWidget* parent)
    : QAbstractButton(parent),
      color_(meeting.isSynthesizing() ? AppTheme::violetOf(parent) : AppTheme::successOf(parent)),
      title_(new QLabel(this)),
      preview_(new QLabel(this)),
      chip_(new QLabel(this)),
      arrow_(new QLabel(this)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  const LiveCardText text = liveCardText(meeting);
  const bool dark = AppTheme::isDark(parent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 8, 10, 8);
  row->setSpacing(8);
  auto* col = new QVBoxLayout();
  col->setSpacing(2);
  title_->setText(text.title);
  QFont bold = title_->font();
  bold.setWeight(QFont::DemiBold);
  title_->setFont(bold);
  title_->setTextFormat(Qt::PlainText);
  title_->setMinimumWidth(40);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  col->addWidget(title_);
  preview_->setWordWrap(true);
  preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont small = preview_->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  preview_->setFont(small);
  const int lineH = QFontMetrics(small).lineSpacing();
  preview_->setMaximumHeight(lineH * 2 + 2);
  if (text.hasMessage) {
    previewPlain_ = text.speaker.isEmpty() ? text.preview : text.speaker + QStringLiteral(": ") + text.preview;
    QString html;
    if (!text.speaker.isEmpty())
      html =
          QStringLiteral("<span style=\"color:%1;font-weight:600\">%2: </span>")
              .arg(groupsLiveAlpha(AppTheme::primary(dark), 0.8).name(QColor::HexArgb), text.speaker.toHtmlEscaped());
    html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                .arg(AppTheme::onBg(dark).name(), text.preview.toHtmlEscaped());
    preview_->setTextFormat(Qt::RichText);
    preview_->setText(html);
  } else {
    previewPlain_ = text.preview;
    preview_->setTextFormat(Qt::PlainText);
    preview_->setText(text.preview);
    preview_->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::muted(dark).name()));
  }
  col->addWidget(preview_);
  row->addLayout(col, 1);
  chip_->setText(text.chip);
  chip_->setStyleSheet(
      QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:9px;padding:1px 8px;}")
          .arg(color_.name(), groupsLiveAlpha(color_, 0.14).name(QColor::HexArgb),
               groupsLiveAlpha(color_, 0.4).name(QColor::HexArgb)));
  row->addWidget(chip_, 0, Qt::AlignVCenter);
  arrow_->setPixmap(meetingPixmap(MeetingIcon::ChevronRight, 16, AppTheme::muted(dark)));
  row->addWidget(arrow_, 0, Qt::AlignVCenter);
  for (QLabel* l : {title_, preview_, chip_, arrow_}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(text.title + QStringLiteral(", ") + text.chip);
  setAccessibleDescription(previewPlain_);
  setToolTip(tr("Open meeting"));
}

QString _LiveMeetingCard::titleText() const { return title_->text(); }
QString _LiveMeetingCard::previewText() const { return previewPlain_; }
QString _LiveMeetingCard::chipText() const { return chip_->text(); }

QSize _LiveMeetingCard::sizeHint() const { return QAbstractButton::sizeHint().expandedTo(layout()->sizeHint()); }

void _LiveMeetingCard::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _LiveMeetingCard::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void _LiveMeetingCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 10, 10);
  p.fillPath(path, hover_ ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark));
  const bool ring = showsFocusIndicator(this);
  p.setPen(QPen(groupsLiveAlpha(color_, ring ? 0.9 : 0.3), ring ? 2 : 1));
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawEllipse(QRectF(10, height() / 2.0 - 3, 6, 6));
}

// ---- _LiveMeetingsSection ------------------------------------------------------------

namespace {

class PulseDot : public QWidget {
 public:
  PulseDot(const qreal* pulse, QWidget* parent) : QWidget(parent), pulse_(pulse) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(*pulse_);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::successOf(this));
    p.drawEllipse(rect());
  }

 private:
  const qreal* pulse_;
};

}  // namespace

_LiveMeetingsSection::_LiveMeetingsSection(QList<BoardMeeting> meetings,
                                           std::function<void(const BoardMeeting&)> onOpen, QWidget* parent)
    : QFrame(parent), meetings_(std::move(meetings)), pulseCtrl_(new QSequentialAnimationGroup(this)) {
  setObjectName(QStringLiteral("LiveMeetingsSection"));
  setAccessibleName(tr("Live meetings"));
  const QColor success = AppTheme::successOf(parent);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 12);
  col->setSpacing(8);
  auto* head = new QHBoxLayout();
  head->setSpacing(8);
  dot_ = new PulseDot(&pulse_, this);
  head->addWidget(dot_, 0, Qt::AlignVCenter);
  auto* title = new QLabel(tr("Live Now"), this);
  QFont f = title->font();
  f.setWeight(QFont::Bold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
  title->setFont(f);
  title->setStyleSheet(QStringLiteral("color:%1").arg(success.name()));
  head->addWidget(title);
  auto* badge = new QLabel(QString::number(meetings_.size()), this);
  badge->setObjectName(QStringLiteral("LiveCount"));
  badge->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:0 6px;}")
                           .arg(success.name(), groupsLiveAlpha(success, 0.18).name(QColor::HexArgb)));
  head->addWidget(badge);
  head->addStretch(1);
  col->addLayout(head);
  for (const BoardMeeting& m : meetings_) {
    auto* card = new _LiveMeetingCard(m, this);
    connect(card, &QAbstractButton::clicked, this, [onOpen, m] {
      if (onOpen) onOpen(m);
    });
    cards_ << card;
    col->addWidget(card);
  }
  // The dot breathes from 0.4 to 1.0 and back, 900 ms each way, while the section shows.
  for (const auto& [from, to] : {std::pair{0.4, 1.0}, std::pair{1.0, 0.4}}) {
    auto* a = new QVariantAnimation(pulseCtrl_);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(kPulseMs);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      pulse_ = v.toReal();
      dot_->update();
    });
    pulseCtrl_->addAnimation(a);
  }
  pulseCtrl_->setLoopCount(-1);
  pulseCtrl_->start();
}

void _LiveMeetingsSection::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor success = AppTheme::success(dark);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p.fillPath(path, groupsLiveAlpha(success, dark ? 0.08 : 0.05));
  p.setPen(QPen(groupsLiveAlpha(success, 0.35), 1));
  p.drawPath(path);
}

}  // namespace hv
