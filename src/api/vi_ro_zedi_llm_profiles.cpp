#include "api/vi_ro_zedi_llm_profiles.h"

#include "api/reply_end.h"
#include "core/log.h"
#include "models/wire_values.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace hv::ViRoZedi {

namespace {
QUrl profileUri(const QString& provider, const QString& rest = {}) {
  return apiUri(QStringLiteral("/llm-profiles/") + pathSegment(provider) + rest);
}

// The failure text never carries the request body, so no key can reach the log.
void logFailure(const char* operation, const std::exception& e) {
  hvLog("ViRoZedi") << operation << " error: " << e.what();
}
}  // namespace

QCoro::Task<std::optional<QList<Json>>> tryFetchLlmProfiles() {
  try {
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", apiUri(QStringLiteral("/llm-profiles")), headers);
    if (response.status != 200) {
      hvLog("ViRoZedi") << "fetchLlmProfiles status: " << response.status;
      co_return std::nullopt;
    }
    Json reply = json::parse(response.body);
    if (!reply.is_array()) throw JsonFormatError("profiles: expected a list");
    QList<Json> profiles;
    for (auto& element : reply) {
      json::requireObject(element, "profile");
      profiles.push_back(std::move(element));
    }
    co_return profiles;
  } catch (const std::exception& e) {
    logFailure("fetchLlmProfiles", e);
    co_return std::nullopt;
  }
}

QCoro::Task<QList<Json>> fetchLlmProfiles() {
  std::optional<QList<Json>> profiles = co_await tryFetchLlmProfiles();
  co_return profiles.value_or(QList<Json>{});
}

namespace {
// The provider test may wait on a slow endpoint behind the service; its own client gives
// up after 20 s without a byte, where the shared one waits for ever.
constexpr int kProviderTestStallMs = 20'000;

QNetworkAccessManager& providerTestClient() {
  static QPointer<QNetworkAccessManager> nam;
  if (!nam) {
    nam = new QNetworkAccessManager;
    nam->setAutoDeleteReplies(false);
    nam->setTransferTimeout(kProviderTestStallMs);
    qAddPostRoutine([] { Http::deleteClientAtExit(nam.data()); });
  }
  return *nam;
}
}  // namespace

QCoro::Task<Json> testLlmProvider(Json body) {
  HeaderMap headers;
  try {
    headers = co_await _headers();
  } catch (const std::exception&) {
    // Never sent without the sign-in token: the body may carry an API key.
    throw std::runtime_error("Sign in first");
  }
  const HttpResponse response = co_await Http::send(
      providerTestClient(), "POST", apiUri(QStringLiteral("/admin/llm-test")), headers, json::dump(body));
  Json reply = json::parse(response.body);
  if (!reply.is_object()) throw JsonFormatError("provider test: expected an object");
  co_return reply;
}

QCoro::Task<bool> saveLlmProfile(LlmProfileUpdate profile) {
  try {
    const QUrl url = profileUri(profile.provider);
    Json body = Json::object();
    body["displayName"] = json::toStd(profile.displayName);
    body["inferenceUrl"] = json::toStd(profile.inferenceUrl);
    if (!profile.apiKey.isEmpty()) body["apiKey"] = json::toStd(profile.apiKey);
    body["modelsList"] = wire::textArray(profile.modelsList);
    if (!profile.selectedModel.isEmpty()) body["selectedModel"] = json::toStd(profile.selectedModel);
    body["active"] = true;
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "PUT", url, headers, json::dump(body));
    co_return response.status == 200;
  } catch (const std::exception& e) {
    logFailure("saveLlmProfile", e);
    co_return false;
  }
}

QCoro::Task<bool> saveLlmSelection(QString provider, QString selectedModel) {
  try {
    const QUrl url = profileUri(provider, QStringLiteral("/selection"));
    const Json body = {{"selectedModel", json::toStd(selectedModel)}, {"active", true}};
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "PUT", url, headers, json::dump(body));
    co_return response.status == 200;
  } catch (const std::exception& e) {
    logFailure("saveLlmSelection", e);
    co_return false;
  }
}

QCoro::Task<bool> deleteLlmProfile(QString provider) {
  try {
    const QUrl url = profileUri(provider);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "DELETE", url, headers);
    co_return response.status == 204;
  } catch (const std::exception& e) {
    logFailure("deleteLlmProfile", e);
    co_return false;
  }
}

}  // namespace hv::ViRoZedi
