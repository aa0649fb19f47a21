#pragma once

#include "core/json.h"
#include "meetings/agent_group_models.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace hv {

/// A new group. "description" and "tags" are sent only when given and not empty for
/// tags; "savedTopics" only when not empty; "projectId" always.
struct AgentGroupCreate {
  QString name;
  std::optional<QString> description;
  QStringList memberAgentNames;
  int discussionRounds = 2;
  bool autoTrigger = false;
  QString projectId;
  QStringList savedTopics;
  std::optional<QStringList> tags;
};

/// Changes to a group. "savedTopics" is always sent (empty clears them); "tags"
/// whenever given, also empty.
struct AgentGroupUpdate {
  QString name;
  std::optional<QString> description;
  QStringList memberAgentNames;
  int discussionRounds = 2;
  bool autoTrigger = false;
  QStringList savedTopics;
  std::optional<QStringList> tags;
};

/// The backend client of agent groups, board meetings and the strategy trigger.
/// Static operations with no state.
///
/// Before the first sign-in (no token held) every call throws ApiException "Auth token
/// not set" (401) without sending; afterwards the headers come from ViRoZedi::_headers,
/// so a token that expired while the app sat idle is refreshed. Ids enter the path as
/// one percent-encoded segment each (ViRoZedi::pathSegment; empty, "." and ".." are
/// refused before sending). A non-2xx answer throws ApiException "<operation> failed
/// (HTTP n)" whatever the body says; transport failures pass through unchanged.
namespace AgentGroupApi {

QCoro::Task<QList<AgentGroup>> listGroups(std::optional<QString> projectId = std::nullopt);
QCoro::Task<AgentGroup> createGroup(AgentGroupCreate request);
QCoro::Task<AgentGroup> updateGroup(QString groupId, AgentGroupUpdate request);
QCoro::Task<void> deleteGroup(QString groupId);
QCoro::Task<QList<BoardMeeting>> listMeetings(QString projectId);
QCoro::Task<BoardMeeting> getMeeting(QString projectId, QString meetingId);
QCoro::Task<void> pauseMeeting(QString projectId, QString meetingId);
QCoro::Task<void> resumeMeeting(QString projectId, QString meetingId);
QCoro::Task<void> stopMeeting(QString projectId, QString meetingId);
QCoro::Task<void> finalizeNow(QString projectId, QString meetingId);
/// Starts a board meeting of a group; the reply object carries its "meetingId". The
/// topic is sent only when given, the references only when not empty.
QCoro::Task<Json> triggerStrategy(QString projectId, QString groupId, std::optional<QString> topic = std::nullopt,
                                  std::optional<QList<ProjectContextRef>> contextRefs = std::nullopt);

}  // namespace AgentGroupApi

}  // namespace hv
