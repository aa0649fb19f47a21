#include "api/vi_ro_zedi.h"

#include "api/reply_end.h"
#include "config/env.h"
#include "core/json.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include <vector>

namespace hv {
namespace ViRoZedi {

namespace {
struct State {
  std::optional<QString> token;
  TokenProvider provider;
  std::vector<std::function<void()>> readyCallbacks;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::optional<QString> currentToken() { return state().token; }

void setToken(const QString& token) {
  auto& s = state();
  const bool hadToken = s.token.has_value();
  s.token = token;
  if (hadToken) return;
  auto queued = std::move(s.readyCallbacks);
  s.readyCallbacks.clear();
  for (auto& cb : queued) cb();
}

void onceTokenReady(std::function<void()> callback) {
  if (state().token) {
    callback();
    return;
  }
  state().readyCallbacks.push_back(std::move(callback));
}

void setTokenProvider(TokenProvider provider) { state().provider = std::move(provider); }
bool hasTokenProvider() { return static_cast<bool>(state().provider); }

void resetForTesting() {
  auto& s = state();
  s.token.reset();
  s.provider = nullptr;
  s.readyCallbacks.clear();
}

QCoro::Task<HeaderMap> _headers() {
  if (auto provider = state().provider) {
    // Several calls may await at once; the last answer to arrive is the one kept.
    state().token = co_await provider();
  }
  if (!state().token) throw std::runtime_error("Token not set");
  HeaderMap headers;
  headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *state().token);
  headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  co_return headers;
}

QUrl apiUri(const QString& path, const std::optional<QUrlQuery>& queryParameters) {
  QUrl url(Env::baseUrl() + QStringLiteral("/api/v1") + path);
  if (queryParameters) url.setQuery(*queryParameters);
  return url;
}

QUrl _buildUri(const QString& path, const std::optional<QUrlQuery>& queryParameters) {
  return apiUri(QStringLiteral("/chat") + path, queryParameters);
}

Json _parseResponse(const HttpResponse& response, const QString& errorMessage) {
  if (response.status != 200) throw std::runtime_error(errorMessage.toStdString());
  return json::parseObject(response.body);
}

QNetworkAccessManager& http() {
  static QPointer<QNetworkAccessManager> nam;
  if (!nam) {
    nam = new QNetworkAccessManager;
    nam->setAutoDeleteReplies(false);
    // Gone before the application object starts to go. The client stops its own network
    // thread when it is deleted, and that thread goes on delivering events until it stops:
    // as a child of the application it was deleted after the application had half gone,
    // and an event delivered then crashed the process at exit with requests in flight.
    qAddPostRoutine([] { Http::deleteClientAtExit(nam.data()); });
  }
  return *nam;
}

QString pathSegment(const QString& value) {
  if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
    throw std::invalid_argument("invalid path identifier: \"" + value.toStdString() + "\"");
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace ViRoZedi

void checkResponse(const HttpResponse& response, const QString& operation) {
  if (response.status >= 200 && response.status <= 299) return;
  throw ApiException::fromResponse(operation, response.status, QString::fromUtf8(response.body));
}

}  // namespace hv
