#include "settings/personalization_api.h"

#include "api/api_exception.h"
#include "api/http.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"

namespace hv {

namespace {

bool onlyTrue(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_boolean() && it->get<bool>();
}

bool unlessFalse(const Json& json, const char* key) {
  const auto it = json.find(key);
  return !(it != json.end() && it->is_boolean() && !it->get<bool>());
}

/// A number key the records accept and do not keep.
void acceptNumber(const Json& json, std::string_view key) { (void)json::optNumber(json, key); }

void requireObject(const Json& json, const char* what) {
  if (!json.is_object())
    throw JsonFormatError(std::string(what) + " must be a JSON object, not " + json::typeName(json));
}

QUrl personalizationUri(const QString& path) { return QUrl(Env::baseUrl() + QStringLiteral("/api/v1/chat") + path); }

// Every argument is a plain pointer or a named value of the caller: temporaries made
// inside a co_await expression are not destroyed reliably by every compiler.
QCoro::Task<HttpResponse> personalizationCall(const char* operation, const char* method, QUrl url, QByteArray body) {
  const QString name = QString::fromLatin1(operation);
  const QByteArray verb(method);
  const HeaderMap headers = co_await ViRoZedi::_headers();
  HttpResponse response = co_await Http::send(ViRoZedi::http(), verb, url, headers, body);
  PersonalizationApi::_check(response, name);
  co_return response;
}

}  // namespace

UserProfileFact UserProfileFact::fromJson(const Json& json) {
  requireObject(json, "fact");
  acceptNumber(json, "createdAt");
  return {.factId = json::text(json, "factId"),
          .text = json::text(json, "text"),
          .sourceAgent = json::text(json, "sourceAgent")};
}

UserProfile UserProfile::fromJson(const Json& json) {
  requireObject(json, "profile");
  acceptNumber(json, "consentAt");
  UserProfile p;
  p.consentGiven = onlyTrue(json, "consentGiven");
  p.learningEnabled = onlyTrue(json, "learningEnabled");
  p.preferredName = json::text(json, "preferredName");
  p.occupation = json::text(json, "occupation");
  p.about = json::text(json, "about");
  p.responseStyle = json::text(json, "responseStyle");
  p.interests = json::text(json, "interests");
  p.compiledSummary = json::text(json, "compiledSummary");
  p.summaryCondensed = unlessFalse(json, "summaryCondensed");
  if (const auto it = json.find("facts"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) throw JsonFormatError(std::string("\"facts\" must be an array, not ") + json::typeName(*it));
    for (const Json& fact : *it) p.facts.append(UserProfileFact::fromJson(fact));
  }
  return p;
}

AgentInstructionEntry AgentInstructionEntry::fromJson(const Json& json) {
  requireObject(json, "agent instructions");
  return {.agentName = json::text(json, "agentName"),
          .displayName = json::text(json, "displayName"),
          .description = json::text(json, "description"),
          .instructions = json::text(json, "instructions"),
          .compiledInstructions = json::text(json, "compiledInstructions"),
          .condensed = unlessFalse(json, "condensed"),
          .enabled = unlessFalse(json, "enabled")};
}

AgentInstructionsList AgentInstructionsList::fromJson(const Json& json) {
  requireObject(json, "agent instructions list");
  AgentInstructionsList list;
  if (const auto it = json.find("agents"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) throw JsonFormatError(std::string("\"agents\" must be an array, not ") + json::typeName(*it));
    for (const Json& agent : *it) list.agents.append(AgentInstructionEntry::fromJson(agent));
  }
  Json global = Json::object();
  if (const auto it = json.find("global"); it != json.end() && !it->is_null()) {
    requireObject(*it, "\"global\"");
    global = *it;
  }
  global["agentName"] = AgentInstructionEntry::kGlobal;
  global["displayName"] = "All agents";
  global["description"] = "Applies to every agent you talk to, including the ones you create.";
  list.global = AgentInstructionEntry::fromJson(global);
  if (const std::optional<double> max = json::optNumber(json, "maxChars")) list.maxChars = int(*max);
  return list;
}

namespace PersonalizationApi {

void _check(const HttpResponse& response, const QString& operation) {
  if (response.status >= 200 && response.status <= 299) return;
  QString message = QStringLiteral("%1 failed (HTTP %2)").arg(operation).arg(response.status);
  if (const std::optional<Json> body = json::tryParse(response.body); body && body->is_object()) {
    if (const auto it = body->find("error"); it != body->end() && it->is_string() && !it->get<std::string>().empty())
      message = json::toQ(it->get<std::string>());
  }
  throw ApiException(message, response.status, QString::fromUtf8(response.body));
}

QCoro::Task<UserProfile> getProfile() {
  const QUrl url = personalizationUri(QStringLiteral("/profile"));
  const QByteArray none;
  const HttpResponse r = co_await personalizationCall("getProfile", "GET", url, none);
  co_return UserProfile::fromJson(json::parseObject(r.body));
}

QCoro::Task<UserProfile> updateProfile(Json fields) {
  const QUrl url = personalizationUri(QStringLiteral("/profile"));
  const QByteArray body = json::dump(fields);
  const HttpResponse r = co_await personalizationCall("updateProfile", "PUT", url, body);
  co_return UserProfile::fromJson(json::parseObject(r.body));
}

QCoro::Task<UserProfile> setConsent(bool consent, std::optional<bool> learningEnabled) {
  Json fields = {{"consent", consent}};
  if (learningEnabled) fields["learningEnabled"] = *learningEnabled;
  const QUrl url = personalizationUri(QStringLiteral("/profile/consent"));
  const QByteArray body = json::dump(fields);
  const HttpResponse r = co_await personalizationCall("setConsent", "PUT", url, body);
  co_return UserProfile::fromJson(json::parseObject(r.body));
}

QCoro::Task<void> deleteFact(QString factId) {
  const QUrl url = personalizationUri(QStringLiteral("/profile/facts/") + ViRoZedi::pathSegment(factId));
  const QByteArray none;
  const HttpResponse r = co_await personalizationCall("deleteFact", "DELETE", url, none);
  (void)r;
}

QCoro::Task<AgentInstructionsList> listAgentInstructions() {
  const QUrl url = personalizationUri(QStringLiteral("/agent-instructions"));
  const QByteArray none;
  const HttpResponse r = co_await personalizationCall("listAgentInstructions", "GET", url, none);
  co_return AgentInstructionsList::fromJson(json::parseObject(r.body));
}

QCoro::Task<AgentInstructionEntry> saveAgentInstructions(QString agentName, QString instructions, bool enabled) {
  const QString path = agentName == QLatin1String(AgentInstructionEntry::kGlobal)
                           ? QStringLiteral("/global-instructions")
                           : QStringLiteral("/agent-instructions/") + ViRoZedi::pathSegment(agentName);
  const QUrl url = personalizationUri(path);
  const QByteArray body = json::dump(Json{{"instructions", json::toStd(instructions)}, {"enabled", enabled}});
  const HttpResponse r = co_await personalizationCall("saveAgentInstructions", "PUT", url, body);
  co_return AgentInstructionEntry::fromJson(json::parseObject(r.body));
}

}  // namespace PersonalizationApi

}  // namespace hv
