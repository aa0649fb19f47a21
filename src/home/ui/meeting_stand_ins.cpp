#include "home/ui/meeting_stand_ins.h"

#include "project/board_meeting_cubit.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

QToolButton* backButton(const QString& tip, QWidget* parent, std::function<void()> action) {
  auto* button = new QToolButton(parent);
  button->setIcon(glyphIcon(GlyphIcon::ArrowBack, 18, AppTheme::primary(AppTheme::isDark(parent))));
  button->setToolTip(tip);
  button->setAutoRaise(true);
  QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] {
    if (action) action();
  });
  return button;
}

QLabel* titleLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("hvText", QStringLiteral("titleMedium"));
  label->setWordWrap(true);
  return label;
}

}  // namespace

GroupPendingView::GroupPendingView(AgentGroup group, BoardMeetingCubit& meeting, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent),
      meeting_(meeting),
      topic_(new QLineEdit(this)),
      start_(new QPushButton(tr("Start meeting"), this)) {
  setObjectName(QStringLiteral("GroupPendingView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 16);
  auto* head = new QHBoxLayout;
  head->addWidget(backButton(tr("Back to chat"), this, std::move(onBack)));
  head->addWidget(titleLabel(group.name, this), 1);
  layout->addLayout(head);
  const QString rounds = group.discussionRounds == 1 ? tr("1 round") : tr("%1 rounds").arg(group.discussionRounds);
  auto* members =
      new QLabel(tr("Members: %1 · %2").arg(group.memberAgentNames.join(QStringLiteral(", ")), rounds), this);
  members->setWordWrap(true);
  members->setProperty("hvTone", QStringLiteral("muted"));
  layout->addWidget(members);
  if (group.description) {
    auto* description = new QLabel(*group.description, this);
    description->setWordWrap(true);
    layout->addWidget(description);
  }
  topic_->setPlaceholderText(tr("What should the board discuss?"));
  topic_->setAccessibleName(tr("Meeting topic"));
  if (!group.savedTopics.isEmpty()) topic_->setText(group.savedTopics.first());
  layout->addWidget(topic_);
  start_->setProperty("hvRole", QStringLiteral("filled"));
  layout->addWidget(start_, 0, Qt::AlignRight);
  layout->addStretch();
  connect(start_, &QPushButton::clicked, this, [this] { (void)meeting_.startFromPending(topic_->text().trimmed()); });
  connect(topic_, &QLineEdit::returnPressed, start_, &QPushButton::click);
}

GroupChatWidget::GroupChatWidget(BoardMeetingCubit& meeting, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      meeting_(meeting),
      title_(titleLabel(tr("Board meeting"), this)),
      status_(new QLabel(this)),
      transcript_(new QTextBrowser(this)),
      pause_(new QPushButton(tr("Pause"), this)),
      resume_(new QPushButton(tr("Resume"), this)),
      stop_(new QPushButton(tr("Stop"), this)),
      finalize_(new QPushButton(tr("Finalize now"), this)) {
  setObjectName(QStringLiteral("GroupChatWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  auto* head = new QHBoxLayout;
  head->addWidget(backButton(tr("Back to chat"), this, std::move(onClose)));
  head->addWidget(title_, 1);
  layout->addLayout(head);
  status_->setProperty("hvTone", QStringLiteral("muted"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  transcript_->setOpenExternalLinks(false);
  transcript_->setAccessibleName(tr("Meeting transcript"));
  layout->addWidget(transcript_, 1);
  auto* controls = new QHBoxLayout;
  for (QPushButton* b : {pause_, resume_, stop_, finalize_}) controls->addWidget(b);
  controls->addStretch();
  layout->addLayout(controls);
  connect(pause_, &QPushButton::clicked, this, [this] { (void)meeting_.pauseMeeting(); });
  connect(resume_, &QPushButton::clicked, this, [this] { (void)meeting_.resumeMeeting(); });
  connect(stop_, &QPushButton::clicked, this, [this] { (void)meeting_.stopMeeting(); });
  connect(finalize_, &QPushButton::clicked, this, [this] { (void)meeting_.finalizeNow(); });
  connect(&meeting_, &CubitBase::changed, this, &GroupChatWidget::render);
  connect(&meeting_.controlBusy(), &ObservableBase::changed, this, &GroupChatWidget::render);
  render();
}

QString GroupChatWidget::statusText() const { return status_->text(); }

void GroupChatWidget::render() {
  const BoardMeetingState& state = meeting_.state();
  const BoardMeeting* m = meetingOf(state);
  QString status;
  if (std::holds_alternative<BoardMeetingStarting>(state))
    status = tr("Convening the board…");
  else if (const auto* e = std::get_if<BoardMeetingError>(&state))
    status = e->message;
  else if (std::holds_alternative<BoardMeetingPaused>(state))
    status = tr("Paused");
  else if (std::holds_alternative<BoardMeetingStopped>(state))
    status = tr("Stopped");
  else if (m && m->isFailed())
    status = tr("Failed: %1").arg(m->failureReason.value_or(tr("no reason given")));
  else if (m && m->isComplete())
    status = tr("Complete · %1").arg(m->artifactSummary());
  else if (m && m->isSynthesizing())
    status = tr("Synthesizing the outcome…");
  else if (m)
    status =
        m->transcript.size() == 1 ? tr("Discussing · 1 turn") : tr("Discussing · %1 turns").arg(m->transcript.size());
  status_->setText(status);
  if (m) {
    title_->setText(m->groupName.value_or(tr("Board meeting")) +
                    (m->topic ? QStringLiteral(": ") + *m->topic : QString()));
    QString markdown;
    for (const BoardMessage& turn : m->transcript)
      markdown += QStringLiteral("**%1**%2\n\n%3\n\n---\n\n")
                      .arg(turn.speaker(), turn.round == 0 ? tr(" · synthesis") : tr(" · round %1").arg(turn.round),
                           turn.content);
    if (markdown != shown_) {
      shown_ = markdown;
      transcript_->setMarkdown(markdown);
    }
  }
  const bool followed = meeting_.followedMeetingId().has_value();
  const bool busy = meeting_.controlBusy().value();
  const bool live = m && !m->isTerminal();
  pause_->setVisible(m && m->isRunning());
  resume_->setVisible(m && m->isResumable());
  resume_->setText(m && m->isTerminal() ? tr("Re-run synthesis") : tr("Resume"));
  stop_->setVisible(live);
  finalize_->setVisible(m && m->isRunning());
  for (QPushButton* b : {pause_, resume_, stop_, finalize_}) b->setEnabled(followed && !busy);
}

}  // namespace hv
