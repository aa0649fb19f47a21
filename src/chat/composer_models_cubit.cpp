#include "chat/composer_models_cubit.h"

#include "api/vi_ro_zedi_llm_profiles.h"
#include "chat/ui/chat_input_field.h"
#include "core/log.h"
#include "models/wire_values.h"
#include "platform/preferences.h"
#include "settings/llm_profile_entry.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kComposerModelsCubitTag = "ChatInput";
const QString kModelsList = QStringLiteral("models_list");
const QString kSelectedModel = QStringLiteral("selected_model");
const QString kSelectedProvider = QStringLiteral("selected_provider");
const QString kProfilesCache = QStringLiteral("profiles_cache");

std::optional<QString> nonEmpty(std::optional<QString> value) {
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

// Array items as text: strings as they are, other scalars in their JSON spelling.
QStringList itemTexts(const Json& array) {
  QStringList out;
  for (const Json& item : array) {
    if (item.is_string())
      out << json::toQ(item.get<std::string>());
    else if (item.is_number() || item.is_boolean())
      out << QString::fromUtf8(json::dump(item));
  }
  return out;
}

// Decoding failures as std::invalid_argument, so callers tell them from a wrong shape.
Json decodeText(const QString& text) {
  try {
    return json::parse(text.toUtf8());
  } catch (const JsonFormatError& e) {
    throw std::invalid_argument(e.what());
  }
}

QString textOr(const Json& object, const char* key, const QString& fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? json::toQ(it->get<std::string>()) : fallback;
}

const ProviderSummary* findProvider(const QList<ProviderSummary>& providers, const QString& id) {
  for (const ProviderSummary& summary : providers) {
    if (summary.provider == id) return &summary;
  }
  return nullptr;
}

}  // namespace

ComposerModelsCubit::ComposerModelsCubit(Collaborators collaborators, QObject* parent)
    : Cubit<ComposerModelsState>(ComposerModelsState{}, parent), c_(std::move(collaborators)) {
  if (c_.preferences == nullptr) c_.preferences = &PreferencesStore::instance();
  if (!c_.fetchProfiles) c_.fetchProfiles = [] { return ViRoZedi::fetchLlmProfiles(); };
  if (!c_.saveSelection) {
    c_.saveSelection = [](const QString& provider, const QString& model) {
      // The result only matters to the log line the client writes itself.
      [](QString p, QString m) -> QCoro::Task<void> {
        auto save = ViRoZedi::saveLlmSelection(std::move(p), std::move(m));
        co_await std::move(save);
      }(provider, model);
    };
  }
}

QList<ProviderSummary> ComposerModelsCubit::decodeProfilesCache(const QString& text) {
  const Json decoded = decodeText(text);
  if (!decoded.is_array()) throw JsonFormatError("profiles cache: expected a list");
  QList<ProviderSummary> providers;
  for (const Json& item : decoded) {
    if (!item.is_object()) continue;  // an empty summary, dropped below
    ProviderSummary summary;
    summary.provider = textOr(item, "provider", QString());
    summary.displayName = textOr(item, "displayName", summary.provider);
    if (const auto it = item.find("modelsList"); it != item.end() && it->is_array()) summary.models = itemTexts(*it);
    if (!summary.provider.isEmpty()) providers.append(summary);
  }
  return providers;
}

QStringList ComposerModelsCubit::readModelsList() const {
  const std::optional<QString> stored = c_.preferences->getString(kModelsList);
  if (!stored) return {};
  Json decoded;
  try {
    decoded = decodeText(*stored);
  } catch (const std::invalid_argument& e) {
    hvLog(kComposerModelsCubitTag) << "Error parsing models JSON: " << e.what();
    c_.preferences->remove(kModelsList);
    return {};
  }
  if (!decoded.is_array()) {
    c_.preferences->remove(kModelsList);
    return {};
  }
  QStringList models = itemTexts(decoded);
  models.removeAll(QString());
  return models;
}

QList<ProviderSummary> ComposerModelsCubit::readProviders(const QString& cached) const {
  if (cached.isEmpty()) return {};
  try {
    return decodeProfilesCache(cached);
  } catch (const JsonFormatError&) {
    c_.preferences->remove(kProfilesCache);
  } catch (const std::invalid_argument& e) {
    hvLog(kComposerModelsCubitTag) << "Error parsing profiles cache JSON: " << e.what();
    c_.preferences->remove(kProfilesCache);
  }
  return {};
}

