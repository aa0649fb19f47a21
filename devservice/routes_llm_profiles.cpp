// LLM provider profiles, the server-side chat preference, voice transcription and
// git credentials, answered from memory. Keys are kept only to mask them in the list;
// they are never printed.

#include "dev_service.h"

#include <map>
#include <string>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

struct Profile {
  Json fields;  // everything but the key
  std::string apiKey;
};

struct Store {
  std::map<std::string, Profile> profiles;  // by provider
  bool uiCanvasEnabled = true;
};

Store& store() {
  static Store s;
  return s;
}

std::string masked(const std::string& key) {
  if (key.empty()) return {};
  return key.size() <= 4 ? std::string("****") : "****" + key.substr(key.size() - 4);
}

Json listedProfile(const std::string& provider, const Profile& p) {
  Json out = {{"provider", provider}};
  for (const auto& [k, v] : p.fields.items()) out[k] = v;
  out["maskedApiKey"] = masked(p.apiKey);
  return out;
}

void activate(const std::string& provider) {
  for (auto& [name, p] : store().profiles) p.fields["active"] = (name == provider);
}

std::optional<Json> bodyObject(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

void install(DevContext& ctx) {
  ctx.server.route("GET", "/api/v1/llm-profiles", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Json list = Json::array();
    for (const auto& [provider, p] : store().profiles) list.push_back(listedProfile(provider, p));
    return FakeResponse::json(200, list);
  });
  ctx.server.route("PUT", "/api/v1/llm-profiles/{provider}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = bodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "JSON object required"}});
    const std::string provider = r.params.value("provider").toStdString();
    Profile& p = store().profiles[provider];
    for (const char* key : {"displayName", "inferenceUrl", "modelsList", "selectedModel"})
      if (body->contains(key)) p.fields[key] = (*body)[key];
    if (const auto it = body->find("apiKey"); it != body->end() && it->is_string()) p.apiKey = it->get<std::string>();
    activate(provider);
    return FakeResponse::json(200, listedProfile(provider, p));
  });
  ctx.server.route("PUT", "/api/v1/llm-profiles/{provider}/selection", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::string provider = r.params.value("provider").toStdString();
    auto it = store().profiles.find(provider);
    if (it == store().profiles.end()) return FakeResponse::json(404, Json{{"error", "No such profile"}});
    const auto body = bodyObject(r);
    if (body && body->contains("selectedModel")) it->second.fields["selectedModel"] = (*body)["selectedModel"];
    activate(provider);
    return FakeResponse::json(200, listedProfile(provider, it->second));
  });
  ctx.server.route("DELETE", "/api/v1/llm-profiles/{provider}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    return FakeResponse::empty(store().profiles.erase(r.params.value("provider").toStdString()) ? 204 : 404);
  });

  ctx.server.route("PATCH", "/api/v1/chat/preferences", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = bodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "JSON object required"}});
    if (const auto it = body->find("uiCanvasEnabled"); it != body->end() && it->is_boolean())
      store().uiCanvasEnabled = it->get<bool>();
    return FakeResponse::json(200, Json{{"uiCanvasEnabled", store().uiCanvasEnabled}});
  });

  // There is no speech-to-text here: the client falls back to on-device recognition.
  ctx.server.route("POST", "/api/v1/chat/transcribe", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (!r.header("Content-Type").startsWith("multipart/form-data") || !r.body.contains("name=\"audio\""))
      return FakeResponse::json(400, Json{{"error", "audio part required"}});
    return FakeResponse::json(
        200, Json{{"transcribed", false}, {"reason", "the development service has no speech-to-text"}});
  });

  // Only the made-up host "git.localhost" has a credential, so nothing real is ever
  // handed a fake password.
  ctx.server.route("POST", "/api/v1/integration/git-credential", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = bodyObject(r);
    if (!body || body->value("host", std::string()) != "git.localhost")
      return FakeResponse::json(404, Json{{"error", "no credential"}});
    return FakeResponse::json(200, Json{{"username", "dev-user"}, {"password", "dev-git-token"}});
  });
}

const bool registered = registerModule("llm_profiles", install);

}  // namespace
}  // namespace hv::dev
