#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace hv {

class ProjectCubit;

/// A user action of the CEO-loop panel's views.
enum class CeoAction { start, retry, forceRetry, refresh, approve, reject, approveArchitecture, approveSetup };

/// Runs the CEO-loop panel's actions through the project container, one request per
/// concern at a time, and reports how they ended. Each action posts one request and then
/// refreshes the detail (the container's own rule), after which the panel shows the new
/// status. A click on an action whose request still runs is ignored: approving and
/// rejecting share one guard (one decision per iteration, from the banner or the view),
/// start, retry and the set-up approval share another (they all restart the loop).
class CeoLoopActions : public QObject {
  Q_OBJECT
 public:
  CeoLoopActions(QString projectId, ProjectCubit* projects, QObject* parent = nullptr);

  [[nodiscard]] const QString& projectId() const { return projectId_; }
  /// Whether `action`'s guard is held (its own request or one it shares a guard with).
  [[nodiscard]] bool isBusy(CeoAction action) const;
  /// Whether `action` itself is the request in flight (for a busy label).
  [[nodiscard]] bool isRunning(CeoAction action) const { return running_.contains(static_cast<int>(action)); }

  /// Starts `action` (`notes` only for a rejection); false when its guard is held and
  /// the click is ignored.
  bool run(CeoAction action, const QString& notes = {});
  /// The action as a task that ends when its request and the refresh have ended (at
  /// once when ignored); never fails.
  QCoro::Task<void> perform(CeoAction action, QString notes = {});

 signals:
  /// An action started or ended.
  void busyChanged();
  /// A snack-bar message for the user: a failure (with its error text) or a success note.
  void message(const QString& text, bool failure);
  /// The service refused a start: the "Project Not Ready" dialog with these issues.
  void notReady(const QStringList& issues);

 private:
  QString projectId_;
  QPointer<ProjectCubit> projects_;
  QSet<int> running_;
};

}  // namespace hv
