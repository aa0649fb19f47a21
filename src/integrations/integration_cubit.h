#pragma once

#include "api/vi_ro_zedi_mcp.h"
#include "core/cubit.h"
#include "integrations/integration_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace hv {

struct IntegrationInitial {};
struct IntegrationLoading {};
/// The catalogue and the project's connected integrations, in the service's order.
struct IntegrationLoaded {
  QList<RequirementsSpec> providers;
  QList<IntegrationSummary> connected;
  /// A creation or removal is in flight.
  bool isSaving = false;

  /// Left-out arguments keep their value; the providers are always kept.
  [[nodiscard]] IntegrationLoaded copyWith(std::optional<QList<IntegrationSummary>> connected = std::nullopt,
                                           std::optional<bool> isSaving = std::nullopt) const;
};
struct IntegrationError {
  QString message;
};
/// No value equality: every emission is a new state.
using IntegrationState = std::variant<IntegrationInitial, IntegrationLoading, IntegrationLoaded, IntegrationError>;

/// The calls the container makes; IntegrationApi and the chat's MCP registration by default.
struct IntegrationBackend {
  std::function<QCoro::Task<QList<RequirementsSpec>>()> getProviders;
  std::function<QCoro::Task<QList<IntegrationSummary>>(QString projectId)> getIntegrations;
  std::function<QCoro::Task<IntegrationSummary>(SaveIntegrationRequest request)> createIntegration;
  std::function<QCoro::Task<IntegrationSummary>(QString integrationId, bool enabled)> setIntegrationEnabled;
  std::function<QCoro::Task<void>(QString integrationId)> deleteIntegration;
  std::function<QCoro::Task<McpStartResponse>(QString integrationId)> startMcp;
  std::function<QCoro::Task<void>(QString sessionId, QList<McpServerRegistration> servers)> registerMcp;

  [[nodiscard]] static IntegrationBackend live();
};

/// The integrations of one project: the catalogue, the connected list, and the writes
/// (connect, optimistic toggle, delete, MCP start). Created per project by the settings
/// tab, which closes it with the tab.
class IntegrationCubit : public Cubit<IntegrationState> {
  Q_OBJECT
 public:
  explicit IntegrationCubit(QString projectId, IntegrationBackend backend = IntegrationBackend::live(),
                            QObject* parent = nullptr);

  /// Loads the catalogue and the project's integrations side by side; a failure becomes
  /// IntegrationError "Failed to load integrations: <error>".
  QCoro::Task<void> loadAll();
  /// Creates or updates an integration, then refreshes the list; raises what the service raised.
  QCoro::Task<IntegrationSummary> connect(SaveIntegrationRequest request);
  /// Switches one integration at once on screen, then asks the service; only the latest
  /// toggle refreshes after success or rolls back after failure. Raises on failure.
  QCoro::Task<void> setEnabled(QString integrationId, bool enabled);
  /// Removes one integration, then refreshes the list; raises on failure.
  QCoro::Task<void> deleteIntegration(QString integrationId);
  /// Starts the integration's MCP server and registers it for the chat session; true when
  /// the server runs. Never raises. Without a session yet, the server waits in the
  /// pending list for registerPending (the chat's first session).
  QCoro::Task<bool> startMcpAndRegister(QString integrationId, QString provider, std::optional<QString> sessionId);
  /// Registers the servers started before the chat had a session; failures are dropped.
  QCoro::Task<void> registerPending(QString sessionId);

  [[nodiscard]] const QString& projectId() const { return projectId_; }
  [[nodiscard]] int toggleGeneration() const { return generation_; }
  [[nodiscard]] const QList<McpServerRegistration>& pendingRegistrations() const { return pending_; }
  /// The loaded state, when loaded.
  [[nodiscard]] const IntegrationLoaded* loaded() const { return std::get_if<IntegrationLoaded>(&state()); }

 private:
  QCoro::Task<void> _refreshConnected();

  QString projectId_;
  IntegrationBackend backend_;
  int generation_ = 0;
  QList<McpServerRegistration> pending_;
};

}  // namespace hv
