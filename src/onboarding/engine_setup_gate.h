#pragma once

#include "services/engine_setup_service.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// Collaborators of the engine gate; empty fields take the real ones.
struct EngineSetupGateOptions {
  /// The process-wide EngineSetupService::instance() when null.
  EngineSetupService* service = nullptr;
};

/// Shows its child unchanged and brings the local engine up as far as it can without
/// asking: once per process, right after the first gate appears, it checks the engine,
/// starts a sandbox that is not running (in the background, with no dialog) and tells
/// the user about a pending restart. A missing engine is never offered at start-up:
/// ensureInstalled() installs it on demand, with the user's consent and a progress
/// dialog.
class EngineSetupGate : public QWidget {
  Q_OBJECT
 public:
  /// Builds the child under a parent it will keep.
  using ChildBuilder = std::function<QWidget*(QWidget* parent)>;

  /// Takes ownership of `child`.
  explicit EngineSetupGate(QWidget* child, EngineSetupGateOptions options = {}, QWidget* parent = nullptr);
  /// Builds the child inside the gate, so that it never moves: moving a styled tree to
  /// another parent restyles all of it.
  EngineSetupGate(const ChildBuilder& child, EngineSetupGateOptions options = {}, QWidget* parent = nullptr);

  [[nodiscard]] QWidget* child() const { return child_; }
  [[nodiscard]] EngineSetupService& service() const { return *service_; }

  /// Makes the engine usable for whatever needs it: true when it is, or became, usable
  /// by the time this returns. A missing engine (or one waiting for a restart) is
  /// offered through the gate above `context`; after the user declined once, it answers
  /// false at once until the program restarts.
  static QCoro::Task<bool> ensureInstalled(QWidget* context);

  /// The nearest gate above `widget` (parent widgets, dialogs included); none without one.
  [[nodiscard]] static EngineSetupGate* of(QWidget* widget);

  /// Forgets that a gate ran and that the install was declined (tests only).
  static void resetForTesting();

 signals:
  /// The start-up check ran to its end (what it started in the background goes on).
  void startupCheckEnded(hv::EngineState state);

 private:
  QCoro::Task<void> _run();
  QCoro::Task<bool> _runOnDemand(EngineState state);
  QCoro::Task<std::optional<bool>> _askConsent();
  QCoro::Task<void> _installWithProgress();
  QCoro::Task<void> _tellFailed(QString message);
  QCoro::Task<void> _tellRebootNeeded();

  QWidget* child_;
  QPointer<EngineSetupService> service_;
};

}  // namespace hv
