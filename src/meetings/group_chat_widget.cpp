#include "meetings/group_chat_widget.h"

#include "answer/llm_response_widget.h"
#include "chat/ui/composer_chip.h"
#include "meetings/board_artifact_card.h"
#include "meetings/meeting_icons.h"
#include "meetings/meeting_pieces.h"
#include "meetings/meeting_transcript_list.h"
#include "meetings/synthesizer_output_widget.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

/// A bar with a thin border at its bottom (header) or top (bottom bar).
class EdgeBar : public QWidget {
 public:
  EdgeBar(bool bottomEdge, QWidget* parent) : QWidget(parent), bottomEdge_(bottomEdge) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int y = bottomEdge_ ? height() - 1 : 0;
    p.fillRect(0, y, width(), 1, AppTheme::border(AppTheme::isDark(this)));
  }

 private:
  bool bottomEdge_;
};

/// A small spinner over a muted text, centred.
QWidget* spinnerPage(QLabel*& text, const QString& message, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* ring = new ProgressRing(page, 20);
  column->addWidget(ring, 0, Qt::AlignHCenter);
  text = new QLabel(message, page);
  text->setProperty("hvTone", QStringLiteral("muted"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addStretch(1);
  return page;
}

QColor chipColor(MeetingChip chip, const QWidget* context) {
  switch (chip) {
    case MeetingChip::Running:
      return AppTheme::warningOf(context);
    case MeetingChip::Paused:
      return AppTheme::infoOf(context);
    case MeetingChip::Stopped:
    case MeetingChip::Failed:
      return AppTheme::dangerOf(context);
    case MeetingChip::Complete:
      return AppTheme::successOf(context);
    case MeetingChip::None:
      break;
  }
  return {};
}

}  // namespace

GroupChatWidget::GroupChatWidget(BoardMeetingCubit& meeting, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      meeting_(meeting),
      onClose_(std::move(onClose)),
      previous_(meeting.state()),
      back_(new QToolButton(this)),
      title_(new ElidedLabel(QString(), this)),
      chip_(new QLabel(this)),
      controls_(new QWidget(this)),
      body_(new QStackedWidget(this)),
      list_(new MeetingTranscriptList(
          [this](const MeetingItem& item, const BoardMeeting& m, QWidget* p) { return buildRow(item, m, p); }, this)),
      bottom_(new EdgeBar(false, this)),
      backToChat_(new QPushButton(tr("Back to Chat"), bottom_)) {
  setObjectName(QStringLiteral("GroupChatWidget"));
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new EdgeBar(true, this);
  header->setFixedHeight(44);
  auto* head = new QHBoxLayout(header);
  head->setContentsMargins(4, 0, 10, 1);
  head->setSpacing(6);
  back_->setIcon(meetingIcon(MeetingIcon::ArrowBack, 18, AppTheme::onBg(dark)));
  back_->setToolTip(tr("Back to chat"));
  back_->setAccessibleName(tr("Back to chat"));
  back_->setAutoRaise(true);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  head->addWidget(back_);
  auto* groups = new QLabel(header);
  groups->setPixmap(meetingPixmap(MeetingIcon::Groups, 18, AppTheme::primary(dark), devicePixelRatioF()));
  head->addWidget(groups);
  title_->setParent(header);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  head->addWidget(title_, 1);
  chip_->setParent(header);
  chip_->setObjectName(QStringLiteral("MeetingStatusChip"));
  chip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  head->addWidget(chip_, 0, Qt::AlignVCenter);
  column->addWidget(header);

  auto* controlsRow = new QHBoxLayout(controls_);
  controlsRow->setContentsMargins(12, 8, 12, 8);
  controlsRow->setSpacing(8);
  column->addWidget(controls_);

  empty_ = new QLabel(tr("No meeting data"), body_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setProperty("hvTone", QStringLiteral("muted"));
  starting_ = spinnerPage(startingText_, tr("Starting board discussion…"), body_);
  waiting_ = spinnerPage(waitingText_, tr("Discussion in progress — waiting for first response…"), body_);
  body_->addWidget(empty_);
  body_->addWidget(starting_);
  body_->addWidget(waiting_);
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  auto* bottomRow = new QHBoxLayout(bottom_);
  bottomRow->setContentsMargins(12, 8, 12, 10);
  backToChat_->setIcon(meetingIcon(MeetingIcon::ChatBubble, 16, AppTheme::primary(dark)));
  backToChat_->setProperty("hvRole", QStringLiteral("outlined"));
  connect(backToChat_, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  bottomRow->addWidget(backToChat_);
  column->addWidget(bottom_);

  connect(&meeting_, &CubitBase::changed, this, &GroupChatWidget::render);
  connect(&meeting_.controlBusy(), &ObservableBase::changed, this,
          [this] { controls_->setEnabled(!meeting_.controlBusy().value()); });
  render();
}

GroupChatWidget::~GroupChatWidget() = default;

void GroupChatWidget::render() {
  const BoardMeetingState& state = meeting_.state();
  const BoardMeeting* meeting = meetingOf(state);
  look_ = liveMeetingLook(state);
  const bool dark = AppTheme::isDark(this);

  title_->setText(look_.title);
  chip_->setVisible(look_.chip != MeetingChip::None);
  if (look_.chip != MeetingChip::None) {
    const QColor c = chipColor(look_.chip, this);
    QColor fill = c;
    fill.setAlphaF(0.12f);
    chip_->setText(hv::chipText(look_.chip));
    chip_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px; "
                                        "font-weight: 600; font-size: 11px; }")
                             .arg(fill.name(QColor::HexArgb), c.name()));
  }
  renderControls(meeting);

  switch (look_.body) {
    case MeetingBody::Starting:
      body_->setCurrentWidget(starting_);
      break;
    case MeetingBody::Empty:
      body_->setCurrentWidget(empty_);
      break;
    case MeetingBody::Waiting:
      body_->setCurrentWidget(waiting_);
      break;
    case MeetingBody::Transcript:
      list_->setItems(*meeting, liveTranscriptItems(*meeting, std::holds_alternative<BoardMeetingRunning>(state)));
      body_->setCurrentWidget(list_);
      break;
  }
  bottom_->setVisible(look_.bottomBar);
  (void)dark;

  if (liveScrollsOnChange(previous_, state)) list_->scrollToEndSoon();
  previous_ = state;
}

void GroupChatWidget::renderControls(const BoardMeeting* meeting) {
  controls_->setVisible(look_.controls != MeetingControls::None);
  controls_->setEnabled(!meeting_.controlBusy().value());
  if (look_.controls == shownControls_ && look_.failed == shownFailed_) return;
  shownControls_ = look_.controls;
  shownFailed_ = look_.failed;
  auto* row = static_cast<QHBoxLayout*>(controls_->layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  auto add = [&](MeetingIcon icon, const QString& label, const QColor& color,
                 QCoro::Task<std::optional<QString>> (BoardMeetingCubit::*op)()) {
    auto* button = new _ControlBtn(icon, label, color, controls_);
    connect(button, &QAbstractButton::clicked, this, [this, op, label] {
      QCoro::connect((meeting_.*op)(), this, [this, label](const std::optional<QString>& refusal) {
        if (!refusal) return;
        if (SnackBarHost* host = SnackBarHost::of(this))
          host->showMessage(tr("%1 failed: %2").arg(label, *refusal), 4000);
      });
    });
    row->addWidget(button);
    button->show();
  };
  switch (look_.controls) {
    case MeetingControls::Running:
      add(MeetingIcon::Pause, tr("Pause"), AppTheme::infoOf(this), &BoardMeetingCubit::pauseMeeting);
      add(MeetingIcon::Stop, tr("Stop"), AppTheme::dangerOf(this), &BoardMeetingCubit::stopMeeting);
      add(MeetingIcon::FastForward, tr("Finalize Now"), AppTheme::violetOf(this), &BoardMeetingCubit::finalizeNow);
      break;
    case MeetingControls::Paused:
      add(MeetingIcon::Play, tr("Resume"), AppTheme::successOf(this), &BoardMeetingCubit::resumeMeeting);
      add(MeetingIcon::Stop, tr("Stop"), AppTheme::dangerOf(this), &BoardMeetingCubit::stopMeeting);
      break;
    case MeetingControls::Ended:
      add(MeetingIcon::Refresh, look_.failed ? tr("Retry") : tr("Re-run synthesis"), AppTheme::successOf(this),
          &BoardMeetingCubit::resumeMeeting);
      break;
    case MeetingControls::None:
      break;
  }
  row->addStretch(1);
  (void)meeting;
  // Reading order: the header, the controls, then the transcript.
  QWidget* prev = back_;
  for (auto* b : controls_->findChildren<_ControlBtn*>()) {
    QWidget::setTabOrder(prev, b);
    prev = b;
  }
  QWidget::setTabOrder(prev, list_);
}

QWidget* GroupChatWidget::buildRow(const MeetingItem& item, const BoardMeeting& meeting, QWidget* parent) const {
  using Kind = MeetingItem::Kind;
  switch (item.kind) {
    case Kind::Divider:
      return new MeetingDivider(item.text, 8, parent);
    case Kind::Bubble: {
      const BoardMessage& m = meeting.transcript[item.turn];
      const bool synth = isSynthesizerTurn(m);
      BubbleLook look{.icon = synth ? MeetingIcon::Sparkle : MeetingIcon::Robot,
                      .color = synth ? QColor(0xFF7B1FA2u) : AppTheme::agentColor(m.speaker()),
                      .circle = 26,
                      .timePattern = QStringLiteral("HH:mm")};
      QWidget* content = nullptr;
      if (synth && SynthesizerOutputWidget::matches(m.content))
        content = new SynthesizerOutputWidget(m.content, AppTheme::isDark(parent), parent);
      else
        content = new LLMResponseWidget(m.content, std::nullopt, parent);
      return new MeetingBubble(m, look, content, parent);
    }
    case Kind::Heading: {
      auto* label = new QLabel(item.text, parent);
      label->setProperty("hvText", QStringLiteral("titleSmall"));
      label->setContentsMargins(0, 10, 0, 4);
      QFont f = label->font();
      f.setBold(true);
      label->setFont(f);
      return label;
    }
    case Kind::Artifact:
      return new BoardArtifactCard(meeting.artifacts[item.artifact], parent);
    case Kind::Completion:
      return new MeetingBanner(MeetingIcon::CheckCircle, AppTheme::successOf(parent),
                               {{QStringLiteral("✅ Board meeting complete — ") + meeting.artifactSummary()}}, parent);
    case Kind::Failed: {
      QList<MeetingBanner::Line> lines{{QStringLiteral("⚠ Meeting failed"), true}};
      if (!item.text.isEmpty()) lines << MeetingBanner::Line{item.text};
      lines << MeetingBanner::Line{
          QStringLiteral("Use Retry above to re-run plan extraction without redoing the discussion."), false, true};
      return new MeetingBanner(MeetingIcon::Error, AppTheme::dangerOf(parent), lines, parent);
    }
    case Kind::Paused:
      return new MeetingBanner(MeetingIcon::PauseCircle, AppTheme::infoOf(parent),
                               {{QStringLiteral("⏸ Discussion paused — checkpoint saved.")}}, parent);
    case Kind::Polling:
      return new _PollingIndicator(item.synthesizing, parent);
  }
  return new QWidget(parent);
}

QString GroupChatWidget::titleText() const { return title_->text(); }

QString GroupChatWidget::chipText() const { return chip_->isVisibleTo(this) ? chip_->text() : QString(); }

QStringList GroupChatWidget::controlLabels() const {
  QStringList labels;
  if (!controls_->isVisibleTo(this)) return labels;
  for (auto* b : controls_->findChildren<_ControlBtn*>()) labels << b->text();
  return labels;
}

QAbstractButton* GroupChatWidget::control(const QString& label) const {
  for (auto* b : controls_->findChildren<_ControlBtn*>())
    if (b->text() == label) return b;
  return nullptr;
}

bool GroupChatWidget::controlsEnabled() const { return controls_->isEnabled(); }

bool GroupChatWidget::bottomBarShown() const { return bottom_->isVisibleTo(this); }

QString GroupChatWidget::bodyText() const {
  QWidget* shown = body_->currentWidget();
  if (shown == starting_) return startingText_->text();
  if (shown == waiting_) return waitingText_->text();
  if (shown == empty_) return empty_->text();
  return {};
}

}  // namespace hv
