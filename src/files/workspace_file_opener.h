#pragma once

#include <QObject>
#include <QString>

namespace hv {

/// Asks the window to open a workspace file: the host file browser and the answers put
/// paths here; the main window shows each non-empty one in the workspace's file view and
/// opens the files rail. Delivery is asynchronous and nothing is replayed.
class WorkspaceFileOpener : public QObject {
  Q_OBJECT
 public:
  /// The process-wide opener, created on first use.
  static WorkspaceFileOpener& instance();
  explicit WorkspaceFileOpener(QObject* parent = nullptr) : QObject(parent) {}

  /// Puts `path` on the stream (on the next turn of the event loop); never fails.
  void open(const QString& path);

 signals:
  /// A file is to be opened in the workspace.
  void fileRequested(const QString& path);
};

}  // namespace hv
