// LLM provider profiles, the server-side chat preference, voice transcription and
// git credentials, answered from memory. Keys are kept only to mask them in the list;
// they are never printed.
//
// Three profiles are there from the start, so that the composer's pickers and the
// providers page have something to offer (HV_DEV_NO_PROFILES=1 starts without any, as a
// new user would). The first one's models transcribe speech, the second one's do not, so
// both ways of dictation can be tried: the service transcribes with the same on-device
// recogniser the app uses. The third is a catalogue provider with a stored key.
//
// The provider test ("/api/v1/admin/llm-test") reaches no provider: it answers from the
// URL. HV_DEV_LLM_FAIL names the profile calls that fail (a comma list of "list", "save",
// "selection", "delete", "test"), and a test of a URL whose host begins with "fail" fails.

#include "chat/audio_feed.h"
#include "chat/pocketsphinx_recognizer.h"
#include "chat/wav_file.h"
#include "dev_service.h"
#include "services/lan_share/multipart_reader.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

struct Profile {
  Json fields;  // everything but the key
  std::string apiKey;
};

struct LlmProfilesStore {
  std::map<std::string, Profile> profiles;  // by provider
  std::set<std::string> transcribing;       // providers whose models take speech
  bool uiCanvasEnabled = true;
};

LlmProfilesStore& llmProfilesStore() {
  static LlmProfilesStore s;
  return s;
}

void llmProfilesSeed(const QString& baseUrl) {
  if (qEnvironmentVariableIntValue("HV_DEV_NO_PROFILES") == 1) return;
  Profile cloud;
  cloud.fields = {{"displayName", "Halvenor Cloud"},
                  {"inferenceUrl", "https://inference.example/v1"},
                  {"modelsList", Json::array({"hv-swift", "hv-reasoner", "hv-vision"})},
                  {"selectedModel", "hv-swift"},
                  {"active", true}};
  cloud.apiKey = "dev-key-cloud";
  Json many = Json::array();
  for (const char* size : {"1b", "3b", "7b", "8b", "13b", "14b", "22b", "32b", "34b", "70b", "72b", "110b"})
    many.push_back(std::string("mix-") + size);
  Profile local;
  local.fields = {{"displayName", "Local Mix"},
                  {"inferenceUrl", baseUrl.toStdString() + "/local-llm/v1"},  // served by the personalization module
                  {"modelsList", many},
                  {"active", false}};
  Profile openai;
  openai.fields = {{"displayName", "OpenAI"},
                   {"inferenceUrl", "https://api.openai.com/v1"},
                   {"modelsList", Json::array({"gpt-4o", "gpt-4o-mini", "o3-mini"})},
                   {"active", false}};
  openai.apiKey = "sk-dev-openai-0000";
  llmProfilesStore().profiles["cloud-hv"] = cloud;
  llmProfilesStore().profiles["local-mix"] = local;
  llmProfilesStore().profiles["openai"] = openai;
  llmProfilesStore().transcribing.insert("cloud-hv");
}

std::optional<std::string> activeProvider() {
  for (const auto& [name, p] : llmProfilesStore().profiles)
    if (p.fields.value("active", false)) return name;
  return std::nullopt;
}

// The bytes of the form part named "audio", if any.
std::optional<QByteArray> audioPart(const FakeRequest& r) {
  const auto boundary = lan::MultipartReader::boundaryOf(r.header("Content-Type"));
  if (!boundary) return std::nullopt;
  lan::MultipartReader reader(*boundary);
  QByteArray audio;
  bool inAudio = false, found = false;
  reader.onPartBegin = [&](const lan::MultipartReader::Headers& headers) {
    inAudio = false;
    for (const auto& [name, value] : headers)
      if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0 && value.contains("name=\"audio\""))
        inAudio = found = true;
    return inAudio;
  };
  reader.onPartData = [&](QByteArrayView bytes) {
    audio.append(bytes);
    return true;
  };
  reader.onPartEnd = [] { return true; };
  if (!reader.feed(r.body) || !found) return std::nullopt;
  return audio;
}

