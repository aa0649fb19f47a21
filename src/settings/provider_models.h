#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace hv {

class PreferencesStore;
class SecureStore;

/// The kinds of provider the Models section tells apart.
enum class LlmProvider { openAi, anthropic, ollama, custom };

/// The models a provider offers without asking it (Anthropic's fixed list); empty for
/// every other provider.
[[nodiscard]] QStringList staticModels(LlmProvider provider);

/// The value whose name, lower-cased, equals the profile key lower-cased; `openAi` for
/// any other key (a catalogue id such as "openrouter", or "custom-" + a slug).
[[nodiscard]] LlmProvider llmProviderOf(const QString& profileKey);

/// The provider's name as the Models section shows it: "Anthropic", "Ollama (local)",
/// else the name of the profile's own catalogue entry ("OpenRouter", "Custom / vLLM").
[[nodiscard]] QString providerLabelOf(const QString& profileKey);

/// "From <label> · <url>", a URL over 40 characters cut to "…" and its last 37; without
/// a URL, "Configure LLM Provider settings first.".
[[nodiscard]] QString modelsSubtitle(const QString& profileKey, const QString& inferenceUrl);

/// The provider's model list: the inference URL without its trailing slashes, then "/models".
[[nodiscard]] QString providerModelsUrl(const QString& inferenceUrl);

/// Fetching the list would send `apiKey` as readable text over the public internet (a
/// plain http:// address that is neither this machine nor a private network).
[[nodiscard]] bool fetchExposesKey(const QString& inferenceUrl, const QString& apiKey);

/// A models fetch that failed; what() is the text shown to the user.
class ProviderModelsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The model ids of a "/models" answer body: "data" must be a non-empty list of
/// objects; each "id" text names a model (absent or empty ids are dropped). Throws
/// ProviderModelsError("No models returned") when no name is left.
[[nodiscard]] QStringList parseProviderModels(const QByteArray& body);

/// GET `inferenceUrl` + "/models" straight from the provider, at most 10 s. A non-empty
/// key goes as "Authorization: Bearer <key>", and only to the URL's own origin: a
/// redirect elsewhere is followed without it. A status other than 200 fails with
/// "HTTP <status>: <reason>".
QCoro::Task<QStringList> fetchProviderModels(QNetworkAccessManager& nam, QString inferenceUrl, QString apiKey);

/// This machine's copy of the active profile, as the Models section starts from it.
struct LocalModels {
  QStringList models;
  std::optional<QString> defaultModel;
  QString profileKey;
  QString inferenceUrl;
  QString apiKey;
  LlmProvider provider = LlmProvider::openAi;
};

/// Reads "models_list" (anything but a JSON array of texts gives an empty list; empty
/// names are dropped) and "selected_model" (else the list's first model), and the secure
/// store's "llm_provider", "llm_inference_url" and "llm_api_key".
QCoro::Task<LocalModels> readLocalModels(PreferencesStore& preferences, SecureStore& secure);

/// The default after a refresh: the old one when the new list has it, else its first.
[[nodiscard]] std::optional<QString> defaultAfterRefresh(const QStringList& models,
                                                         const std::optional<QString>& current);

/// Stores the list under "models_list" and the default (when there is one) under
/// "selected_model", then tells the composers. Nothing else is written.
void persistModels(PreferencesStore& preferences, const QStringList& models,
                   const std::optional<QString>& defaultModel);

}  // namespace hv
