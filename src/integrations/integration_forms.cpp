#include "integrations/integration_forms.h"

#include "models/wire_values.h"

#include <QRegularExpression>
#include <QUrl>

namespace hv {

std::optional<QString> _canonRemote(const QString& url) {
  const QString trimmed = url.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QString u = trimmed.toLower();
  QString host;
  QString path;
  const qsizetype scheme = u.indexOf(QStringLiteral("://"));
  if (scheme < 1) {
    // scp-like: [user@]host:path
    static const QRegularExpression scp(QStringLiteral("^(?:[^@/]+@)?([^:/]+):(.+)$"));
    const QRegularExpressionMatch m = scp.match(u);
    if (!m.hasMatch() || u.contains(QLatin1Char(' '))) return std::nullopt;
    host = m.captured(1);
    path = m.captured(2);
  } else {
    QString rest = u.mid(scheme + 3);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const qsizetype at =
        slash < 0 ? rest.lastIndexOf(QLatin1Char('@')) : rest.left(slash).lastIndexOf(QLatin1Char('@'));
    if (at >= 0) rest = rest.mid(at + 1);
    const qsizetype first = rest.indexOf(QLatin1Char('/'));
    if (first < 1) return std::nullopt;
    host = rest.left(first);
    if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0) host = host.left(colon);
    path = rest.mid(first + 1);
  }
  auto trimSlashes = [](QString s, bool leading) {
    while (leading && s.startsWith(QLatin1Char('/'))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
  };
  path = trimSlashes(path, true);
  if (path.endsWith(QLatin1String(".git"))) path.chop(4);
  path = trimSlashes(path, false);
  if (host.isEmpty() || path.isEmpty()) return std::nullopt;
  return host + QLatin1Char('/') + path;
}

namespace {

const Json* repositoriesOf(const Json& result) {
  if (!result.is_object()) return nullptr;
  if (auto it = result.find("repositories"); it != result.end()) return &*it;
  if (auto it = result.find("structuredContent"); it != result.end() && it->is_object())
    if (auto r = it->find("repositories"); r != it->end()) return &*r;
  return nullptr;
}

}  // namespace

QList<_WorkspaceRepo> parseWorkspaceRepos(const Json& toolResult) {
  const Json* list = repositoriesOf(toolResult);
  std::optional<Json> fromText;
  if (!list && toolResult.is_object()) {
    // A server that answers only with text content carries the object as JSON text.
    const auto content = toolResult.find("content");
    if (content != toolResult.end() && content->is_array()) {
      for (const Json& part : *content) {
        if (!part.is_object()) continue;
        const auto text = part.find("text");
        if (text == part.end() || !text->is_string()) continue;
        fromText = json::tryParse(QByteArray::fromStdString(text->get<std::string>()));
        if (fromText) break;
      }
    }
    if (fromText) list = repositoriesOf(*fromText);
  }
  QList<_WorkspaceRepo> out;
  if (!list || !list->is_array()) return out;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto remoteIt = entry.find("remote");
    const QString remote = remoteIt == entry.end() || remoteIt->is_null() ? QString() : wire::textOf(*remoteIt);
    if (remote.isEmpty()) continue;
    const auto pathIt = entry.find("path");
    const QString path = pathIt == entry.end() || pathIt->is_null() ? QString() : wire::textOf(*pathIt);
    static const QRegularExpression slashes(QStringLiteral("[/\\\\]"));
    const QString last = path.split(slashes).last();
    out.push_back({last.isEmpty() ? remote : last, remote});
  }
  return out;
}

std::optional<int> preselectRepo(const QList<_WorkspaceRepo>& repos, const QString& storedRemote) {
  if (storedRemote.isEmpty()) return std::nullopt;
  for (int i = 0; i < repos.size(); ++i)
    if (_canonRemote(repos[i].remote) == storedRemote) return i;
  return std::nullopt;
}

QString remoteWithoutSecrets(const QString& remote) {
  if (!remote.contains(QLatin1String("://"))) return remote;
  QUrl url(remote.trimmed());
  if (!url.isValid() || url.userInfo().isEmpty()) return remote;
  const QString scheme = url.scheme().toLower();
  // Over HTTP the user part of a remote is a credential (a token as user name is common);
  // over SSH the user name is only the account, and a password never belongs in it.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
    url.setUserInfo(QString());
  else
    url.setPassword(QString());
  return url.toString();
}

std::optional<QString> _existingScope(const ConnectForm& form) {
  if (!form.existing) return std::nullopt;
  const QString remote = form.existing->configText("repoRemote");
  if (remote.isEmpty()) return std::nullopt;
  return remote;
}

