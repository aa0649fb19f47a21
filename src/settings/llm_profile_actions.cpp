#include "settings/llm_profile_actions.h"

#include "core/log.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "settings/llm_prefs_notifiers.h"

#include <QRegularExpression>

namespace hv {

namespace {

const QString kSelectedProvider = QStringLiteral("selected_provider");
const QString kSelectedModel = QStringLiteral("selected_model");
const QString kModelsList = QStringLiteral("models_list");
const QString kProfilesCache = QStringLiteral("profiles_cache");
const QString kLlmProvider = QStringLiteral("llm_provider");
const QString kLlmUrl = QStringLiteral("llm_inference_url");
const QString kLlmKey = QStringLiteral("llm_api_key");
const QString kLlmModel = QStringLiteral("llm_model_name");

QString jsonTextArray(const QStringList& texts) {
  Json array = Json::array();
  for (const QString& t : texts) array.push_back(json::toStd(t));
  return QString::fromUtf8(json::dump(array));
}

std::optional<QString> nonEmpty(std::optional<QString> text) {
  if (text && text->isEmpty()) return std::nullopt;
  return text;
}

// The secure-store entries that name the active provider. "llm_api_key" belongs to the
// provider named by "llm_provider": it goes whenever that name changes and no key for the
// new one is written with it.
QCoro::Task<void> writeActiveProvider(SecureStore& secure, QString key, QString url, QString apiKey) {
  const std::optional<QString> stored = co_await secure.read(kLlmProvider);
  if (stored != key && apiKey.isEmpty()) co_await secure.remove(kLlmKey);
  co_await secure.write(kLlmProvider, key);
  co_await secure.write(kLlmUrl, url);
  if (!apiKey.isEmpty()) co_await secure.write(kLlmKey, apiKey);
}

}  // namespace

LlmProfilesDeps LlmProfilesDeps::withDefaults(LlmProfilesDeps deps) {
  if (!deps.preferences) deps.preferences = &PreferencesStore::instance();
  if (!deps.secure) deps.secure = &SecureStore::instance();
  if (!deps.fetchProfiles) deps.fetchProfiles = [] { return ViRoZedi::tryFetchLlmProfiles(); };
  if (!deps.saveSelection)
    deps.saveSelection = [](QString provider, QString model) {
      return ViRoZedi::saveLlmSelection(std::move(provider), std::move(model));
    };
  if (!deps.deleteProfile) deps.deleteProfile = [](QString provider) { return ViRoZedi::deleteLlmProfile(provider); };
  if (!deps.saveProfile)
    deps.saveProfile = [](ViRoZedi::LlmProfileUpdate p) { return ViRoZedi::saveLlmProfile(std::move(p)); };
  if (!deps.probe) deps.probe = [](Json body) { return ViRoZedi::testLlmProvider(std::move(body)); };
  return deps;
}

QCoro::Task<std::optional<LlmProfileEntry>> _loadLocalFallback(SecureStore& secure) {
  const std::optional<QString> provider = co_await secure.read(kLlmProvider);
  const std::optional<QString> url = co_await secure.read(kLlmUrl);
  const std::optional<QString> model = co_await secure.read(kLlmModel);
  if (!provider || !url) co_return std::nullopt;
  LlmProfileEntry entry;
  entry.provider = *provider;
  entry.displayName = *provider;
  entry.inferenceUrl = *url;
  if (model && !model->isEmpty()) entry.modelsList = {*model};
  co_return entry;
}

QCoro::Task<LlmProfilesLoad> loadLlmProfiles(LlmProfilesDeps deps) {
  PreferencesStore& prefs = *deps.preferences;
  const std::optional<QString> selectedProvider = prefs.getString(kSelectedProvider);
  const std::optional<QString> selectedModel = prefs.getString(kSelectedModel);

  LlmProfilesLoad load;
  const std::optional<QList<Json>> fetched = co_await deps.fetchProfiles();
  if (!fetched) {
    load.refreshed = false;
  } else {
    try {
      for (const Json& element : *fetched) load.profiles.append(LlmProfileEntry::fromJson(element));
    } catch (const std::exception& e) {
      // A list that cannot be read is no answer either: keep what this computer holds.
      hvLog("LlmSettings") << "Failed to fetch remote profiles: " << e.what();
      load.profiles.clear();
      load.refreshed = false;
    }
  }
  if (load.profiles.isEmpty())
    if (std::optional<LlmProfileEntry> local = co_await _loadLocalFallback(*deps.secure)) load.profiles = {*local};

  if (load.refreshed) {
    if (!load.profiles.isEmpty()) {
      Json cache = Json::array();
      for (const LlmProfileEntry& p : load.profiles) {
        Json models = Json::array();
        for (const QString& m : p.modelsList) models.push_back(json::toStd(m));
        cache.push_back({{"provider", json::toStd(p.provider)},
                         {"displayName", json::toStd(p.displayName)},
                         {"modelsList", models}});
      }
      prefs.setString(kProfilesCache, QString::fromUtf8(json::dump(cache)));
    } else {
      for (const QString& key : {kProfilesCache, kModelsList, kSelectedModel, kSelectedProvider}) prefs.remove(key);
    }
  }
  bumpLlmPrefs();

  load.activeProvider = selectedProvider;
  if (!load.activeProvider && !load.profiles.isEmpty()) load.activeProvider = load.profiles.first().provider;
  load.activeModel = selectedModel;
  co_return load;
}

std::optional<QString> chosenModelOf(const PreferencesStore& preferences, const QString& key,
                                     const QStringList& models) {
  if (models.isEmpty()) return std::nullopt;
  if (preferences.getString(kSelectedProvider) == key) {
    const std::optional<QString> selected = preferences.getString(kSelectedModel);
    if (selected && models.contains(*selected)) return selected;
  }
  const QString remembered = readModelByProvider(preferences).value(key);
  if (!remembered.isEmpty() && models.contains(remembered)) return remembered;
  return models.first();
}

QCoro::Task<std::optional<QString>> activateLlmProfile(LlmProfilesDeps deps, LlmProfileEntry profile) {
  PreferencesStore& prefs = *deps.preferences;
  prefs.setString(kSelectedProvider, profile.provider);
  std::optional<QString> model;
  if (!profile.modelsList.isEmpty()) {
    const QString remembered = readModelByProvider(prefs).value(profile.provider);
    model = profile.modelsList.contains(remembered) ? remembered : profile.modelsList.first();
    prefs.setString(kSelectedModel, *model);
    prefs.setString(kModelsList, jsonTextArray(profile.modelsList));
    rememberModelForProvider(prefs, profile.provider, *model);
    llmGlobalModelNotifier().set(model);
  } else {
    prefs.remove(kSelectedModel);
    prefs.remove(kModelsList);
    llmGlobalModelNotifier().set(std::nullopt);
  }

  SecureStore& secure = *deps.secure;
  co_await writeActiveProvider(secure, profile.provider, profile.inferenceUrl, QString());
  if (model)
    co_await secure.write(kLlmModel, *model);
  else
    co_await secure.remove(kLlmModel);

  const std::optional<QString> stored = nonEmpty(prefs.getString(kSelectedModel));
  if (stored) {
    // Whether the service took it is not shown: the local state already follows the user.
    [[maybe_unused]] const bool taken = co_await deps.saveSelection(profile.provider, *stored);
  }
  bumpLlmPrefs();
  co_return model;
}

QString _profileKey(const ProfileKeyInput& input) {
  if (input.editedKey) return *input.editedKey;
  if (input.entryId != QLatin1String("custom")) return input.entryId;
  static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
  static const QRegularExpression edges(QStringLiteral("^-+|-+$"));
  QString slug = input.displayName.toLower();
  slug.replace(runs, QStringLiteral("-"));
  slug.remove(edges);
  const QString base = slug.isEmpty() ? QStringLiteral("custom") : QStringLiteral("custom-") + slug;
  if (!input.existingKeys.contains(base)) return base;
  for (int n = 2;; ++n) {
    const QString candidate = base + QLatin1Char('-') + QString::number(n);
    if (!input.existingKeys.contains(candidate)) return candidate;
  }
}

QCoro::Task<void> saveLlmProfileAndActivate(LlmProfilesDeps deps, LlmProfileSave save) {
  ViRoZedi::LlmProfileUpdate update{.provider = save.key,
                                    .displayName = save.displayName,
                                    .inferenceUrl = save.inferenceUrl,
                                    .apiKey = save.apiKey,
                                    .modelsList = save.models,
                                    .selectedModel = save.model};
  const bool accepted = co_await deps.saveProfile(std::move(update));
  // A refused save must not look like a saved one: nothing here names a profile the
  // service does not hold.
  if (!accepted) throw std::runtime_error("The service did not save the profile. Check the details and try again.");

  SecureStore& secure = *deps.secure;
  co_await writeActiveProvider(secure, save.key, save.inferenceUrl, save.apiKey);
  if (!save.model.isEmpty()) co_await secure.write(kLlmModel, save.model);

  PreferencesStore& prefs = *deps.preferences;
  if (!save.model.isEmpty()) {
    prefs.setString(kSelectedModel, save.model);
    QStringList ordered{save.model};
    for (const QString& m : save.models)
      if (m != save.model) ordered.append(m);
    prefs.setString(kModelsList, jsonTextArray(ordered));
  }
  prefs.setString(kSelectedProvider, save.key);
  if (!save.model.isEmpty()) rememberModelForProvider(prefs, save.key, save.model);
  bumpLlmPrefs();
}

ProbeAnswer readProbeAnswer(const Json& answer) {
  ProbeAnswer out;
  if (!answer.is_object()) return out;
  if (const auto it = answer.find("success"); it != answer.end()) out.success = it->is_boolean() && it->get<bool>();
  if (const auto it = answer.find("message"); it != answer.end() && it->is_string())
    out.message = json::toQ(it->get<std::string>());
  if (const auto it = answer.find("models"); it != answer.end() && it->is_array()) {
    for (const Json& m : *it) {
      const QString text = m.is_string() ? json::toQ(m.get<std::string>())
                           : m.is_null() ? QString()
                                         : QString::fromUtf8(json::dump(m));
      if (!text.isEmpty()) out.models.append(text);
    }
  }
  return out;
}

}  // namespace hv
