#include "meetings/meeting_detail_view.h"

#include "answer/llm_response_widget.h"
#include "chat/ui/composer_chip.h"
#include "meetings/board_artifact_card.h"
#include "meetings/meeting_icons.h"
#include "meetings/meeting_pieces.h"
#include "meetings/meeting_transcript_list.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

MeetingIcon personaIcon(PersonaIcon icon) {
  switch (icon) {
    case PersonaIcon::Briefcase:
      return MeetingIcon::Briefcase;
    case PersonaIcon::MemoryChip:
      return MeetingIcon::MemoryChip;
    case PersonaIcon::Assignment:
      return MeetingIcon::Assignment;
    case PersonaIcon::Beetle:
      return MeetingIcon::Beetle;
    case PersonaIcon::Sparkle:
      return MeetingIcon::Sparkle;
    case PersonaIcon::Robot:
      break;
  }
  return MeetingIcon::Robot;
}

/// A bar with a thin border on one edge, filled with `fill` when given.
class EdgeBar : public QWidget {
 public:
  EdgeBar(bool bottomEdge, bool highest, QWidget* parent)
      : QWidget(parent), bottomEdge_(bottomEdge), highest_(highest) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool dark = AppTheme::isDark(this);
    if (highest_) p.fillRect(rect(), AppTheme::cardHover(dark));
    if (!highest_) p.fillRect(0, bottomEdge_ ? height() - 1 : 0, width(), 1, AppTheme::border(dark));
  }

 private:
  bool bottomEdge_;
  bool highest_;
};

/// The "Live" badge: a dot and the bold word on a tint of the success colour.
class LiveBadge : public QWidget {
 public:
  explicit LiveBadge(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Live"));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(QFontMetrics(f).horizontalAdvance(QStringLiteral("Live")) + 24, 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = AppTheme::successOf(this);
    QColor fill = c;
    fill.setAlphaF(0.15f);
    QColor edge = c;
    edge.setAlphaF(0.40f);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(8, height() / 2.0 - 2.5, 5, 5));
    p.setPen(c);
    p.drawText(QRect(17, 0, width() - 17, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Live"));
  }
};

}  // namespace

