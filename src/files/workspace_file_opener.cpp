#include "files/workspace_file_opener.h"

#include <QMetaMethod>

namespace hv {

WorkspaceFileOpener& WorkspaceFileOpener::instance() {
  static auto* opener = new WorkspaceFileOpener;
  return *opener;
}

void WorkspaceFileOpener::open(const QString& path) {
  if (!isSignalConnected(QMetaMethod::fromSignal(&WorkspaceFileOpener::onOpen))) return;
  QMetaObject::invokeMethod(
      this, [this, path] { emit onOpen(path); }, Qt::QueuedConnection);
}

}  // namespace hv
