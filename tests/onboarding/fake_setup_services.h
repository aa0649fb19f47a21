#pragma once

// Scripted stand-ins of the engine and code-intelligence services for the gate,
// registry and setup button tests: each answers from fields the test sets, counts
// its calls, and can hold an answer until the test releases it.

#include "services/coder_tools_service.h"
#include "services/engine_setup_service.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <optional>

namespace hv::test {

/// EngineSetupService whose answers come from its fields. `checks` is consumed one per
/// check(); its last value repeats.
class FakeEngine : public EngineSetupService {
  Q_OBJECT
 public:
  FakeEngine() : EngineSetupService(Options{.executablePath = QStringLiteral("/nonexistent/app/halvenor")}) {}

  QList<EngineState> checks{EngineState::ready};
  EngineState installResult = EngineState::ready;
  /// Progress events sent while install() runs.
  QList<EngineProgress> installProgress;
  /// install() waits for release() before it answers.
  bool holdInstall = false;
  /// check() waits for release() before it answers.
  bool holdCheck = false;
  bool provisionResult = true;
  bool sandboxUp = true;
  bool rebootResult = false;
  /// Set as the last error when install() answers.
  std::optional<QString> errorAfterInstall;
  /// Set as the last error when rebootNow() answers.
  std::optional<QString> errorAfterReboot;

  int checkCalls = 0;
  int installCalls = 0;
  int provisionCalls = 0;
  int rebootCalls = 0;

  QCoro::Task<EngineState> check() override {
    ++checkCalls;
    emit called(QStringLiteral("check"));
    if (holdCheck) co_await qCoro(this, &FakeEngine::released);
    const EngineState state = checks.size() > 1 ? checks.takeFirst() : checks.first();
    co_return state;
  }
  QCoro::Task<bool> isSandboxUp() override { co_return sandboxUp; }
  QCoro::Task<EngineState> install() override {
    ++installCalls;
    emit called(QStringLiteral("install"));
    for (const EngineProgress& event : installProgress) emit progress(event);
    if (holdInstall) co_await qCoro(this, &FakeEngine::released);
    if (errorAfterInstall) setLastError(*errorAfterInstall);
    co_return installResult;
  }
  QCoro::Task<bool> provisionSandbox() override {
    ++provisionCalls;
    emit called(QStringLiteral("provision"));
    co_return provisionResult;
  }
  QCoro::Task<bool> rebootNow() override {
    ++rebootCalls;
    if (errorAfterReboot) setLastError(*errorAfterReboot);
    co_return rebootResult;
  }

  void release() { emit released(); }

 signals:
  void called(const QString& what);
  void released();
};

/// CoderToolsService whose check answers `state`; the probe list is counted when read.
class FakeCoderTools : public CoderToolsService {
  Q_OBJECT
 public:
  explicit FakeCoderTools(const QString& cacheDir)
      : CoderToolsService(CoderToolsServiceOptions{.cacheDir = cacheDir,
                                                   .manifestUrl = QStringLiteral("https://cdn.invalid/m.json")}) {}

  CoderToolsState state = CoderToolsState::ready;
  QStringList probes;
  bool holdCheck = false;
  mutable int probeReads = 0;
  int checkCalls = 0;

  QCoro::Task<CoderToolsState> check() override {
    ++checkCalls;
    emit called(QStringLiteral("check"));
    if (holdCheck) co_await qCoro(this, &FakeCoderTools::released);
    co_return state;
  }
  [[nodiscard]] QStringList knownLanguageServerProbes() const override {
    ++probeReads;
    return probes;
  }

  void release() { emit released(); }

 signals:
  void called(const QString& what);
  void released();
};

}  // namespace hv::test

// The states as QtTest data, declared once for the area's test files.
Q_DECLARE_METATYPE(hv::EngineState)
Q_DECLARE_METATYPE(hv::CoderToolsState)
