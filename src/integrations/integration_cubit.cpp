#include "integrations/integration_cubit.h"

#include "core/error_text.h"
#include "core/log.h"
#include "integrations/integration_api.h"

#include <QPointer>

namespace hv {

namespace {
constexpr const char* kCubitTag = "IntegrationCubit";
}

IntegrationLoaded IntegrationLoaded::copyWith(std::optional<QList<IntegrationSummary>> newConnected,
                                              std::optional<bool> newIsSaving) const {
  IntegrationLoaded copy = *this;
  if (newConnected) copy.connected = std::move(*newConnected);
  if (newIsSaving) copy.isSaving = *newIsSaving;
  return copy;
}

IntegrationBackend IntegrationBackend::live() {
  IntegrationBackend b;
  b.getProviders = [] { return IntegrationApi::getProviders(); };
  b.getIntegrations = [](QString projectId) { return IntegrationApi::getIntegrations(std::move(projectId)); };
  b.createIntegration = [](SaveIntegrationRequest r) { return IntegrationApi::createIntegration(std::move(r)); };
  b.setIntegrationEnabled = [](QString id, bool enabled) {
    return IntegrationApi::setIntegrationEnabled(std::move(id), enabled);
  };
  b.deleteIntegration = [](QString id) { return IntegrationApi::deleteIntegration(std::move(id)); };
  b.startMcp = [](QString id) { return IntegrationApi::startMcp(std::move(id)); };
  b.registerMcp = [](QString sessionId, QList<McpServerRegistration> servers) -> QCoro::Task<void> {
    QCoro::Task<McpRoutingResponse> task = ViRoZedi::registerMcpToolsMulti(std::move(sessionId), std::move(servers));
    (void)co_await std::move(task);
  };
  return b;
}

IntegrationCubit::IntegrationCubit(QString projectId, IntegrationBackend backend, QObject* parent)
    : Cubit<IntegrationState>(IntegrationInitial{}, parent),
      projectId_(std::move(projectId)),
      backend_(std::move(backend)) {}

QCoro::Task<void> IntegrationCubit::loadAll() {
  QPointer<IntegrationCubit> self(this);
  publish(IntegrationLoading{});
  const QString projectId = projectId_;
  const IntegrationBackend backend = backend_;
  // Both requests start before either is awaited; a failure of the first still lets the
  // second finish before the error is reported.
  QCoro::Task<QList<RequirementsSpec>> providersTask = backend.getProviders();
  QCoro::Task<QList<IntegrationSummary>> connectedTask = backend.getIntegrations(projectId);
  std::optional<QString> failure;
  QList<RequirementsSpec> providers;
  QList<IntegrationSummary> connected;
  try {
    providers = co_await std::move(providersTask);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  try {
    connected = co_await std::move(connectedTask);
  } catch (...) {
    if (!failure) failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  if (failure) {
    hvLog(kCubitTag) << "load failed: " << *failure;
    publish(IntegrationError{QStringLiteral("Failed to load integrations: ") + *failure});
    co_return;
  }
  publish(IntegrationLoaded{std::move(providers), std::move(connected), false});
}

QCoro::Task<void> IntegrationCubit::_refreshConnected() {
  const IntegrationLoaded* current = loaded();
  if (!current) co_return;
  const IntegrationLoaded remembered = *current;
  QPointer<IntegrationCubit> self(this);
  const QString projectId = projectId_;
  const IntegrationBackend backend = backend_;
  std::optional<QList<IntegrationSummary>> fresh;
  try {
    QCoro::Task<QList<IntegrationSummary>> task = backend.getIntegrations(projectId);
    fresh = co_await std::move(task);
  } catch (...) {
    hvLog(kCubitTag) << "refresh failed: " << errorText(std::current_exception());
  }
  if (!self || isClosed()) co_return;
  publish(remembered.copyWith(fresh, false));
}

QCoro::Task<IntegrationSummary> IntegrationCubit::connect(SaveIntegrationRequest request) {
  QPointer<IntegrationCubit> self(this);
  if (const IntegrationLoaded* l = loaded()) publish(l->copyWith(std::nullopt, true));
  const IntegrationBackend backend = backend_;
  std::exception_ptr failure;
  IntegrationSummary saved;
  try {
    QCoro::Task<IntegrationSummary> task = backend.createIntegration(std::move(request));
    saved = co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self)
      if (const IntegrationLoaded* l = self->loaded()) self->publish(l->copyWith(std::nullopt, false));
    std::rethrow_exception(failure);
  }
  if (self) co_await self->_refreshConnected();
  co_return saved;
}

QCoro::Task<void> IntegrationCubit::setEnabled(QString integrationId, bool enabled) {
  const IntegrationLoaded* current = loaded();
  if (!current) co_return;
  const QList<IntegrationSummary> before = current->connected;
  const int generation = ++generation_;
  QList<IntegrationSummary> flipped = before;
  for (IntegrationSummary& s : flipped)
    if (s.integrationId == integrationId) s = s.withEnabled(enabled);
  publish(current->copyWith(std::move(flipped)));
  QPointer<IntegrationCubit> self(this);
  const IntegrationBackend backend = backend_;
  std::exception_ptr failure;
  try {
    QCoro::Task<IntegrationSummary> task = backend.setIntegrationEnabled(integrationId, enabled);
    (void)co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // A later toggle owns the list.
    if (self && !self->isClosed() && self->generation_ == generation) co_await self->_refreshConnected();
    co_return;
  }
  if (self && !self->isClosed() && self->generation_ == generation)
    if (const IntegrationLoaded* l = self->loaded()) self->publish(l->copyWith(before, false));
  std::rethrow_exception(failure);
}

QCoro::Task<void> IntegrationCubit::deleteIntegration(QString integrationId) {
  QPointer<IntegrationCubit> self(this);
  if (const IntegrationLoaded* l = loaded()) publish(l->copyWith(std::nullopt, true));
  const IntegrationBackend backend = backend_;
  std::exception_ptr failure;
  try {
    QCoro::Task<void> task = backend.deleteIntegration(std::move(integrationId));
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self)
      if (const IntegrationLoaded* l = self->loaded()) self->publish(l->copyWith(std::nullopt, false));
    std::rethrow_exception(failure);
  }
  if (self) co_await self->_refreshConnected();
}

QCoro::Task<bool> IntegrationCubit::startMcpAndRegister(QString integrationId, QString provider,
                                                        std::optional<QString> sessionId) {
  QPointer<IntegrationCubit> self(this);
  const IntegrationBackend backend = backend_;
  McpStartResponse started;
  try {
    QCoro::Task<McpStartResponse> task = backend.startMcp(integrationId);
    started = co_await std::move(task);
  } catch (...) {
    hvLog(kCubitTag) << "MCP start failed: " << errorText(std::current_exception());
    co_return false;
  }
  if (!started.running || started.mcpServerUrl.isEmpty()) co_return false;
  McpServerRegistration server;
  server.name = provider + QLatin1Char('-') + integrationId;
  server.url = started.mcpServerUrl;
  server.mcpType = QStringLiteral("user_provided");
  if (sessionId && !sessionId->isEmpty()) {
    const QString session = *sessionId;
    QList<McpServerRegistration> servers{server};
    try {
      QCoro::Task<void> task = backend.registerMcp(session, std::move(servers));
      co_await std::move(task);
    } catch (...) {
      hvLog(kCubitTag) << "MCP registration failed: " << errorText(std::current_exception());
    }
  } else if (self) {
    // No chat session yet: the server is registered when the chat's session starts.
    self->pending_.removeIf([&](const McpServerRegistration& p) { return p.name == server.name; });
    self->pending_.push_back(server);
  }
  if (self) co_await self->_refreshConnected();
  co_return true;
}

QCoro::Task<void> IntegrationCubit::registerPending(QString sessionId) {
  if (pending_.isEmpty() || sessionId.isEmpty()) co_return;
  QList<McpServerRegistration> servers = std::exchange(pending_, {});
  const IntegrationBackend backend = backend_;
  try {
    QCoro::Task<void> task = backend.registerMcp(std::move(sessionId), std::move(servers));
    co_await std::move(task);
  } catch (...) {
    hvLog(kCubitTag) << "MCP registration failed: " << errorText(std::current_exception());
  }
}

}  // namespace hv