// Hears a WAV recording with the on-device recogniser and answers with what it heard.
void transcribe(const QByteArray& wav, std::shared_ptr<test::DeferredReply> reply) {
  auto file = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("hv_dev_voice_XXXXXX.wav")));
  if (!file->open() || file->write(wav) != wav.size()) {
    reply->send(FakeResponse::json(500, Json{{"error", "cannot store the recording"}}));
    return;
  }
  file->close();
  const QString path = file->fileName();
  auto* recognizer =
      new PocketSphinxRecognizer({.modelDir = {}, .makeFeed = [path] { return std::make_unique<WavFileFeed>(path); }});
  auto words = std::make_shared<QStringList>();
  QObject::connect(recognizer, &PocketSphinxRecognizer::listeningEnded, recognizer, [=] {
    const QString text = words->join(QLatin1Char(' '));
    if (text.isEmpty())
      reply->send(FakeResponse::json(200, Json{{"transcribed", false}, {"reason", "no speech was heard"}}));
    else
      reply->send(FakeResponse::json(200, Json{{"transcribed", true}, {"text", text.toStdString()}}));
    (void)file;  // removed with the last copy of this handler
    recognizer->deleteLater();
  });
  [](PocketSphinxRecognizer* recognizer, std::shared_ptr<QStringList> words,
     std::shared_ptr<test::DeferredReply> reply) -> QCoro::Task<void> {
    try {
      auto listen = recognizer->listen([words](const SpeechResult& result) {
        if (result.final) words->append(result.words);
      });
      co_await std::move(listen);
    } catch (const std::exception& e) {
      reply->send(FakeResponse::json(200, Json{{"transcribed", false}, {"reason", e.what()}}));
      recognizer->deleteLater();
    }
  }(recognizer, words, reply);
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
  for (auto& [name, p] : llmProfilesStore().profiles) p.fields["active"] = (name == provider);
}

// Whether HV_DEV_LLM_FAIL names `call`.
bool llmCallFails(const char* call) {
  const QStringList calls = qEnvironmentVariable("HV_DEV_LLM_FAIL").split(QLatin1Char(','), Qt::SkipEmptyParts);
  return calls.contains(QLatin1String(call));
}

FakeResponse llmCallFailure() {
  return FakeResponse::json(503, Json{{"error", "LLM profiles are failing on purpose (HV_DEV_LLM_FAIL)"}});
}

// The provider test, answered from the URL alone: the models a known endpoint lists, a
// failure for hosts beginning with "fail", a missing key for a remote endpoint.
FakeResponse llmTestAnswer(const Json& body) {
  const QString url = json::toQ(body.value("inferenceUrl", std::string()));
  const QUrl parsed(url);
  if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty())
    return FakeResponse::json(200, Json{{"success", false}, {"message", "Inference URL is required"}});
  if (parsed.host().startsWith(QLatin1String("fail")))
    return FakeResponse::json(
        200, Json{{"success", false}, {"message", "Connection refused by " + parsed.host().toStdString()}});
  const std::string provider = body.value("provider", std::string());
  const auto stored = llmProfilesStore().profiles.find(provider);
  const bool hasKey =
      body.contains("apiKey") || (stored != llmProfilesStore().profiles.end() && !stored->second.apiKey.empty());
  const bool local = parsed.host() == QLatin1String("127.0.0.1") || parsed.host() == QLatin1String("localhost");
  if (!hasKey && !local) return FakeResponse::json(200, Json{{"success", false}, {"message", "401: no API key"}});
  Json models = Json::array();
  // Groq's URL holds "openai" in its path: its host decides first.
  if (parsed.host().contains(QLatin1String("groq")))
    models = Json::array({"llama-3.3-70b-versatile", "llama-3.1-8b-instant", "gemma2-9b-it"});
  else if (parsed.host().contains(QLatin1String("openai")))
    models = Json::array({"gpt-4o", "gpt-4o-mini", "o3-mini", "o4-mini", "gpt-4.1"});
  else if (local)
    models = Json::array({"llama3.2", "qwen2.5", "phi4-mini"});
  else
    models = Json::array({"dev-small", "dev-large"});
  const std::string model = body.value("modelName", std::string());
  const std::string message = model.empty() ? "Connected" : "Connected: " + model + " answered";
  return FakeResponse::json(200, Json{{"success", true}, {"message", message}, {"models", models}});
}

