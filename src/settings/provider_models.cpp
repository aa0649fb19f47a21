#include "settings/provider_models.h"

#include "api/reply_end.h"
#include "core/json.h"
#include "core/log.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "platform/tls_gate.h"
#include "settings/endpoint_risk_check.h"
#include "settings/llm_prefs_notifiers.h"
#include "settings/llm_provider_catalogue.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

namespace hv {

namespace {

constexpr int kModelsTimeoutMs = 10'000;
// A provider that bounces the list request about more than this is not answering it.
constexpr int kMaxRedirects = 5;
// A model list is a few kilobytes; a provider answering megabytes is not sending one.
constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
constexpr int kMaxUrlChars = 40;
constexpr int kUrlTailChars = 37;

const QString kModelsListKey = QStringLiteral("models_list");
const QString kSelectedModelKey = QStringLiteral("selected_model");

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
             b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

}  // namespace

QStringList staticModels(LlmProvider provider) {
  if (provider == LlmProvider::anthropic)
    return {QStringLiteral("claude-opus-4-8"), QStringLiteral("claude-sonnet-4-6"),
            QStringLiteral("claude-haiku-4-5-20251001")};
  return {};
}

LlmProvider llmProviderOf(const QString& profileKey) {
  const QString key = profileKey.toLower();
  if (key == QLatin1String("openai")) return LlmProvider::openAi;
  if (key == QLatin1String("anthropic")) return LlmProvider::anthropic;
  if (key == QLatin1String("ollama")) return LlmProvider::ollama;
  if (key == QLatin1String("custom")) return LlmProvider::custom;
  return LlmProvider::openAi;
}

QString providerLabelOf(const QString& profileKey) {
  switch (llmProviderOf(profileKey)) {
    case LlmProvider::anthropic:
      return QStringLiteral("Anthropic");
    case LlmProvider::ollama:
      return QStringLiteral("Ollama (local)");
    case LlmProvider::custom:
      return QStringLiteral("Custom / vLLM");
    case LlmProvider::openAi:
      break;
  }
  // Every other profile is named after its own provider: an OpenRouter or Groq profile
  // is not OpenAI, and a "custom-…" endpoint is a custom one.
  if (profileKey.toLower() == QLatin1String("openai")) return QStringLiteral("OpenAI");
  return _defFor(profileKey.toLower()).name;
}

QString modelsSubtitle(const QString& profileKey, const QString& inferenceUrl) {
  if (inferenceUrl.isEmpty()) return QStringLiteral("Configure LLM Provider settings first.");
  const QString shown =
      inferenceUrl.size() > kMaxUrlChars ? QStringLiteral("\u2026") + inferenceUrl.right(kUrlTailChars) : inferenceUrl;
  return QStringLiteral("From ") + providerLabelOf(profileKey) + QStringLiteral(" \u00b7 ") + shown;
}

QString providerModelsUrl(const QString& inferenceUrl) {
  QString base = inferenceUrl;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QStringLiteral("/models");
}

bool fetchExposesKey(const QString& inferenceUrl, const QString& apiKey) {
  return !apiKey.isEmpty() &&
         EndpointRiskCheck::assess(providerModelsUrl(inferenceUrl)) == EndpointRisk::publicInternet;
}

QStringList parseProviderModels(const QByteArray& body) {
  const std::optional<Json> answer = json::tryParse(body);
  QStringList names;
  if (answer && answer->is_object()) {
    const auto data = answer->find("data");
    if (data != answer->end() && data->is_array()) {
      for (const Json& entry : *data) {
        if (!entry.is_object()) continue;
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string()) continue;
        const QString name = json::toQ(id->get<std::string>());
        if (!name.isEmpty()) names.append(name);
      }
    }
  }
  if (names.isEmpty()) throw ProviderModelsError("No models returned");
  return names;
}

QCoro::Task<QStringList> fetchProviderModels(QNetworkAccessManager& nam, QString inferenceUrl, QString apiKey) {
  const QUrl origin(providerModelsUrl(inferenceUrl));
  QUrl url = origin;
  for (int hop = 0;; ++hop) {
    co_await TlsGate::before(url);
    QNetworkRequest request(url);
    // Redirects are followed here, not by the network stack, so that the key stays with
    // the origin it was typed for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kModelsTimeoutMs);
    if (!apiKey.isEmpty() && sameOrigin(url, origin))
      request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    QPointer<QNetworkReply> reply = nam.get(request);
    const auto dropReply = qScopeGuard([&reply] { delete reply.data(); });
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(),
                     [r = reply.data()](qint64 got, qint64) {
                       if (got > kMaxAnswerBytes) r->abort();
                     });
    if (!co_await Http::replyEnd(reply.data())) throw ProviderModelsError("request cancelled");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw ProviderModelsError(reply->errorString().toStdString());
    const int code = status.toInt();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (code >= 300 && code < 400 && target.isValid() && hop < kMaxRedirects) {
      url = url.resolved(target.toUrl());
      if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        throw ProviderModelsError("HTTP " + std::to_string(code) + ": redirected away from the web");
      continue;
    }
    if (code != 200) {
      const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
      throw ProviderModelsError(QStringLiteral("HTTP %1: %2").arg(code).arg(reason).toStdString());
    }
    co_return parseProviderModels(reply->readAll());
  }
}

QCoro::Task<LocalModels> readLocalModels(PreferencesStore& preferences, SecureStore& secure) {
  LocalModels local;
  const std::optional<QString> stored = preferences.getString(kModelsListKey);
  if (stored && !stored->isEmpty()) {
    const std::optional<Json> list = json::tryParse(stored->toUtf8());
    if (list && list->is_array()) {
      for (const Json& element : *list) {
        const QString name = element.is_string() ? json::toQ(element.get<std::string>())
                             : element.is_null() ? QString()
                                                 : QString::fromUtf8(json::dump(element));
        if (!name.isEmpty()) local.models.append(name);
      }
    } else {
      hvLog("ModelsSection") << "models_list is not a JSON array; starting with an empty list";
    }
  }
  local.defaultModel = preferences.getString(kSelectedModelKey);
  if (local.defaultModel && local.defaultModel->isEmpty()) local.defaultModel.reset();
  if (!local.defaultModel && !local.models.isEmpty()) local.defaultModel = local.models.first();
  const QString providerKey = QStringLiteral("llm_provider");
  const QString urlKey = QStringLiteral("llm_inference_url");
  const QString apiKeyKey = QStringLiteral("llm_api_key");
  const std::optional<QString> profileKey = co_await secure.read(providerKey);
  const std::optional<QString> url = co_await secure.read(urlKey);
  const std::optional<QString> apiKey = co_await secure.read(apiKeyKey);
  local.profileKey = profileKey.value_or(QString());
  local.inferenceUrl = url.value_or(QString());
  local.apiKey = apiKey.value_or(QString());
  local.provider = llmProviderOf(local.profileKey);
  co_return local;
}

std::optional<QString> defaultAfterRefresh(const QStringList& models, const std::optional<QString>& current) {
  if (current && models.contains(*current)) return current;
  if (models.isEmpty()) return std::nullopt;
  return models.first();
}

void persistModels(PreferencesStore& preferences, const QStringList& models,
                   const std::optional<QString>& defaultModel) {
  Json array = Json::array();
  for (const QString& m : models) array.push_back(json::toStd(m));
  preferences.setString(kModelsListKey, QString::fromUtf8(json::dump(array)));
  if (defaultModel) preferences.setString(kSelectedModelKey, *defaultModel);
  bumpLlmPrefs();
}

}  // namespace hv
