#pragma once

#include <QObject>

namespace hv {

/// Tells open views that the user's notes changed elsewhere (a chat answer pinned as a
/// note), so they reload. Delivery is asynchronous and nothing is replayed: a listener
/// hears only events fired after it connected.
class NoteChangeNotifier : public QObject {
  Q_OBJECT
 public:
  static NoteChangeNotifier& instance();

  /// Puts one event on the stream; never fails.
  void notify();

 signals:
  /// A note changed; reload.
  void onChanged();

 private:
  NoteChangeNotifier() = default;
};

}  // namespace hv
