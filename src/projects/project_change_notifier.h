#pragma once

#include <QObject>

namespace hv {

/// Tells open views that project data changed elsewhere (an answer whose tools wrote to
/// the project), so they refresh. Delivery is asynchronous and nothing is replayed: a
/// listener hears only events fired after it connected.
class ProjectChangeNotifier : public QObject {
  Q_OBJECT
 public:
  /// The process-wide notifier, created on first use.
  static ProjectChangeNotifier& instance();

  /// Puts one event on the stream; never fails.
  void notify();

 signals:
  /// Project data changed; refresh.
  void onChanged();

 private:
  ProjectChangeNotifier() = default;
};

}  // namespace hv
