#include "autopilot/ceo_loop_rules.h"

#include <algorithm>

namespace hv {

namespace {

constexpr qint64 kCeoSlowPollMs = 30'000;
constexpr qint64 kCeoFastPollMs = 10'000;

/// Oldest first. The service lists its log newest first, so of two entries with the
/// same time the later one in the log happened first.
QList<ProgressLog> ceoSortedByTime(QList<ProgressLog> entries) {
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ProgressLog& a, const ProgressLog& b) { return a.createdAt < b.createdAt; });
  return entries;
}

}  // namespace

CeoLoopView ceoLoopViewFor(const std::optional<AutopilotState>& autopilot) {
  if (!autopilot) return CeoLoopView::idle;
  switch (autopilot->statusEnum()) {
    case AutopilotStatus::idle:
      return CeoLoopView::idle;
    case AutopilotStatus::running:
    case AutopilotStatus::executing:
      return CeoLoopView::running;
    case AutopilotStatus::awaitingApproval:
      return CeoLoopView::awaitingApproval;
    case AutopilotStatus::completed:
      return CeoLoopView::completed;
    case AutopilotStatus::failed:
      return CeoLoopView::failed;
    case AutopilotStatus::blocked:
      return CeoLoopView::blocked;
  }
  return CeoLoopView::idle;
}

std::optional<qint64> ceoRefreshIntervalMs(const std::optional<AutopilotState>& autopilot, bool hostPollsActiveLoop) {
  switch (ceoLoopViewFor(autopilot)) {
    case CeoLoopView::idle:
      return kCeoSlowPollMs;
    case CeoLoopView::running:
    case CeoLoopView::awaitingApproval:
      if (hostPollsActiveLoop) return std::nullopt;
      return kCeoFastPollMs;
    case CeoLoopView::blocked:
      return kCeoFastPollMs;
    case CeoLoopView::completed:
    case CeoLoopView::failed:
      return std::nullopt;
  }
  return std::nullopt;
}

const QList<CeoTopic>& ceoCanonicalTopics() {
  static const QList<CeoTopic> topics{
      {QStringLiteral("architecture"), QStringLiteral("🏗️"), QStringLiteral("Architecture"),
       QStringLiteral("Architecture")},
      {QStringLiteral("scope"), QStringLiteral("🎯"), QStringLiteral("Scope"), QStringLiteral("Scope")},
      {QStringLiteral("dependencies"), QStringLiteral("🔗"), QStringLiteral("Dependencies"),
       QStringLiteral("Dependencies & Risk")},
      {QStringLiteral("sequencing"), QStringLiteral("📅"), QStringLiteral("Sequencing"), QStringLiteral("Sequencing")},
      {QStringLiteral("definition-of-done"), QStringLiteral("✅"), QStringLiteral("Definition of Done"),
       QStringLiteral("Definition of Done")},
  };
  return topics;
}

QString _topicLabel(const QString& key) {
  for (const CeoTopic& topic : ceoCanonicalTopics())
    if (topic.key == key) return topic.label;
  return key;
}

QList<TopicChip> topicChips(const QStringList& topics) {
  QList<TopicChip> chips;
  if (topics.isEmpty()) return chips;
  QStringList canonical;
  for (const CeoTopic& topic : ceoCanonicalTopics()) {
    canonical << topic.key;
    chips << TopicChip{.text = topic.emoji + QLatin1Char(' ') + topic.label,
                       .kind = topics.contains(topic.key) ? TopicChip::Kind::covered : TopicChip::Kind::open};
  }
  for (const QString& key : topics)
    if (!canonical.contains(key))
      chips << TopicChip{.text = QStringLiteral("🔄 ") + key, .kind = TopicChip::Kind::extra};
  return chips;
}

SpineProgress spineProgress(const AutopilotState& autopilot) {
  SpineProgress progress;
  progress.percent = static_cast<int>(std::clamp<std::int64_t>(autopilot.progressPercent, 0, 100));
  if (autopilot.currentMilestoneId && progress.percent < 100)
    progress.doneNote = QStringLiteral("· %1 done").arg(autopilot.completedMilestoneIds.size());
  return progress;
}

