#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace hv {

/// A broadcast notice that carries nothing ("something changed, refresh").
/// Listeners connect to notified(); notify() never fails.
class Notifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void notify() { emit notified(); }
 signals:
  void notified();
};

/// A typed broadcast: every listener alive at the time of fire() gets the event.
///
/// A listener is tied to a context object and is dropped when that object is
/// destroyed, so a closed screen never hears a late event.
template <typename Event>
class Broadcast {
 public:
  using Handler = std::function<void(const Event&)>;

  /// Adds a listener; returns an id for unlisten().
  int listen(QObject* context, Handler handler) {
    const int id = ++lastId_;
    listeners_.push_back({id, context, context != nullptr, std::move(handler)});
    return id;
  }

  void unlisten(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }

  void fire(const Event& event) {
    std::erase_if(listeners_, [](const Entry& e) { return e.hasContext && e.context.isNull(); });
    // Copy: a handler may add or remove listeners while we iterate.
    const auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
      if (entry.hasContext && entry.context.isNull()) continue;
      entry.handler(event);
    }
  }

  [[nodiscard]] int listenerCount() const {
    return static_cast<int>(std::count_if(listeners_.begin(), listeners_.end(),
                                          [](const Entry& e) { return !e.hasContext || !e.context.isNull(); }));
  }

 private:
  struct Entry {
    int id;
    QPointer<QObject> context;
    bool hasContext;
    Handler handler;
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

}  // namespace hv
