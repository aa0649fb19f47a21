#include "files/workspace_file_opener.h"

namespace hv {

WorkspaceFileOpener& WorkspaceFileOpener::instance() {
  static auto* opener = new WorkspaceFileOpener;
  return *opener;
}

void WorkspaceFileOpener::open(const QString& path) {
  QMetaObject::invokeMethod(
      this, [this, path] { emit fileRequested(path); }, Qt::QueuedConnection);
}

}  // namespace hv
