#pragma once

#include "api/api_exception.h"
#include "api/http.h"
#include "core/json.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace hv {

/// The backend REST client. It has no instances: the token, the token provider and
/// the queue of "first token" callbacks are process-wide. Endpoint operations live
/// beside this file, one file per area, in this same namespace.
namespace ViRoZedi {

/// Asks the sign-in state for a fresh id token (refreshing it near expiry).
using TokenProvider = std::function<QCoro::Task<QString>()>;

/// The bearer token held by the client; none until the first one.
[[nodiscard]] std::optional<QString> currentToken();

/// Makes `token` current. The first token (none held before) releases the callbacks
/// queued by onceTokenReady, in order; later calls only replace the token.
void setToken(const QString& token);

/// Runs `callback` now when a token is held, else once on the next setToken that
/// finds no token.
void onceTokenReady(std::function<void()> callback);

/// Installs (or, with an empty function, removes) the token provider.
void setTokenProvider(TokenProvider provider);
[[nodiscard]] bool hasTokenProvider();

/// Forgets token, provider and queue (tests only).
void resetForTesting();

/// The headers of an authorised JSON call: exactly "Authorization: Bearer <token>"
/// and "Content-Type: application/json". Awaits the provider when one is installed
/// (its failure goes unchanged to the caller); throws "Token not set" without a token.
QCoro::Task<HeaderMap> _headers();

/// Env::baseUrl() + "/api/v1/chat" + path (path starts with "/"), with the query if given.
[[nodiscard]] QUrl _buildUri(const QString& path, const std::optional<QUrlQuery>& queryParameters = std::nullopt);

/// Env::baseUrl() + "/api/v1" + path.
[[nodiscard]] QUrl apiUri(const QString& path, const std::optional<QUrlQuery>& queryParameters = std::nullopt);

/// Status 200: the body as a JSON object. Any other status throws a plain error with
/// `errorMessage`; a body that is not a JSON object throws JsonFormatError.
[[nodiscard]] Json _parseResponse(const HttpResponse& response, const QString& errorMessage);

/// The HTTP client shared by all endpoint operations (no time-outs set).
QNetworkAccessManager& http();

/// Percent-encodes one URL path segment; "." and ".." and empty are refused
/// (std::invalid_argument), so an identifier can never climb the path.
[[nodiscard]] QString pathSegment(const QString& value);

/// Runs an endpoint body under the operation conventions: ApiException passes
/// unchanged, any other failure becomes ApiException "Network error" (status 0).
template <typename T>
QCoro::Task<T> withNetworkErrors(QCoro::Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return;
    } else {
      co_return co_await std::move(task);
    }
  } catch (const ApiException&) {
    throw;
  } catch (const std::exception& e) {
    throw ApiException::network(QString::fromUtf8(e.what()));
  }
}

}  // namespace ViRoZedi

/// The shared response check of the backend clients: 200..299 passes, anything
/// else throws ApiException::fromResponse(operation, status, body).
void checkResponse(const HttpResponse& response, const QString& operation);

}  // namespace hv
