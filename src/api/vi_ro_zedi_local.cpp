#include "api/vi_ro_zedi_local.h"

#include "api/vi_ro_zedi.h"
#include "core/log.h"

#include <cmath>

namespace hv {

namespace {
// The text form of any JSON value; absent or null counts as empty.
QString textForm(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return json::toQ(it->get<std::string>());
  return QString::fromUtf8(json::dump(*it));
}

qint64 wholeBytes(const Json& object, const char* key) {
  const auto value = json::optNumber(object, key);
  if (!value || !std::isfinite(*value)) return 0;
  return static_cast<qint64>(std::trunc(*value));
}
}  // namespace

LocalFootprint LocalFootprint::fromJson(const Json& object) {
  json::requireObject(object, "footprint");
  LocalFootprint footprint;
  if (const Json* items = json::optArray(object, "items")) {
    for (const Json& item : *items) {
      if (!item.is_object()) {
        hvLog("LocalDisk") << "Skipping a footprint item that is not an object";
        continue;
      }
      footprint.items.push_back({.name = textForm(item, "name"),
                                 .kind = textForm(item, "kind"),
                                 .size = textForm(item, "size"),
                                 .detail = textForm(item, "detail"),
                                 .reclaimCost = textForm(item, "reclaimCost"),
                                 .rawKind = item.contains("kind") ? item["kind"] : Json()});
    }
  }
  footprint.totalBytes = wholeBytes(object, "totalBytes");
  footprint.ceilingBytes = wholeBytes(object, "ceilingBytes");
  const auto over = object.find("overCeiling");
  footprint.overCeiling = over != object.end() && over->is_boolean() && over->get<bool>();
  footprint.error = json::optText(object, "error");
  return footprint;
}

namespace ViRoZedi {

QCoro::Task<LocalFootprint> fetchLocalFootprint() {
  co_return co_await withNetworkErrors([]() -> QCoro::Task<LocalFootprint> {
    const HeaderMap headers = co_await _headers();
    const QUrl url = apiUri(QStringLiteral("/local/footprint"));
    const HttpResponse response = co_await Http::get(http(), url, headers);
    if (response.status != 200)
      throw ApiException(QStringLiteral("HTTP %1").arg(response.status), response.status, response.text());
    co_return LocalFootprint::fromJson(json::parseObject(response.body));
  }());
}

QCoro::Task<std::optional<QString>> reclaimLocalItem(const QString& name, const Json& kind) {
  co_return co_await withNetworkErrors([](QString name, Json kind) -> QCoro::Task<std::optional<QString>> {
    const HeaderMap headers = co_await _headers();
    const Json body = {{"name", json::toStd(name)}, {"kind", kind}};
    const QUrl url = apiUri(QStringLiteral("/local/reclaim"));
    const QByteArray payload = json::dump(body);
    const QByteArray method("POST");
    const HttpResponse response = co_await Http::send(http(), method, url, headers, payload);
    checkResponse(response, QStringLiteral("reclaimLocalItem"));
    co_return json::optText(json::parseObject(response.body), "message");
  }(name, kind));
}

}  // namespace ViRoZedi
}  // namespace hv
