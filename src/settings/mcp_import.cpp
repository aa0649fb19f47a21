#include "settings/mcp_import.h"

#include "core/json.h"

#include <stdexcept>

namespace hv {

McpImportResult readMcpServersJson(const QString& text) {
  McpImportResult out;
  if (text.isEmpty()) {
    out.message = QStringLiteral("Paste a JSON block first");
    return out;
  }
  Json decoded;
  try {
    decoded = json::parse(text.toUtf8());
  } catch (...) {
    out.message = QStringLiteral("Invalid JSON \u2014 check for syntax errors");
    return out;
  }
  try {
    if (!decoded.is_object()) {
      out.message = QStringLiteral("Expected an object \u2014 e.g. { \"mcpServers\": { \u2026 } }");
      return out;
    }
    const auto servers = decoded.find("mcpServers");
    if (servers == decoded.end() || !servers->is_object() || servers->empty()) {
      out.message = QStringLiteral("No \"mcpServers\" key found or it is empty");
      return out;
    }
    for (const auto& [key, value] : servers->items()) {
      if (!value.is_object()) continue;
      const QString name = QString::fromStdString(key);
      QString url;
      if (const auto u = value.find("url"); u != value.end() && !u->is_null()) {
        if (!u->is_string()) throw std::runtime_error("url is not a string");
        url = QString::fromStdString(u->get<std::string>());
      }
      if (name.isEmpty() || !url.startsWith(QLatin1String("http"))) continue;
      out.servers.push_back({name, url});
    }
    if (out.servers.isEmpty())
      out.message = QStringLiteral("No valid entries found \u2014 each server needs a \"url\" starting with http://");
  } catch (...) {
    out.message = QStringLiteral("Failed to parse \u2014 check the format and try again");
  }
  return out;
}

}  // namespace hv
