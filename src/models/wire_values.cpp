#include "models/wire_values.h"

namespace hv::wire {

namespace {
constexpr std::int64_t kMaxEpochMillis = 8'640'000'000'000'000;
}

QString textOf(const Json& value) {
  if (value.is_string()) return json::toQ(value.get_ref<const std::string&>());
  return QString::fromUtf8(json::dump(value));
}

QStringList anyTextList(const Json& obj, std::string_view key) {
  const Json* list = json::optArray(obj, key);
  QStringList out;
  if (!list) return out;
  out.reserve(static_cast<qsizetype>(list->size()));
  for (const auto& item : *list) out.push_back(textOf(item));
  return out;
}

std::optional<QDateTime> optEpochMillis(const Json& obj, std::string_view key) {
  const auto ms = json::optInteger(obj, key);
  if (!ms) return std::nullopt;
  if (*ms > kMaxEpochMillis || *ms < -kMaxEpochMillis)
    throw JsonFormatError("\"" + std::string(key) + "\": time out of range");
  return QDateTime::fromMSecsSinceEpoch(*ms);
}

void putOptional(Json& obj, const char* key, const std::optional<QString>& value) {
  if (value) obj[key] = json::toStd(*value);
}

Json textArray(const QStringList& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(json::toStd(v));
  return out;
}

}  // namespace hv::wire
