#include "api/tags_api.h"

#include "api/api_exception.h"
#include "api/http.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "models/wire_values.h"

namespace hv {

namespace {

QString seg(const QString& id) { return QLatin1Char('/') + ViRoZedi::pathSegment(id); }

QUrl apiUrl(const QString& path) { return QUrl(Env::baseUrl() + QStringLiteral("/api/v1") + path); }

/// One authorised request, any status, with the headers every backend call uses (the
/// token refreshed through the installed provider). Nothing is sent before the first
/// sign-in: the tags container waits for the token.
QCoro::Task<HttpResponse> send(QByteArray method, QUrl url) {
  if (!ViRoZedi::currentToken()) throw ApiException(QStringLiteral("Auth token not set"), 401, QString());
  const HeaderMap headers = co_await ViRoZedi::_headers();
  co_return co_await Http::send(ViRoZedi::http(), method, url, headers);
}

}  // namespace

namespace TagsApi {

QCoro::Task<QList<TagSummary>> getTagCloud() {
  return ViRoZedi::withNetworkErrors([]() -> QCoro::Task<QList<TagSummary>> {
    const HttpResponse r = co_await send("GET", apiUrl(QStringLiteral("/tags")));
    checkResponse(r, QStringLiteral("getTagCloud"));
    co_return wire::recordList<TagSummary>(json::parse(r.body), "tags");
  }());
}

QCoro::Task<std::vector<std::pair<QString, QList<TagEntry>>>> getByTag(QString name) {
  using Contents = std::vector<std::pair<QString, QList<TagEntry>>>;
  return ViRoZedi::withNetworkErrors([](QString name) -> QCoro::Task<Contents> {
    // An empty, "." or ".." name is refused here, before any request.
    const QUrl url = apiUrl(QStringLiteral("/tags") + seg(name));
    const HttpResponse r = co_await send("GET", url);
    checkResponse(r, QStringLiteral("getByTag"));
    const Json reply = json::parseObject(r.body);
    Contents out;
    for (auto it = reply.begin(); it != reply.end(); ++it)
      out.emplace_back(json::toQ(it.key()), wire::recordList<TagEntry>(it.value(), it.key()));
    co_return out;
  }(std::move(name)));
}

}  // namespace TagsApi

}  // namespace hv
