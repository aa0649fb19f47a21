#include "projects/project_change_notifier.h"

#include <QMetaObject>

namespace hv {

ProjectChangeNotifier& ProjectChangeNotifier::instance() {
  static auto* notifier = new ProjectChangeNotifier();  // lives until the process ends
  return *notifier;
}

void ProjectChangeNotifier::notify() {
  QMetaObject::invokeMethod(
      this, [this] { emit onChanged(); }, Qt::QueuedConnection);
}

}  // namespace hv