std::optional<Json> llmProfilesBodyObject(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

void installLlmProfilesModule(DevContext& ctx) {
  llmProfilesSeed(ctx.baseUrl);
  ctx.server.route("GET", "/api/v1/llm-profiles", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (llmCallFails("list")) return llmCallFailure();
    Json list = Json::array();
    for (const auto& [provider, p] : llmProfilesStore().profiles) list.push_back(listedProfile(provider, p));
    return FakeResponse::json(200, list);
  });
  ctx.server.route("PUT", "/api/v1/llm-profiles/{provider}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (llmCallFails("save")) return llmCallFailure();
    const auto body = llmProfilesBodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "JSON object required"}});
    const std::string provider = r.params.value("provider").toStdString();
    Profile& p = llmProfilesStore().profiles[provider];
    for (const char* key : {"displayName", "inferenceUrl", "modelsList", "selectedModel"})
      if (body->contains(key)) p.fields[key] = (*body)[key];
    if (const auto it = body->find("apiKey"); it != body->end() && it->is_string()) p.apiKey = it->get<std::string>();
    activate(provider);
    return FakeResponse::json(200, listedProfile(provider, p));
  });
  ctx.server.route("PUT", "/api/v1/llm-profiles/{provider}/selection", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (llmCallFails("selection")) return llmCallFailure();
    const std::string provider = r.params.value("provider").toStdString();
    auto it = llmProfilesStore().profiles.find(provider);
    if (it == llmProfilesStore().profiles.end()) return FakeResponse::json(404, Json{{"error", "No such profile"}});
    const auto body = llmProfilesBodyObject(r);
    if (body && body->contains("selectedModel")) it->second.fields["selectedModel"] = (*body)["selectedModel"];
    activate(provider);
    return FakeResponse::json(200, listedProfile(provider, it->second));
  });
  ctx.server.route("DELETE", "/api/v1/llm-profiles/{provider}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (llmCallFails("delete")) return llmCallFailure();
    return FakeResponse::empty(llmProfilesStore().profiles.erase(r.params.value("provider").toStdString()) ? 204 : 404);
  });

  ctx.server.route("POST", "/api/v1/admin/llm-test", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (llmCallFails("test"))
      return FakeResponse::json(502, Json{{"success", false}, {"message", "Provider test failing on purpose"}});
    const auto body = llmProfilesBodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"success", false}, {"message", "JSON object required"}});
    return llmTestAnswer(*body);
  });

  ctx.server.route("PATCH", "/api/v1/chat/preferences", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = llmProfilesBodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "JSON object required"}});
    if (const auto it = body->find("uiCanvasEnabled"); it != body->end() && it->is_boolean())
      llmProfilesStore().uiCanvasEnabled = it->get<bool>();
    return FakeResponse::json(200, Json{{"uiCanvasEnabled", llmProfilesStore().uiCanvasEnabled}});
  });

  // Only the active profile's models may transcribe; the client falls back to on-device
  // dictation for the others.
  ctx.server.route("POST", "/api/v1/chat/transcribe", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::optional<QByteArray> audio = audioPart(r);
    if (!audio) return FakeResponse::json(400, Json{{"error", "audio part required"}});
    const auto active = activeProvider();
    if (!active || !llmProfilesStore().transcribing.count(*active))
      return FakeResponse::json(200,
                                Json{{"transcribed", false}, {"reason", "the selected model has no speech-to-text"}});
    const auto info = parseWav(*audio);
    if (!info || info->bitsPerSample != 16 || info->dataSize == 0)
      return FakeResponse::json(200, Json{{"transcribed", false}, {"reason", "not a 16-bit PCM WAV recording"}});
    return FakeResponse::deferred(
        [wav = *audio](std::shared_ptr<test::DeferredReply> reply) { transcribe(wav, std::move(reply)); });
  });

  // Only the made-up host "git.localhost" has a credential, so nothing real is ever
  // handed a fake password.
  ctx.server.route("POST", "/api/v1/integration/git-credential", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = llmProfilesBodyObject(r);
    if (!body || body->value("host", std::string()) != "git.localhost")
      return FakeResponse::json(404, Json{{"error", "no credential"}});
    return FakeResponse::json(200, Json{{"username", "dev-user"}, {"password", "dev-git-token"}});
  });
}

const bool llmProfilesRegistered = registerModule("llm_profiles", installLlmProfilesModule);

}  // namespace
}  // namespace hv::dev
