#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace hv {

/// What the app settings hand to the bridge supervisor: where the sandbox runs and what
/// the bridge may do on the desktop. The supervisor (McpServerService) implements it;
/// tests pass a recording fake.
class McpServerControl {
 public:
  virtual ~McpServerControl() = default;

  /// "local" stays "local", any other text means "cloud". A change restarts a running bridge.
  /// Implementations copy `mode` before they first suspend: callers need not keep it alive.
  virtual QCoro::Task<void> setSandboxMode(const QString& mode) = 0;

  /// The bridge's read, write and exec flags for the desktop. A change restarts a running bridge.
  virtual QCoro::Task<void> setDesktopCapabilities(bool read, bool write, bool exec) = 0;
};

}  // namespace hv