_MeetingDetailView::_MeetingDetailView(BoardMeeting meeting, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      meeting_(std::move(meeting)),
      onBack_(std::move(onBack)),
      back_(new QToolButton(this)),
      live_(new LiveBadge(this)),
      title_(new ElidedLabel(QString(), this)),
      replayToggle_(new QToolButton(this)),
      copy_(new QToolButton(this)),
      started_(new QLabel(this)),
      counts_(new QLabel(this)),
      body_(new QStackedWidget(this)),
      empty_(new QLabel(tr("No transcript available yet"), body_)),
      list_(new MeetingTranscriptList(
          [this](const MeetingItem& item, const BoardMeeting& m, QWidget* p) { return buildRow(item, m, p); }, body_)),
      replayBar_(new EdgeBar(false, false, this)),
      step_(new QLabel(replayBar_)),
      prev_(new QPushButton(tr("Prev"), replayBar_)),
      next_(new QPushButton(tr("Next"), replayBar_)) {
  setObjectName(QStringLiteral("MeetingDetailView"));
  // Nothing scrolls on opening: the turns already there count as seen.
  lastSeenCount_ = int(meeting_.transcript.size());
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new EdgeBar(true, false, this);
  header->setFixedHeight(44);
  auto* head = new QHBoxLayout(header);
  head->setContentsMargins(4, 0, 8, 1);
  head->setSpacing(6);
  back_->setParent(header);
  back_->setIcon(meetingIcon(MeetingIcon::ArrowBack, 18, AppTheme::onBg(dark)));
  back_->setAutoRaise(true);
  back_->setToolTip(tr("Back to meetings"));
  back_->setAccessibleName(tr("Back to meetings"));
  connect(back_, &QToolButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  head->addWidget(back_);
  auto* forum = new QLabel(header);
  forum->setPixmap(meetingPixmap(MeetingIcon::Forum, 18, AppTheme::primary(dark), devicePixelRatioF()));
  head->addWidget(forum);
  live_->setParent(header);
  head->addWidget(live_);
  title_->setParent(header);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  head->addWidget(title_, 1);
  replayToggle_->setParent(header);
  replayToggle_->setCheckable(true);
  replayToggle_->setFixedSize(30, 30);
  connect(replayToggle_, &QToolButton::clicked, this, &_MeetingDetailView::toggleReplay);
  head->addWidget(replayToggle_);
  copy_->setParent(header);
  copy_->setIcon(meetingIcon(MeetingIcon::Copy, 18, AppTheme::onBg(dark)));
  copy_->setAutoRaise(true);
  copy_->setToolTip(tr("Copy minutes to clipboard"));
  copy_->setAccessibleName(tr("Copy minutes to clipboard"));
  connect(copy_, &QToolButton::clicked, this, &_MeetingDetailView::_exportMinutes);
  head->addWidget(copy_);
  column->addWidget(header);

  auto* info = new EdgeBar(false, true, this);
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(12, 6, 12, 6);
  for (QLabel* l : {started_, counts_}) {
    l->setParent(info);
    l->setProperty("hvText", QStringLiteral("bodySmall"));
    l->setProperty("hvTone", QStringLiteral("muted"));
  }
  // In a narrow panel the counts wrap rather than widen the panel.
  counts_->setWordWrap(true);
  counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  counts_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  infoRow->addWidget(started_);
  infoRow->addWidget(counts_, 1);
  column->addWidget(info);

  empty_->setAlignment(Qt::AlignCenter);
  empty_->setProperty("hvTone", QStringLiteral("muted"));
  body_->addWidget(empty_);
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  auto* bar = new QHBoxLayout(replayBar_);
  bar->setContentsMargins(12, 8, 12, 8);
  step_->setProperty("hvText", QStringLiteral("bodySmall"));
  bar->addWidget(step_);
  bar->addStretch(1);
  prev_->setIcon(meetingIcon(MeetingIcon::ChevronLeft, 14, AppTheme::primary(dark)));
  prev_->setProperty("hvRole", QStringLiteral("outlined"));
  next_->setIcon(meetingIcon(MeetingIcon::ChevronRight, 14, AppTheme::palette(dark).onPrimary));
  next_->setProperty("hvRole", QStringLiteral("filled"));
  next_->setLayoutDirection(Qt::RightToLeft);
  connect(prev_, &QPushButton::clicked, this, &_MeetingDetailView::stepBack);
  connect(next_, &QPushButton::clicked, this, &_MeetingDetailView::stepForward);
  bar->addWidget(prev_);
  bar->addWidget(next_);
  column->addWidget(replayBar_);

  render();
}

_MeetingDetailView::~_MeetingDetailView() = default;

bool _MeetingDetailView::isLive() const { return meeting_.isRunning() || meeting_.isSynthesizing(); }

void _MeetingDetailView::setMeeting(BoardMeeting meeting) {
  meeting_ = std::move(meeting);
  const int count = int(meeting_.transcript.size());
  const bool follow = isLive() && count > lastSeenCount_;
  if (follow) lastSeenCount_ = count;
  render();
  if (follow) list_->scrollToEndSoon();
}

void _MeetingDetailView::toggleReplay() {
  replay_ = !replay_;
  replayStep_ = 0;
  render();
}

void _MeetingDetailView::stepBack() {
  replayStep_ = std::clamp(replayStep_ - 1, 0, int(meeting_.transcript.size()));
  render();
}

void _MeetingDetailView::stepForward() {
  replayStep_ = std::clamp(replayStep_ + 1, 0, int(meeting_.transcript.size()));
  render();
}

void _MeetingDetailView::renderReplayToggle() {
  const bool dark = AppTheme::isDark(this);
  replayToggle_->setChecked(replay_);
  const QString tip = replay_ ? tr("Exit replay") : tr("Replay step-by-step");
  replayToggle_->setToolTip(tip);
  replayToggle_->setAccessibleName(tip);
  const QColor primary = AppTheme::primary(dark);
  replayToggle_->setIcon(
      meetingIcon(MeetingIcon::Slideshow, 18, replay_ ? AppTheme::palette(dark).onPrimary : AppTheme::onBg(dark)));
  replayToggle_->setStyleSheet(
      replay_ ? QStringLiteral("QToolButton { background: %1; border: none; border-radius: 15px; }").arg(primary.name())
              : QStringLiteral("QToolButton { background: transparent; border: 1px solid %1; border-radius: 15px; }")
                    .arg(AppTheme::border(dark).name()));
}

void _MeetingDetailView::render() {
  const int total = int(meeting_.transcript.size());
  live_->setVisible(isLive());
  title_->setText(meeting_.topic.value_or(tr("Board Meeting")));
  renderReplayToggle();
  started_->setText(QLocale().toString(meeting_.startedAt, QStringLiteral("MMM d, yyyy · HH:mm:ss")));
  counts_->setText(QString::number(total) + tr(" messages · ") + meeting_.artifactSummary());
  if (total == 0) {
    body_->setCurrentWidget(empty_);
  } else {
    list_->setItems(meeting_, detailItems(meeting_, replay_, replayStep_));
    body_->setCurrentWidget(list_);
  }
  replayBar_->setVisible(replay_);
  step_->setText(tr("Step %1 of %2").arg(replayStep_).arg(total));
  prev_->setEnabled(replayStep_ >= 1);
  next_->setEnabled(replayStep_ < total);
}

QWidget* _MeetingDetailView::buildRow(const MeetingItem& item, const BoardMeeting& meeting, QWidget* parent) const {
  using Kind = MeetingItem::Kind;
  switch (item.kind) {
    case Kind::Bubble: {
      const BoardMessage& m = meeting.transcript[item.turn];
      const PersonaStyle style = _detailPersonaStyle(m.role);
      const BubbleLook look{.icon = personaIcon(style.icon),
                            .color = style.color,
                            .circle = 24,
                            .timePattern = QStringLiteral("HH:mm:ss")};
      return new MeetingBubble(m, look, new LLMResponseWidget(m.content, std::nullopt, parent), parent);
    }
    case Kind::Artifact:
      return new BoardArtifactCard(meeting.artifacts[item.artifact], parent);
    default:
      return new MeetingDivider(item.text, 10, parent);
  }
}

void _MeetingDetailView::_exportMinutes() {
  QGuiApplication::clipboard()->setText(meetingMinutes(meeting_));
  if (!isVisible()) return;
  if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(tr("Meeting minutes copied to clipboard"), 2000);
}

QString _MeetingDetailView::titleText() const { return title_->text(); }
QString _MeetingDetailView::stepText() const { return step_->text(); }
QString _MeetingDetailView::infoText() const { return started_->text() + QStringLiteral(" | ") + counts_->text(); }
bool _MeetingDetailView::liveBadgeShown() const { return live_->isVisibleTo(this); }
bool _MeetingDetailView::replayBarShown() const { return replayBar_->isVisibleTo(this); }
bool _MeetingDetailView::showsNoTranscript() const { return body_->currentWidget() == empty_; }

}  // namespace hv
