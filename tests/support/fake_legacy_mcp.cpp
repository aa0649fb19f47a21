#include "fake_legacy_mcp.h"

#include <QtEndian>

#include <set>

namespace hv::test {

FakeLegacyMcp::FakeLegacyMcp(FakeHttpServer& server, QString prefix, QString baseUrl, QObject* parent)
    : QObject(parent), prefix_(std::move(prefix)), baseUrl_(std::move(baseUrl)) {
  server.route("GET", prefix_ + QStringLiteral("/sse"), [this](const FakeRequest& r) { return onStream(r); });
  server.route("POST", prefix_ + QStringLiteral("/message"), [this](const FakeRequest& r) { return onPost(r); });
  server.route("GET", prefix_ + QStringLiteral("/health"), [this](const FakeRequest&) {
    return FakeResponse::json(healthStatus, Json{{"status", healthStatus == 200 ? "ok" : "unwell"}});
  });
}

void FakeLegacyMcp::addTool(Tool tool) { tools_.push_back(std::move(tool)); }

int FakeLegacyMcp::streamsOpen() const {
  int open = 0;
  for (const auto& [id, writer] : streams_)
    if (writer->isOpen()) ++open;
  return open;
}

Json FakeLegacyMcp::textResult(const QString& text) {
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", text.toStdString()}}})}};
}

QByteArray FakeLegacyMcp::event(const QByteArray& name, const QByteArray& data) const {
  return "event: " + name + lineEnd + "data: " + data + lineEnd + lineEnd;
}

FakeResponse FakeLegacyMcp::onStream(const FakeRequest&) {
  ++streamsOpened_;
  const QString session = QString::number(nextSession_++);
  return FakeResponse::manual(
             200,
             [this, session](std::shared_ptr<StreamWriter> writer) {
               std::erase_if(streams_, [](const auto& held) { return !held.second->isOpen(); });
               streams_[session] = writer;
               writer->write(": tool server ready" + lineEnd + lineEnd);
               const QByteArray endpoint = (prefix_ + QStringLiteral("/message?sessionId=") + session).toUtf8();
               for (int i = 0; i < endpointRepeats; ++i) writer->write(event("endpoint", endpoint));
             },
             "text/event-stream")
      .withHeader("Cache-Control", "no-cache");
}

FakeResponse FakeLegacyMcp::onPost(const FakeRequest& request) {
  posts_.append(request);
  const auto it = streams_.find(request.queryValue(QStringLiteral("sessionId")));
  if (it == streams_.end() || !it->second->isOpen()) return FakeResponse::json(404, Json{{"error", "no such session"}});
  const std::optional<Json> body = json::tryParse(request.body);
  if (!body || !body->is_object()) return FakeResponse::json(400, Json{{"error", "not JSON"}});
  requests_.append(*body);
  it->second->write(event("message", json::dump(reply(*body))));
  emit posted();
  return FakeResponse::text(202, "Accepted");
}

Json FakeLegacyMcp::reply(const Json& request) const {
  Json out = Json{{"jsonrpc", "2.0"}, {"id", request.value("id", Json())}};
  const std::string method = request.value("method", std::string());
  const Json params = request.value("params", Json::object());
  if (method == "tools/list") {
    Json tools = Json::array();
    for (const Tool& tool : tools_)
      tools.push_back(Json{{"name", tool.name.toStdString()},
                           {"description", tool.description.toStdString()},
                           {"inputSchema", tool.inputSchema}});
    out["result"] = Json{{"tools", tools}};
    return out;
  }
  if (method == "tools/call") {
    const QString name = QString::fromStdString(params.value("name", std::string()));
    for (const Tool& tool : tools_) {
      if (tool.name != name) continue;
      try {
        out["result"] = tool.handler(params.value("arguments", Json::object()));
      } catch (const FakeToolError& e) {
        out["error"] = Json{{"code", -32000}, {"message", e.what()}};
      }
      return out;
    }
    out["error"] = Json{{"code", -32602}, {"message", "Unknown tool: " + name.toStdString()}};
    return out;
  }
  out["error"] = Json{{"code", -32601}, {"message", "Method not found: " + method}};
  return out;
}

QByteArray silentWav(int milliseconds) {
  const quint32 rate = 16000;
  const quint32 samples = rate * quint32(milliseconds) / 1000;
  const quint32 dataBytes = samples * 2;
  QByteArray wav;
  const auto u32 = [&wav](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    wav.append(b, 4);
  };
  const auto u16 = [&wav](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    wav.append(b, 2);
  };
  wav.append("RIFF");
  u32(36 + dataBytes);
  wav.append("WAVEfmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  wav.append("data");
  u32(dataBytes);
  wav.append(QByteArray(int(dataBytes), '\0'));
  return wav;
}

void installVoiceTools(FakeLegacyMcp& mcp, FakeHttpServer& server, const QString& speechTool) {
  static const std::map<std::string, QStringList> kSpeakers{
      {"English", {QStringLiteral("Anna"), QStringLiteral("Bernd"), QStringLiteral("Clara")}},
      {"German", {QStringLiteral("Dieter"), QStringLiteral("Eva")}},
      {"French", {QStringLiteral("Fleur")}}};
  server.route("GET", mcp.prefix() + QStringLiteral("/audio/{name}"),
               [](const FakeRequest&) { return FakeResponse::text(200, silentWav(), "audio/wav"); });
  mcp.addTool(
      {.name = QStringLiteral("list_languages"),
       .description = QStringLiteral("Languages the voices speak, one a line"),
       .handler = [](const Json&) { return FakeLegacyMcp::textResult(QStringLiteral("English\nGerman\nFrench\n")); }});
  mcp.addTool({.name = QStringLiteral("list_speakers"),
               .description = QStringLiteral("Speakers of a language"),
               .inputSchema = Json{{"type", "object"}, {"properties", Json{{"language", Json{{"type", "string"}}}}}},
               .handler = [](const Json& arguments) {
                 const std::string language = arguments.value("language", std::string());
                 const auto it = kSpeakers.find(language);
                 if (it == kSpeakers.end())
                   return FakeLegacyMcp::textResult(QStringLiteral("No voices for that language"));
                 return FakeLegacyMcp::textResult(QString::fromStdString(language) + QStringLiteral("\nSpeakers:  ") +
                                                  it->second.join(QStringLiteral(", ")));
               }});
  const QString audio = mcp.baseUrl() + mcp.prefix() + QStringLiteral("/audio/sample.wav");
  mcp.addTool({.name = speechTool,
               .description = QStringLiteral("Speaks a text"),
               .inputSchema =
                   Json{{"type", "object"},
                        {"properties", Json{{"text", Json{{"type", "string"}}},
                                            {"language", Json{{"type", "string"}}},
                                            {"speaker", Json{{"type", "string"}}},
                                            {"speed", Json{{"type", "string"}, {"enum", {"slow", "normal", "fast"}}}},
                                            {"pitch", Json{{"type", "string"}, {"description", "semitones, e.g. -2"}}},
                                            {"format", Json{{"type", "string"}}},
                                            {"output_dir", Json{{"type", "string"}}}}},
                        {"required", {"text", "language"}}},
               .handler = [audio](const Json& arguments) {
                 if (arguments.value("text", std::string()).empty()) throw FakeToolError("text is required");
                 return FakeLegacyMcp::textResult(QStringLiteral("Saved the audio to %1 (0.4 s).").arg(audio));
               }});
}

void installSandboxTools(FakeLegacyMcp& mcp) {
  struct Box {
    std::map<std::string, std::string> files{{"/halvenor-files/readme.txt", "Shared with the host.\n"}};
    std::set<std::string> packages;
  };
  auto box = std::make_shared<Box>();
  const auto result = [](const Json& value) {
    return FakeLegacyMcp::textResult(QString::fromStdString(value.dump(2)));
  };
  const auto str = [](const Json& a, const char* key) { return a.value(key, std::string()); };
  const auto schema = [](std::initializer_list<const char*> names) {
    Json props = Json::object();
    for (const char* n : names) props[n] = Json{{"type", "string"}};
    return Json{{"type", "object"}, {"properties", props}};
  };
  mcp.addTool({.name = QStringLiteral("execute_command"),
               .inputSchema = schema({"command", "timeout", "working_dir"}),
               .handler = [box, result, str](const Json& a) {
                 const std::string command = str(a, "command");
                 if (command.empty()) throw FakeToolError("command is required");
                 std::string out;
                 int code = 0;
                 if (command.rfind("cowsay ", 0) == 0 && box->packages.count("cowsay")) {
                   const std::string words = command.substr(7);
                   out = " " + std::string(words.size() + 2, '_') + "\n< " + words + " >\n " +
                         std::string(words.size() + 2, '-') + "\n        \\   ^__^\n         \\  (oo)\\_______\n";
                 } else if (command.rfind("ls", 0) == 0) {
                   for (const auto& [path, content] : box->files) out += path.substr(path.rfind('/') + 1) + "\n";
                 } else {
                   out = "bash: " + command.substr(0, command.find(' ')) + ": command not found\n";
                   code = 127;
                 }
                 return result(Json{{"exit_code", code}, {"stdout", out}, {"stderr", ""}});
               }});
  mcp.addTool({.name = QStringLiteral("install_package"),
               .inputSchema = schema({"package_name", "pip_packages"}),
               .handler = [box, result, str](const Json& a) {
                 const std::string name = str(a, "package_name");
                 if (name.empty()) throw FakeToolError("package_name is required");
                 const bool already = !box->packages.insert(name).second;
                 return result(Json{{"package", name}, {"status", already ? "already installed" : "installed"}});
               }});
  mcp.addTool({.name = QStringLiteral("read_file"),
               .inputSchema = schema({"path", "max_lines"}),
               .handler = [box, result, str](const Json& a) {
                 const auto it = box->files.find(str(a, "path"));
                 if (it == box->files.end()) throw FakeToolError("No such file: " + str(a, "path"));
                 return result(Json{{"path", it->first}, {"content", it->second}});
               }});
  mcp.addTool({.name = QStringLiteral("write_file"),
               .inputSchema = schema({"path", "content", "mode"}),
               .handler = [box, result, str](const Json& a) {
                 const std::string path = str(a, "path");
                 if (path.rfind("/halvenor-files/", 0) != 0) throw FakeToolError("Only /halvenor-files is writable");
                 if (str(a, "mode") == "append")
                   box->files[path] += str(a, "content");
                 else
                   box->files[path] = str(a, "content");
                 return result(Json{{"path", path}, {"bytes", box->files[path].size()}});
               }});
  mcp.addTool({.name = QStringLiteral("list_directory"),
               .inputSchema = schema({"path"}),
               .handler = [box, result, str](const Json& a) {
                 const std::string dir = str(a, "path").empty() ? "/halvenor-files" : str(a, "path");
                 Json entries = Json::array();
                 for (const auto& [path, content] : box->files)
                   if (path.rfind(dir + "/", 0) == 0)
                     entries.push_back(Json{{"name", path.substr(dir.size() + 1)}, {"size", content.size()}});
                 return result(Json{{"path", dir}, {"entries", entries}});
               }});
  mcp.addTool(
      {.name = QStringLiteral("system_info"), .handler = [result](const Json&) {
         return result(Json{{"os", "Debian GNU/Linux 12"}, {"cpus", 4}, {"memory_mb", 4096}, {"python", "3.11.2"}});
       }});
  mcp.addTool({.name = QStringLiteral("process_status"), .handler = [result](const Json&) {
                 return result(Json{{"processes", Json::array({Json{{"pid", 1}, {"command", "tool-server"}}})}});
               }});
}

}  // namespace hv::test
