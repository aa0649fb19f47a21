#include "settings/mcp_server_entry.h"

namespace hv {

QString toName(McpServerType type) {
  switch (type) {
    case McpServerType::builtIn:
      return QStringLiteral("builtIn");
    case McpServerType::ide:
      return QStringLiteral("ide");
    case McpServerType::custom:
      return QStringLiteral("custom");
    case McpServerType::desktop:
      return QStringLiteral("desktop");
  }
  return QStringLiteral("custom");
}

QString toName(DesktopCapability capability) {
  switch (capability) {
    case DesktopCapability::read:
      return QStringLiteral("read");
    case DesktopCapability::write:
      return QStringLiteral("write");
    case DesktopCapability::exec:
      return QStringLiteral("exec");
  }
  return QStringLiteral("read");
}

QString toName(McpServerRoutingStatus status) {
  switch (status) {
    case McpServerRoutingStatus::unregistered:
      return QStringLiteral("unregistered");
    case McpServerRoutingStatus::routed:
      return QStringLiteral("routed");
    case McpServerRoutingStatus::lowConfidence:
      return QStringLiteral("lowConfidence");
    case McpServerRoutingStatus::failed:
      return QStringLiteral("failed");
  }
  return QStringLiteral("unregistered");
}

std::optional<McpServerType> mcpServerTypeFromName(const QString& name) {
  for (auto t : {McpServerType::builtIn, McpServerType::ide, McpServerType::custom, McpServerType::desktop})
    if (toName(t) == name) return t;
  return std::nullopt;
}

std::optional<DesktopCapability> desktopCapabilityFromName(const QString& name) {
  for (auto c : {DesktopCapability::read, DesktopCapability::write, DesktopCapability::exec})
    if (toName(c) == name) return c;
  return std::nullopt;
}

McpServerEntry McpServerEntry::copyWith(const Changes& changes) const {
  McpServerEntry next = *this;
  if (changes.url) next.url = *changes.url;
  if (changes.enabled) next.enabled = *changes.enabled;
  if (changes.enabledCapabilities) next.enabledCapabilities = changes.enabledCapabilities;
  if (changes.clearVoice)
    next.voice.reset();
  else if (changes.voice)
    next.voice = changes.voice;
  if (changes.routingStatus) next.routingStatus = *changes.routingStatus;
  if (changes.assignedAgents) next.assignedAgents = changes.assignedAgents;
  if (changes.discoveredToolCount) next.discoveredToolCount = changes.discoveredToolCount;
  if (changes.lowConfidenceReason) next.lowConfidenceReason = changes.lowConfidenceReason;
  return next;
}

Json McpServerEntry::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["name"] = json::toStd(name);
  out["url"] = json::toStd(url);
  out["enabled"] = enabled;
  out["isBuiltIn"] = isBuiltIn;
  out["serverType"] = json::toStd(toName(type));
  if (enabledCapabilities) {
    Json caps = Json::array();
    for (auto c : *enabledCapabilities) caps.push_back(json::toStd(toName(c)));
    out["enabledCapabilities"] = std::move(caps);
  }
  if (voice && voice->is_object() && !voice->empty()) out["voice"] = *voice;
  return out;
}

McpServerEntry McpServerEntry::fromJson(const Json& object) {
  json::requireObject(object, "MCP server entry");
  McpServerEntry entry;
  entry.isBuiltIn = json::boolean(object, "isBuiltIn", false);

  // Type: tolerant, so that an entry written by a newer version still loads.
  if (entry.isBuiltIn) {
    entry.type = McpServerType::builtIn;
  } else {
    entry.type = McpServerType::custom;
    auto it = object.find("serverType");
    if (it != object.end() && it->is_string())
      entry.type = mcpServerTypeFromName(json::toQ(it->get_ref<const std::string&>())).value_or(McpServerType::custom);
  }

  const bool storedEnabled = json::boolean(object, "enabled", true);
  auto caps = object.find("enabledCapabilities");
  if (caps != object.end() && caps->is_array()) {
    DesktopCapabilities set;
    for (const auto& item : *caps) {
      if (!item.is_string()) continue;
      auto c = desktopCapabilityFromName(json::toQ(item.get_ref<const std::string&>()));
      if (c && !set.contains(*c)) set.push_back(*c);
    }
    entry.enabledCapabilities = std::move(set);
  } else if (entry.type == McpServerType::desktop) {
    // Stored before capabilities existed: an enabled desktop entry meant read access.
    entry.enabledCapabilities = storedEnabled ? DesktopCapabilities{DesktopCapability::read} : DesktopCapabilities{};
  }

  entry.enabled = storedEnabled;
  if (entry.type == McpServerType::desktop && entry.enabledCapabilities)
    entry.enabled = !entry.enabledCapabilities->isEmpty();

  auto voice = object.find("voice");
  if (voice != object.end() && voice->is_object()) entry.voice = *voice;

  entry.name = json::requireText(object, "name");
  entry.id = json::optText(object, "id").value_or(entry.name);
  entry.url = json::text(object, "url");
  return entry;
}

QString McpServerEntry::toString() const {
  QString caps = QStringLiteral("null");
  if (enabledCapabilities) {
    QStringList names;
    for (auto c : *enabledCapabilities) names << toName(c);
    caps = QLatin1Char('{') + names.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return QStringLiteral("McpServerEntry(id=") + id + QStringLiteral(", name=") + name + QStringLiteral(", url=") + url +
         QStringLiteral(", enabled=") + (enabled ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", type=") + toName(type) + QStringLiteral(", caps=") + caps + QStringLiteral(", routing=") +
         toName(routingStatus) + QLatin1Char(')');
}

McpServerEntry McpServerEntry::builtinFileTools() {
  return McpServerEntry{.id = QString::fromLatin1(kFileToolsId),
                        .name = QStringLiteral("File System"),
                        .enabled = true,
                        .isBuiltIn = true,
                        .type = McpServerType::builtIn};
}

McpServerEntry McpServerEntry::intellij() {
  return McpServerEntry{.id = QString::fromLatin1(kIntellijId),
                        .name = QStringLiteral("IntelliJ IDEA"),
                        .enabled = false,
                        .type = McpServerType::ide};
}

McpServerEntry McpServerEntry::vsCode() {
  return McpServerEntry{.id = QString::fromLatin1(kVsCodeId),
                        .name = QStringLiteral("VS Code"),
                        .enabled = false,
                        .type = McpServerType::ide};
}

McpServerEntry McpServerEntry::desktopFiles() {
  return McpServerEntry{.id = QString::fromLatin1(kDesktopFilesId),
                        .name = QStringLiteral("Desktop File Access"),
                        .enabled = true,
                        .type = McpServerType::desktop,
                        .enabledCapabilities = DesktopCapabilities{DesktopCapability::read}};
}

QList<McpServerEntry> McpServerEntry::defaults() { return {builtinFileTools(), intellij(), vsCode(), desktopFiles()}; }

}  // namespace hv
