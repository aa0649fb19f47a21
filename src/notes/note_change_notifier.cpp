#include "notes/note_change_notifier.h"

#include <QMetaObject>

namespace hv {

NoteChangeNotifier& NoteChangeNotifier::instance() {
  static NoteChangeNotifier* notifier = new NoteChangeNotifier();  // lives until the process ends
  return *notifier;
}

void NoteChangeNotifier::notify() {
  QMetaObject::invokeMethod(
      this, [this] { emit onChanged(); }, Qt::QueuedConnection);
}

}  // namespace hv
