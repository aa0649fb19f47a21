#pragma once

// A scripted integration service for the container and the screens: lists in memory,
// toggles that wait on a gate each, and switches that make a call fail.

#include "integrations/integration_cubit.h"
#include "test_gate.h"

#include <qcoro/qcorosignal.h>

#include <memory>

namespace hv::test {

inline IntegrationSummary cubitSummary(const char* id, bool enabled = true) {
  IntegrationSummary s;
  s.integrationId = QString::fromLatin1(id);
  s.provider = QStringLiteral("github");
  s.displayName = QStringLiteral("GitHub");
  s.enabled = enabled;
  return s;
}

/// Scripted service: each toggle waits on its own gate and succeeds or fails as opened.
struct ScriptedIntegrations {
  QList<RequirementsSpec> providers{RequirementsSpec{.provider = "github", .displayName = "GitHub"}};
  QList<IntegrationSummary> connected{cubitSummary("a"), cubitSummary("b")};
  bool failLoad = false;
  int refreshes = 0;
  bool failRefresh = false;
  QList<std::shared_ptr<TestGate>> toggleGates;
  std::optional<McpStartResponse> start;  // none: the start fails
  bool failRegister = false;
  QList<QPair<QString, QList<McpServerRegistration>>> registered;
  QList<SaveIntegrationRequest> created;
  bool failCreate = false;
  bool failDelete = false;
  QStringList deleted;

  IntegrationBackend backend() {
    IntegrationBackend b;
    b.getProviders = [this]() -> QCoro::Task<QList<RequirementsSpec>> {
      if (failLoad) throw std::runtime_error("catalogue down");
      co_return QList<RequirementsSpec>(providers);  // a copy: a member named here would be moved from
    };
    b.getIntegrations = [this](QString) -> QCoro::Task<QList<IntegrationSummary>> {
      ++refreshes;
      if (failRefresh) throw std::runtime_error("refresh down");
      co_return QList<IntegrationSummary>(connected);
    };
    b.createIntegration = [this](SaveIntegrationRequest r) -> QCoro::Task<IntegrationSummary> {
      if (failCreate) throw std::runtime_error("rejected");
      created.push_back(r);
      co_return cubitSummary("new");
    };
    b.setIntegrationEnabled = [this](QString id, bool on) -> QCoro::Task<IntegrationSummary> {
      auto gate = std::make_shared<TestGate>();
      toggleGates.push_back(gate);
      const bool ok = co_await qCoro(gate.get(), &TestGate::opened);
      if (!ok) throw std::runtime_error("toggle refused");
      co_return cubitSummary(id.toLatin1().constData(), on);
    };
    b.deleteIntegration = [this](QString id) -> QCoro::Task<void> {
      if (failDelete) throw std::runtime_error("delete refused");
      deleted.push_back(id);
      connected.removeIf([&](const IntegrationSummary& s) { return s.integrationId == id; });
      co_return;
    };
    b.startMcp = [this](QString) -> QCoro::Task<McpStartResponse> {
      if (!start) throw std::runtime_error("start failed");
      co_return *start;
    };
    b.registerMcp = [this](QString session, QList<McpServerRegistration> servers) -> QCoro::Task<void> {
      if (failRegister) throw std::runtime_error("register failed");
      registered.push_back({session, servers});
      co_return;
    };
    return b;
  }
};

}  // namespace hv::test
