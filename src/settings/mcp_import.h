#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// A pasted "mcpServers" block as read: the servers to add, in order, and what the user is
/// told when the block is not usable as a whole.
struct McpImportResult {
  struct Server {
    QString name;
    QString url;
    bool operator==(const Server&) const = default;
  };
  /// Members with a non-empty key and a "url" starting with "http", up to a failure.
  QList<Server> servers;
  /// None when the block was read; the servers read before a failure stay in `servers`.
  std::optional<QString> message;
};

/// Reads `text` (already trimmed) as { "mcpServers": { "<name>": { "url": "…" }, … } }.
/// Everything but each member's "url" (commands, arguments, headers, transports) is ignored.
[[nodiscard]] McpImportResult readMcpServersJson(const QString& text);

}  // namespace hv
