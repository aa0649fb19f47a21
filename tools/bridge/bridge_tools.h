#pragma once

#include "core/json.h"

#include <optional>

namespace hv::bridge {

/// What the bridge was allowed on its command line.
struct Capabilities {
  bool read = false;
  bool write = false;
  bool exec = false;
  bool sandbox = true;
};

/// Answers MCP JSON-RPC messages with a few desktop tools: git_repositories (always),
/// read_file and list_directory (need --read), write_file (--write) and run_command (--exec).
/// Tools that were not allowed are neither listed nor run.
class BridgeTools {
 public:
  explicit BridgeTools(Capabilities caps) : caps_(caps) {}

  /// The answer to one JSON-RPC message; none for a notification.
  [[nodiscard]] std::optional<Json> handle(const Json& message) const;

  [[nodiscard]] const Capabilities& capabilities() const { return caps_; }

 private:
  [[nodiscard]] Json listTools() const;
  [[nodiscard]] Json callTool(const Json& params) const;

  Capabilities caps_;
};

/// Whether a request's "Host" header names this machine: "localhost", a loopback
/// address (127.0.0.0/8, [::1]), or `advertisedHost` when one is given; a port after
/// the name is ignored. A web page whose name was pointed at 127.0.0.1 still sends its
/// own name, so this keeps browsers from driving the file and command tools.
[[nodiscard]] bool isLocalHostHeader(const QByteArray& host, const QString& advertisedHost = {});

}  // namespace hv::bridge
