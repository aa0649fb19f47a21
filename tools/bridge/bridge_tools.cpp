#include "bridge_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace hv::bridge {

namespace {

constexpr qint64 kMaxReadBytes = 1024 * 1024;
constexpr int kCommandTimeoutMs = 30'000;

/// A tool failure reported to the caller as an error result, not a protocol error.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Json textResult(const QString& text, bool isError = false) {
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", text.toStdString()}}})}, {"isError", isError}};
}

Json tool(const char* name, const char* description, Json properties, Json required) {
  return Json{{"name", name},
              {"description", description},
              {"inputSchema",
               Json{{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}}}};
}

Json stringProp(const char* description) { return Json{{"type", "string"}, {"description", description}}; }

QString requiredPath(const Json& args) {
  const QString path = json::text(args, "path");
  if (path.isEmpty()) throw ToolError("path is required");
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString readFile(const Json& args) {
  const QString path = requiredPath(args);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw ToolError(("Cannot read " + path + ": " + f.errorString()).toStdString());
  if (f.size() > kMaxReadBytes) throw ToolError(("File too large to read: " + path).toStdString());
  return QString::fromUtf8(f.readAll());
}

QString listDirectory(const Json& args) {
  const QString path = requiredPath(args);
  QDir dir(path);
  if (!dir.exists()) throw ToolError(("No such folder: " + path).toStdString());
  QStringList out;
  for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
    out << (e.isDir() ? e.fileName() + QLatin1Char('/') : e.fileName());
  return out.join(QLatin1Char('\n'));
}

QString writeFile(const Json& args) {
  const QString path = requiredPath(args);
  const QString content = json::text(args, "content");
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw ToolError(("Cannot write " + path + ": " + f.errorString()).toStdString());
  f.write(content.toUtf8());
  if (!f.commit()) throw ToolError(("Cannot write " + path + ": " + f.errorString()).toStdString());
  return QStringLiteral("Wrote %1 bytes to %2").arg(content.toUtf8().size()).arg(path);
}

QString runCommand(const Json& args) {
  // The program and its arguments are passed as they are, never through a shell.
  const QString program = json::text(args, "command");
  if (program.isEmpty()) throw ToolError("command is required");
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  const QString cwd = json::text(args, "cwd");
  if (!cwd.isEmpty()) process.setWorkingDirectory(cwd);
  process.start(program, json::textList(args, "args"));
  if (!process.waitForStarted(5000))
    throw ToolError(("Cannot run " + program + ": " + process.errorString()).toStdString());
  if (!process.waitForFinished(kCommandTimeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    throw ToolError("Command timed out");
  }
  const QString output = QString::fromUtf8(process.readAll().left(kMaxReadBytes));
  return QStringLiteral("exit code %1\n%2").arg(process.exitCode()).arg(output);
}

/// The URL of a checkout's "origin" remote (else its first remote) from .git/config;
/// empty when it has none.
QString remoteOf(const QString& repoDir) {
  QFile f(repoDir + QStringLiteral("/.git/config"));
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxReadBytes) return {};
  QString section;
  QString first;
  QString origin;
  for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      section = line;
      continue;
    }
    if (!section.startsWith(QLatin1String("[remote ")) || !line.startsWith(QLatin1String("url"))) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString url = line.mid(eq + 1).trimmed();
    if (first.isEmpty()) first = url;
    if (section == QLatin1String("[remote \"origin\"]") && origin.isEmpty()) origin = url;
  }
  return origin.isEmpty() ? first : origin;
}

/// Checkouts at `dir` and below it, down to `depth` levels; dot folders and links are not entered.
void findRepositories(const QString& dir, int depth, Json& out) {
  if (QFileInfo(dir + QStringLiteral("/.git")).exists())
    out.push_back(Json{{"path", dir.toStdString()}, {"remote", remoteOf(dir).toStdString()}});
  if (depth <= 0) return;
  for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
    findRepositories(e.absoluteFilePath(), depth - 1, out);
}

Json gitRepositories(const Json& args) {
  const QString path = requiredPath(args);
  if (!QFileInfo(path).isDir()) throw ToolError(("No such folder: " + path).toStdString());
  const std::int64_t depth = std::clamp<std::int64_t>(json::integer(args, "depth", 2), 0, 4);
  Json repos = Json::array();
  findRepositories(path, int(depth), repos);
  Json result = textResult(QString::fromUtf8(json::dump(Json{{"repositories", repos}})));
  result["repositories"] = repos;
  return result;
}

}  // namespace

