#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "autopilot/canvas_stream_parser.h"
#include "core/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace hv {

/// One open event stream of an autopilot run, on an HTTP client of its own. Events come
/// as they are read; the stream then either ends cleanly (`ended`, after the last event)
/// or fails (`failed`: a transport error or a malformed body; the event being read when
/// it broke is dropped, so its id is never taken and a resume brings it whole).
/// What arrives is read a slice at a time, for at most a frame's time per turn of the
/// event loop, so a burst of events never holds the window still.
class CanvasEventStream : public QObject {
  Q_OBJECT
 public:
  ~CanvasEventStream() override;

  /// Stops reading and closes the connection; nothing is emitted afterwards.
  void close();
  [[nodiscard]] bool isClosed() const { return closed_; }

 signals:
  void event(const hv::CanvasEvent& event);
  /// Bytes arrived, keep-alive comments included: the connection is alive.
  void activity();
  void ended();
  void failed(const QString& error);

 private:
  friend class CanvasEventStreamOpener;
  CanvasEventStream(std::unique_ptr<QNetworkAccessManager> nam, QNetworkReply* reply);
  void onReadyRead();
  void onFinished();
  /// Reads what has arrived, within the time budget; false when some was left for the
  /// next turn of the event loop.
  bool readArrived();
  void emitAll(const QList<CanvasEvent>& events);

  std::unique_ptr<QNetworkAccessManager> nam_;
  QPointer<QNetworkReply> reply_;
  CanvasStreamParser parser_;
  bool closed_ = false;
  bool continuation_ = false;
  bool finishWaiting_ = false;
  qsizetype skippedLogged_ = 0;
};

/// The backend client of the autopilot canvas: a project's run snapshot, its live event
/// stream, its meetings and plan logs, and the user's actions on it. Ids go into paths
/// percent-encoded (an id of "", "." or ".." fails before anything is sent).
namespace AutopilotCanvasApi {

// Reads.
/// The run snapshot; none when the project has no run (404). Another status fails with
/// "autopilot/state failed: <status> <body>".
QCoro::Task<std::optional<Json>> snapshot(QString projectId);
/// Opens the event stream, resuming after `lastEventId` when it is above 0. A status
/// other than 200 fails with "autopilot/stream failed: <status>".
QCoro::Task<std::unique_ptr<CanvasEventStream>> openStream(QString projectId, std::int64_t lastEventId);
/// Soft reads: never fail; false or none on any failure, with a log line.
QCoro::Task<bool> isAdmin(QString projectId);
QCoro::Task<std::optional<Json>> capabilities(QString projectId);
QCoro::Task<std::optional<Json>> runTime(QString projectId);
QCoro::Task<std::optional<QList<LiveRun>>> liveRuns();
/// Reads the body of a 200 live-runs answer: the runs under "runs" (absent: none);
/// elements that are not objects are skipped. Throws on JSON that is not an object or on
/// a run of the wrong types.
[[nodiscard]] QList<LiveRun> parseLiveRuns(const QByteArray& body);
/// The run's board meetings with an id; empty on any failure.
QCoro::Task<QList<CanvasMeeting>> boardMeetings(QString projectId);
/// The last decisions; fails with AutopilotActionException from status 400.
QCoro::Task<Json> decisions(QString projectId);
/// A plan's log objects (both reply shapes); empty on a status other than 200.
QCoro::Task<QList<Json>> planLogs(QString projectId, QString planId);

// Writes: each gives the reply object (empty when the body is empty or not an object)
// and fails with AutopilotActionException from status 400.
QCoro::Task<Json> start(QString projectId);
QCoro::Task<Json> approve(QString projectId);
QCoro::Task<Json> reject(QString projectId, QString notes);
QCoro::Task<Json> retry(QString projectId);
QCoro::Task<Json> approveEnvSetup(QString projectId);
QCoro::Task<Json> acceptMilestone(QString projectId, QString milestoneId);
QCoro::Task<Json> regeneratePlan(QString projectId, QString planId);
QCoro::Task<Json> openAsk(QString projectId, QString ask);
QCoro::Task<Json> setUnattended(QString projectId, bool on);
QCoro::Task<Json> freezeSpine(QString projectId);
QCoro::Task<Json> sendMeetingMessage(QString projectId, QString meetingId, QString message);
QCoro::Task<Json> finalizeMeeting(QString projectId, QString meetingId);
QCoro::Task<Json> stopMeeting(QString projectId, QString meetingId);
QCoro::Task<Json> pauseMeeting(QString projectId, QString meetingId);
QCoro::Task<Json> resumeMeeting(QString projectId, QString meetingId);
/// PUT of the milestone's checklist items; its fallback message is "Could not save the
/// checklist (<status>)" and it has no issues.
QCoro::Task<Json> updateMilestoneChecklist(QString projectId, QString milestoneId, QList<Json> items);

/// The shape the four meeting controls share.
using MeetingControl = std::function<QCoro::Task<Json>(QString projectId, QString meetingId)>;

/// The reply of a write as the client reads it; exposed for tests of the rules.
[[nodiscard]] Json readWriteReply(int status, const QByteArray& body, const QString& fallbackMessage, bool withIssues);

}  // namespace AutopilotCanvasApi

}  // namespace hv
