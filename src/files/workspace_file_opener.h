#pragma once

#include <QObject>
#include <QString>

namespace hv {

/// Carries requests to show a local file in the workspace's file preview to the main
/// window: the course lesson viewer and the answers put host paths here; the window shows
/// each non-empty one in the workspace's file view and opens the files rail. Nothing is
/// buffered or replayed: a path sent while nobody listens is lost.
class WorkspaceFileOpener : public QObject {
  Q_OBJECT
 public:
  /// The process-wide opener, created on first use.
  static WorkspaceFileOpener& instance();
  explicit WorkspaceFileOpener(QObject* parent = nullptr) : QObject(parent) {}

  /// Sends `path` to every current listener, in the order sent, on the next turn of the
  /// event loop: a sender (a link in a view the window may rebuild) has returned by then.
  /// Without a listener now it is dropped, so a window made later never sees it.
  void open(const QString& path);

 signals:
  /// A file is to be opened in the workspace.
  void onOpen(const QString& path);
};

}  // namespace hv