Json BridgeTools::listTools() const {
  Json tools = Json::array();
  // Names and remotes of the checkouts under a folder, nothing of their contents: the
  // client's connect sheet asks for them to scope a credential to one repository.
  tools.push_back(tool("git_repositories", "List the git checkouts under a folder with their remotes",
                       Json{{"path", stringProp("Folder path")},
                            {"depth", Json{{"type", "integer"}, {"description", "How deep to look (0-4)"}}}},
                       Json::array({"path"})));
  if (caps_.read) {
    tools.push_back(
        tool("read_file", "Read a text file", Json{{"path", stringProp("File path")}}, Json::array({"path"})));
    tools.push_back(
        tool("list_directory", "List a folder", Json{{"path", stringProp("Folder path")}}, Json::array({"path"})));
  }
  if (caps_.write) {
    tools.push_back(tool("write_file", "Write a text file",
                         Json{{"path", stringProp("File path")}, {"content", stringProp("New contents")}},
                         Json::array({"path", "content"})));
  }
  if (caps_.exec) {
    tools.push_back(tool("run_command", "Run a program with arguments (no shell)",
                         Json{{"command", stringProp("Program")},
                              {"args", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
                              {"cwd", stringProp("Working folder")}},
                         Json::array({"command"})));
  }
  return Json{{"tools", tools}};
}

Json BridgeTools::callTool(const Json& params) const {
  const QString name = json::text(params, "name");
  const Json* argsPtr = json::optObject(params, "arguments");
  const Json args = argsPtr ? *argsPtr : Json::object();
  struct Entry {
    const char* name;
    bool allowed;
    const char* flag;
    QString (*run)(const Json&);
  };
  const Entry entries[] = {{"read_file", caps_.read, "--read", readFile},
                           {"list_directory", caps_.read, "--read", listDirectory},
                           {"write_file", caps_.write, "--write", writeFile},
                           {"run_command", caps_.exec, "--exec", runCommand}};
  if (name == QLatin1String("git_repositories")) {
    try {
      return gitRepositories(args);
    } catch (const std::exception& ex) {
      return textResult(QString::fromUtf8(ex.what()), true);
    }
  }
  for (const auto& e : entries) {
    if (name != QLatin1String(e.name)) continue;
    if (!e.allowed)
      return textResult(QStringLiteral("%1 is not allowed (the bridge runs without %2)").arg(name, e.flag), true);
    try {
      return textResult(e.run(args));
    } catch (const std::exception& ex) {
      return textResult(QString::fromUtf8(ex.what()), true);
    }
  }
  throw std::invalid_argument("Unknown tool: " + name.toStdString());
}

bool isLocalHostHeader(const QByteArray& host, const QString& advertisedHost) {
  QByteArray name = host.trimmed().toLower();
  if (name.startsWith('[')) {  // [v6]:port
    const qsizetype close = name.indexOf(']');
    if (close < 0) return false;
    const QByteArray rest = name.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(':')) return false;
    name = name.mid(1, close - 1);
  } else if (const qsizetype colon = name.indexOf(':'); colon >= 0) {
    name = name.left(colon);
  }
  if (name.isEmpty()) return false;
  if (name == "localhost") return true;
  if (!advertisedHost.isEmpty() && QString::fromLatin1(name) == advertisedHost.trimmed().toLower()) return true;
  QHostAddress address;
  return address.setAddress(QString::fromLatin1(name)) && address.isLoopback();
}

std::optional<Json> BridgeTools::handle(const Json& message) const {
  if (!message.is_object())
    return Json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", Json{{"code", -32600}, {"message", "Invalid request"}}}};
  const auto idIt = message.find("id");
  if (idIt == message.end()) return std::nullopt;  // a notification
  const Json id = *idIt;
  auto error = [&](int code, const std::string& text) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", Json{{"code", code}, {"message", text}}}};
  };
  auto result = [&](Json value) { return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(value)}}; };
  try {
    const QString method = json::text(message, "method");
    const Json* paramsPtr = json::optObject(message, "params");
    const Json params = paramsPtr ? *paramsPtr : Json::object();
    if (method == QLatin1String("initialize")) {
      return result(Json{{"protocolVersion", "2024-11-05"},
                         {"capabilities", Json{{"tools", Json::object()}}},
                         {"serverInfo", Json{{"name", "halvenor-bridge"}, {"version", "0.1.0"}}}});
    }
    if (method == QLatin1String("ping")) return result(Json::object());
    if (method == QLatin1String("tools/list")) return result(listTools());
    if (method == QLatin1String("tools/call")) return result(callTool(params));
    return error(-32601, "Method not found: " + method.toStdString());
  } catch (const std::invalid_argument& e) {
    return error(-32602, e.what());
  } catch (const std::exception& e) {
    return error(-32603, e.what());
  }
}

}  // namespace hv::bridge
