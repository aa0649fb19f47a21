#pragma once

#include "core/notifier.h"

#include <QString>

namespace hv {

/// What the chat reads of the bridge supervisor when it registers MCP servers for a
/// session. McpServerService provides it; tests pass a fake.
class ChatBridge {
 public:
  virtual ~ChatBridge() = default;
  [[nodiscard]] virtual bool isBridgeReachable() const = 0;
  [[nodiscard]] virtual bool isReverseMode() const = 0;
  [[nodiscard]] virtual QString sseUrl() const = 0;
  [[nodiscard]] virtual bool read() const = 0;
  [[nodiscard]] virtual bool write() const = 0;
  [[nodiscard]] virtual bool exec() const = 0;
  /// The user id the bridge puts into its reverse connection.
  virtual void setUserId(const QString& userId) = 0;
  /// Restarts of the bridge and changes of its reverse connection.
  [[nodiscard]] virtual Notifier& changes() = 0;
};

}  // namespace hv
