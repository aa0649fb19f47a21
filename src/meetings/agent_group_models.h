#pragma once

#include "core/json.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// A named set of the user's agents that holds board meetings on a topic.
struct AgentGroup {
  QString groupId;
  QString name;
  std::optional<QString> description;
  /// In the order the user arranged them.
  QStringList memberAgentNames;
  /// None: the service's default synthesizer.
  std::optional<QString> synthesizerAgentName;
  int discussionRounds = 2;
  bool autoTrigger = false;
  std::optional<QString> projectId;
  QStringList savedTopics;
  QStringList tags;

  /// Throws JsonFormatError when a key has the wrong type.
  [[nodiscard]] static AgentGroup fromJson(const Json& json);
  /// The group as the service stores it; `groupId` is never written, empty lists and
  /// unset texts are left out.
  [[nodiscard]] Json toJson() const;
};

/// One turn of a meeting's transcript.
struct BoardMessage {
  /// The speaking agent's name.
  QString role;
  QString roleLabel;
  /// 1, 2 ... for the discussion rounds, 0 for the synthesis.
  int round = 0;
  /// Markdown.
  QString content;
  QDateTime timestamp;

  /// A missing or unreadable time is the clock's now.
  [[nodiscard]] static BoardMessage fromJson(const Json& json, const Clock& clock = Clock::system());
  /// The label when there is one, else the agent's name.
  [[nodiscard]] QString speaker() const { return roleLabel.isEmpty() ? role : roleLabel; }
};

/// An item a meeting created in the project.
struct BoardArtifact {
  /// "plan", "task", "decision" or "note".
  QString artifactType = QStringLiteral("plan");
  QString title;
  /// "HIGH", "MEDIUM", "LOW" ...
  std::optional<QString> priority;

  [[nodiscard]] static BoardArtifact fromJson(const Json& json);
};

/// A board meeting: a discussion in rounds, then a synthesis into project artifacts.
struct BoardMeeting {
  QString meetingId;
  std::optional<QString> groupName;
  std::optional<QString> topic;
  /// "running", "synthesizing", "paused", "complete", "failed" or "stopped".
  QString status = QStringLiteral("running");
  std::optional<QString> failureReason;
  QList<BoardMessage> transcript;
  QList<BoardArtifact> artifacts;
  QDateTime startedAt;

  /// A missing or unreadable start time is the clock's now.
  [[nodiscard]] static BoardMeeting fromJson(const Json& json, const Clock& clock = Clock::system());

  [[nodiscard]] bool isRunning() const { return status == QLatin1String("running"); }
  [[nodiscard]] bool isSynthesizing() const { return status == QLatin1String("synthesizing"); }
  [[nodiscard]] bool isPaused() const { return status == QLatin1String("paused"); }
  [[nodiscard]] bool isComplete() const { return status == QLatin1String("complete"); }
  [[nodiscard]] bool isFailed() const { return status == QLatin1String("failed"); }
  [[nodiscard]] bool isStopped() const { return status == QLatin1String("stopped"); }
  [[nodiscard]] bool isTerminal() const { return isComplete() || isFailed() || isStopped(); }
  /// Paused and ended meetings; resuming an ended one runs the synthesis again.
  [[nodiscard]] bool isResumable() const { return !isRunning() && !isSynthesizing(); }

  [[nodiscard]] int planCount() const { return countOf(QStringLiteral("plan")); }
  [[nodiscard]] int taskCount() const { return countOf(QStringLiteral("task")); }
  [[nodiscard]] int decisionCount() const { return countOf(QStringLiteral("decision")); }
  [[nodiscard]] int noteCount() const { return countOf(QStringLiteral("note")); }
  /// "2 plans · 1 note", plans, tasks, decisions, notes in that order; "No artifacts".
  [[nodiscard]] QString artifactSummary() const;

 private:
  [[nodiscard]] int countOf(const QString& type) const;
};

}  // namespace hv