bool showsSpineProgress(const AutopilotState& autopilot) {
  return autopilot.progressPercent > 0 || autopilot.spineFrozen;
}

RoadmapCard roadmapCard(const QStringList& topics, const std::optional<AutopilotState>& autopilot) {
  RoadmapCard card;
  if (autopilot && autopilot->spineFrozen) {
    card.phases = true;
    card.heading = QStringLiteral("Autopilot Roadmap");
    card.percentText = QStringLiteral("%1% MVP").arg(autopilot->progressPercent);
    card.percentComplete = autopilot->progressPercent == 100;
    const bool arch = autopilot->architectureDone;
    using Mark = RoadmapRow::Mark;
    card.rows = {
        {QStringLiteral("Phase A: 🎯 Vision freeze"), Mark::done, 1},
        {QStringLiteral("Phase B: 🏗️ Spine draft"), Mark::done, 2},
        {QStringLiteral("Phase C: 📐 Architecture"), arch ? Mark::done : Mark::current, 3},
        {QStringLiteral("Phase D: 🔄 Milestone loop"), arch ? Mark::current : Mark::open, 4},
    };
    return card;
  }
  card.heading = QStringLiteral("5 canonical topics");
  int number = 0;
  for (const CeoTopic& topic : ceoCanonicalTopics()) {
    ++number;
    card.rows << RoadmapRow{.text = topic.emoji + QLatin1Char(' ') + topic.roadmapLabel,
                            .mark = topics.contains(topic.key) ? RoadmapRow::Mark::done : RoadmapRow::Mark::open,
                            .number = number};
  }
  return card;
}

QList<ProgressLog> runningLogEntries(const QList<ProgressLog>& logs) {
  QList<ProgressLog> entries;
  for (const ProgressLog& log : logs) {
    const auto it = log.metadata.is_object() ? log.metadata.find("ceoIteration") : log.metadata.end();
    const bool ofIteration = it != log.metadata.end() && !it->is_null();
    if (log.isCeoEvent() || ofIteration) entries << log;
  }
  return ceoSortedByTime(std::move(entries));
}

QList<ProgressLog> awaitingLogEntries(const QList<ProgressLog>& logs) {
  QList<ProgressLog> entries;
  for (const ProgressLog& log : logs)
    if (log.isCeoEvent()) entries << log;
  return ceoSortedByTime(std::move(entries));
}

QString rejectNotesFrom(const QString& typed) { return typed.left(kRejectNotesMaxLength).trimmed(); }

bool showsArchitectureStrip(const AutopilotState& autopilot) {
  return autopilot.spineFrozen && !autopilot.architectureDone;
}

std::optional<QString> failedReasonShown(const AutopilotState& autopilot) {
  if (!autopilot.failureReason || autopilot.failureReason->trimmed().isEmpty()) return std::nullopt;
  return autopilot.failureReason;
}

BlockedViewModel blockedViewFor(const AutopilotState& autopilot) {
  BlockedViewModel model;
  model.envSetup = autopilot.isEnvSetup();
  model.title = model.envSetup ? QStringLiteral("Autopilot paused — host setup needed")
                               : QStringLiteral("Autopilot paused — needs your input");
  model.reason = autopilot.blockReason && !autopilot.blockReason->isEmpty()
                     ? *autopilot.blockReason
                     : QStringLiteral("Autopilot is blocked and needs your input.");
  if (model.envSetup && autopilot.pendingEnvSetup && !autopilot.pendingEnvSetup->installables.isEmpty()) {
    model.showsInstallCard = true;
    model.installables = autopilot.pendingEnvSetup->installables;
    if (autopilot.pendingEnvSetup->etaMinutes)
      model.eta = QStringLiteral("~%1 min").arg(*autopilot.pendingEnvSetup->etaMinutes);
  }
  model.offersApprove = model.envSetup;
  // Approving runs an install on the user's machine: only what the card lists may be
  // approved, so without a listed proposal there is nothing to approve.
  model.approveEnabled = model.showsInstallCard;
  model.retryLabel = model.envSetup ? QStringLiteral("I'll install it — Retry") : QStringLiteral("Retry Autopilot");
  return model;
}

}  // namespace hv