ConnectSave _buildConnectSave(const ConnectForm& form) {
  const bool editing = form.existing.has_value();
  ConnectSave out;
  SaveIntegrationRequest& r = out.request;
  r.provider = form.spec.provider;
  const QString name = form.displayName.trimmed();
  r.displayName = name.isEmpty() ? form.spec.displayName : name;
  r.scope = QStringLiteral("project");
  r.projectId = form.projectId;
  for (const RequirementsSpecField& f : form.spec.fields) {
    const QString value = form.values.value(f.key).trimmed();
    if (f.secret) {
      // A secret left empty keeps the stored one: it is not sent at all.
      if (!value.isEmpty()) r.credentials[json::toStd(f.key)] = json::toStd(value);
    } else {
      r.config[json::toStd(f.key)] = json::toStd(value);
    }
  }
  const std::optional<QString> chosen = form.selected ? _canonRemote(form.selected->remote) : std::optional<QString>();
  if (editing && form.reposListed && chosen != _existingScope(form) && r.credentials.empty()) {
    out.guardMessage = form.selected
                           ? QStringLiteral("Enter the token for %1 — each repo scope keeps its own credential.")
                                 .arg(form.selected->name)
                           : QStringLiteral("Enter the token for the project default — it is a separate credential.");
    return out;
  }
  if ((form.reposListed || !editing) && form.selected) {
    r.config["repoRemoteUrl"] = json::toStd(remoteWithoutSecrets(form.selected->remote));
    r.config["repoName"] = json::toStd(form.selected->name);
  } else if (editing && !form.reposListed) {
    for (const char* key : {"repoRemote", "repoName", "repoId"}) {
      const QString stored = form.existing->configText(key);
      if (!stored.isEmpty()) r.config[key] = json::toStd(stored);
    }
  }
  return out;
}

QList<_McpInput> _parseMcpInputs(const QString& text) {
  QList<_McpInput> out;
  const std::optional<Json> doc = json::tryParse(text.toUtf8());
  if (!doc || !doc->is_object()) return out;
  const auto inputs = doc->find("inputs");
  if (inputs == doc->end() || !inputs->is_array()) return out;
  for (const Json& entry : *inputs) {
    if (!entry.is_object()) continue;
    const auto id = entry.find("id");
    if (id == entry.end() || id->is_null()) continue;
    _McpInput input;
    input.id = wire::textOf(*id);
    const auto description = entry.find("description");
    input.label = description != entry.end() && !description->is_null() ? wire::textOf(*description) : input.id;
    const auto password = entry.find("password");
    input.password = password != entry.end() && password->is_boolean() && password->get<bool>();
    out.push_back(input);
  }
  return out;
}

QString _slugify(const QString& name) {
  static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
  QString slug = name.toLower();
  slug.replace(others, QStringLiteral("-"));
  while (slug.startsWith(QLatin1Char('-'))) slug.remove(0, 1);
  while (slug.endsWith(QLatin1Char('-'))) slug.chop(1);
  return slug;
}

namespace {

/// `value` as it may stand inside a JSON string: a quote or backslash in a token must not
/// end the string it is put into and change the configuration around it.
QString jsonEscaped(const QString& value) {
  const std::string quoted = Json(value.toStdString()).dump();
  return QString::fromStdString(quoted.substr(1, quoted.size() - 2));
}

}  // namespace

McpSave _buildMcpSave(const McpForm& form) {
  McpSave out;
  const QString name = form.name.trimmed();
  if (name.isEmpty()) {
    out.error = QStringLiteral("Enter a name for this MCP server.");
    return out;
  }
  const QString slug = _slugify(name);
  if (slug.isEmpty()) {
    out.error = QStringLiteral("Name must contain at least one letter or digit.");
    return out;
  }
  if (form.connectedProviders.contains(slug)) {
    out.error = QStringLiteral("An integration named \"%1\" (%2) already exists on this project.").arg(name, slug);
    return out;
  }
  const QString config = form.configText.trimmed();
  if (config.isEmpty()) {
    out.error = QStringLiteral("Paste the MCP server config JSON.");
    return out;
  }
  Json doc;
  try {
    doc = json::parse(config.toUtf8());
  } catch (const std::exception& e) {
    out.error = QStringLiteral("Invalid JSON: ") + QString::fromUtf8(e.what());
    return out;
  }
  auto isObjectAt = [&](const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_object();
  };
  if (!doc.is_object() || (!isObjectAt("mcpServers") && !isObjectAt("servers"))) {
    out.error = QStringLiteral("JSON must have an \"mcpServers\" or \"servers\" object, e.g. {\"servers\":{…}}.");
    return out;
  }
  for (const _McpInput& input : form.inputs) {
    if (form.values.value(input.id).trimmed().isEmpty()) {
      out.error = QStringLiteral("Enter a value for \"%1\".").arg(input.label);
      return out;
    }
  }
  QString text = config;
  for (const _McpInput& input : form.inputs) {
    const QString value = jsonEscaped(form.values.value(input.id));
    text.replace(QStringLiteral("${input:") + input.id + QLatin1Char('}'), value);
    text.replace(QStringLiteral("${input.") + input.id + QLatin1Char('}'), value);
  }
  if (!form.inputs.isEmpty()) {
    if (std::optional<Json> substituted = json::tryParse(text.toUtf8()); substituted && substituted->is_object()) {
      substituted->erase("inputs");
      text = QString::fromUtf8(json::dump(*substituted));
    }
  }
  if (text.contains(QLatin1String("${input"))) {
    out.error = QStringLiteral(
        "The config still has an unresolved ${input:…} placeholder — declare it in \"inputs\" so it can be filled.");
    return out;
  }
  SaveIntegrationRequest& r = out.request;
  r.provider = slug;
  r.displayName = name;
  r.scope = QStringLiteral("project");
  r.projectId = form.projectId;
  r.kind = QStringLiteral("mcp");
  r.credentials = Json{{"mcpServers", text.toStdString()}};
  r.config = Json::object();
  return out;
}

}  // namespace hv