// Coroutines here keep their results outside try blocks and never return from inside
// one: GCC 12 destroys such locals twice otherwise.
QCoro::Task<std::optional<QString>> ComposerModelsCubit::load() {
  QPointer<ComposerModelsCubit> self(this);
  Selection selection;
  std::exception_ptr failure;
  try {
    selection = readSelection();
  } catch (...) {
    failure = std::current_exception();
  }

  // 2. The service's profiles replace the cache; a provider gone there falls back.
  QList<Json> fetched;
  if (!failure) {
    try {
      auto fetch = c_.fetchProfiles();
      fetched = co_await std::move(fetch);
    } catch (const std::exception& e) {
      hvLog(kComposerModelsCubitTag) << "Error fetching remote profiles in chat input: " << e.what();
    }
  }
  if (!self) co_return std::nullopt;

  std::optional<QString> effectiveModel;
  if (!failure) {
    try {
      if (!fetched.isEmpty()) applyFetched(fetched, selection);
    } catch (const std::exception& e) {
      hvLog(kComposerModelsCubitTag) << "Error fetching remote profiles in chat input: " << e.what();
    }
    try {
      effectiveModel = settle(selection);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    ComposerModelsState failed = state();
    failed.models.clear();
    failed.loading = false;
    if (ChatInputField::globalModelNotifier().value())
      failed.selectedModel = ChatInputField::globalModelNotifier().value();
    publish(failed);
    std::rethrow_exception(failure);
  }
  co_return effectiveModel;
}

ComposerModelsCubit::Selection ComposerModelsCubit::readSelection() const {
  // 1. What is stored.
  const PreferencesStore& prefs = *c_.preferences;
  Selection s;
  s.models = readModelsList();
  s.model = nonEmpty(prefs.getString(kSelectedModel));
  s.provider = nonEmpty(prefs.getString(kSelectedProvider));
  s.cache = prefs.getString(kProfilesCache).value_or(QString());
  return s;
}

void ComposerModelsCubit::applyFetched(const QList<Json>& fetched, Selection& s) {
  PreferencesStore& prefs = *c_.preferences;
  QList<LlmProfileEntry> entries;
  for (const Json& profile : fetched) entries.append(LlmProfileEntry::fromJson(profile));
  Json cache = Json::array();
  for (const LlmProfileEntry& entry : entries) {
    cache.push_back({{"provider", json::toStd(entry.provider)},
                     {"displayName", json::toStd(entry.displayName)},
                     {"modelsList", wire::textArray(entry.modelsList)}});
  }
  s.cache = QString::fromUtf8(json::dump(cache));
  prefs.setString(kProfilesCache, s.cache);

  const bool known = std::any_of(entries.cbegin(), entries.cend(), [&](const LlmProfileEntry& entry) {
    return s.provider && entry.provider == *s.provider;
  });
  if (!s.provider || known) return;
  const LlmProfileEntry& first = entries.first();
  hvLog(kComposerModelsCubitTag) << "selected provider \"" << *s.provider
                                 << "\" is gone server-side — falling back to \"" << first.provider << "\"";
  s.provider = first.provider;
  prefs.setString(kSelectedProvider, first.provider);
  if (!first.modelsList.isEmpty()) {
    s.models = first.modelsList;
    s.model = first.modelsList.first();
    prefs.setString(kModelsList, QString::fromUtf8(json::dump(wire::textArray(s.models))));
    prefs.setString(kSelectedModel, *s.model);
  }
}

std::optional<QString> ComposerModelsCubit::settle(Selection& s) {
  PreferencesStore& prefs = *c_.preferences;
  // 3. The cached profiles as pickable providers.
  const QList<ProviderSummary> providers = readProviders(s.cache);

  // 4. Models of the selected (or first) provider when none are stored.
  if (!providers.isEmpty() && s.models.isEmpty()) {
    const QString provider = s.provider.value_or(providers.first().provider);
    const ProviderSummary* summary = findProvider(providers, provider);
    s.models = (summary != nullptr ? summary : &providers.first())->models;
    prefs.setString(kModelsList, QString::fromUtf8(json::dump(wire::textArray(s.models))));
    if (!s.model && !s.models.isEmpty()) {
      s.model = s.models.first();
      prefs.setString(kSelectedModel, *s.model);
    }
    if (!s.provider) {
      prefs.setString(kSelectedProvider, provider);
      s.provider = provider;
    }
  }

  // 5. The effective selection, stored where nothing was.
  std::optional<QString> effectiveModel = s.model;
  if (!effectiveModel && !s.models.isEmpty()) effectiveModel = s.models.first();
  std::optional<QString> effectiveProvider = s.provider;
  if (!effectiveProvider && !providers.isEmpty()) effectiveProvider = providers.first().provider;
  if (!s.model && effectiveModel) prefs.setString(kSelectedModel, *effectiveModel);
  if (!s.provider && effectiveProvider) prefs.setString(kSelectedProvider, *effectiveProvider);

  // 6. Publish.
  publish({.models = s.models,
           .providers = providers,
           .selectedModel = effectiveModel,
           .selectedProvider = effectiveProvider,
           .loading = false});
  return effectiveModel;
}

void ComposerModelsCubit::switchProvider(const QString& provider, const QStringList& models) {
  PreferencesStore& prefs = *c_.preferences;
  prefs.setString(kSelectedProvider, provider);
  ComposerModelsState next = state();
  if (!models.isEmpty()) {
    prefs.setString(kModelsList, QString::fromUtf8(json::dump(wire::textArray(models))));
    const QString remembered = readModelByProvider(prefs).value(provider);
    QString model = models.first();
    if (!remembered.isEmpty() && models.contains(remembered))
      model = remembered;
    else if (next.selectedModel && models.contains(*next.selectedModel))
      model = *next.selectedModel;
    prefs.setString(kSelectedModel, model);
    rememberModelForProvider(prefs, provider, model);
    next.selectedModel = model;
    next.models = models;
    c_.saveSelection(provider, model);
  }
  next.selectedProvider = provider;
  publish(next);
}

void ComposerModelsCubit::switchModel(const QString& model) {
  PreferencesStore& prefs = *c_.preferences;
  prefs.setString(kSelectedModel, model);
  ComposerModelsState next = state();
  const std::optional<QString> provider = nonEmpty(next.selectedProvider);
  if (provider) rememberModelForProvider(prefs, *provider, model);
  next.selectedModel = model;
  publish(next);
  if (provider) c_.saveSelection(*provider, model);
}

}  // namespace hv
