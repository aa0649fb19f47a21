#include "settings/llm_profile_entry.h"

#include "platform/preferences.h"

namespace hv {

namespace {
const QString kModelByProvider = QStringLiteral("model_by_provider");

// JSON scalars become their text; a nested value becomes its JSON text.
QString scalarText(const Json& value) {
  if (value.is_string()) return json::toQ(value.get<std::string>());
  if (value.is_null()) return {};
  return QString::fromUtf8(json::dump(value));
}
}  // namespace

LlmProfileEntry LlmProfileEntry::fromJson(const Json& json) {
  json::requireObject(json, "LLM profile");
  LlmProfileEntry entry;
  entry.provider = json::text(json, "provider");
  entry.displayName = json::text(json, "displayName", entry.provider);
  entry.inferenceUrl = json::text(json, "inferenceUrl");
  entry.maskedApiKey = json::optText(json, "maskedApiKey");
  entry.modelsList = json::textList(json, "modelsList");
  return entry;
}

QMap<QString, QString> readModelByProvider(const PreferencesStore& preferences) {
  QMap<QString, QString> map;
  const QString stored = preferences.getString(kModelByProvider).value_or(QString());
  if (stored.isEmpty()) return map;
  const std::optional<Json> decoded = json::tryParse(stored.toUtf8());
  if (!decoded || !decoded->is_object()) return map;
  for (const auto& [key, value] : decoded->items()) map.insert(json::toQ(key), scalarText(value));
  return map;
}

void rememberModelForProvider(PreferencesStore& preferences, const QString& provider, const QString& model) {
  if (provider.isEmpty() || model.isEmpty()) return;
  QMap<QString, QString> map = readModelByProvider(preferences);
  map.insert(provider, model);
  Json object = Json::object();
  for (auto it = map.cbegin(); it != map.cend(); ++it) object[json::toStd(it.key())] = json::toStd(it.value());
  preferences.setString(kModelByProvider, QString::fromUtf8(json::dump(object)));
}

}  // namespace hv
