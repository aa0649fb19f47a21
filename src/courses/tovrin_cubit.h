#pragma once

#include "core/cubit.h"
#include "courses/tovrin_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <variant>

namespace hv {

struct TovrinInitial {
  bool operator==(const TovrinInitial&) const = default;
};
struct TovrinLoading {
  bool operator==(const TovrinLoading&) const = default;
};
/// The project's courses and topics, in the order the service listed them.
struct TovrinLoaded {
  QList<TovrinCourse> courses;
  QList<TovrinTopic> topics;
  /// The topics that belong to no course, in list order.
  [[nodiscard]] QList<TovrinTopic> standaloneTopics() const;
  bool operator==(const TovrinLoaded&) const = default;
};
struct TovrinError {
  QString message;
  bool operator==(const TovrinError&) const = default;
};
using TovrinState = std::variant<TovrinInitial, TovrinLoading, TovrinLoaded, TovrinError>;

/// The course generator's lists of one project. Once loaded, a failed refresh keeps the
/// lists on screen; before that it shows the failure's text.
class TovrinCubit : public Cubit<TovrinState> {
  Q_OBJECT
 public:
  /// Both lists of a project; TovrinApi (courses, then topics) when empty.
  struct Lists {
    QList<TovrinCourse> courses;
    QList<TovrinTopic> topics;
  };
  using Fetch = std::function<QCoro::Task<Lists>(QString projectId)>;

  explicit TovrinCubit(QString projectId, Fetch fetch = {}, QObject* parent = nullptr);

  /// Publishes loading unless loaded already, then refreshes.
  QCoro::Task<void> load();
  /// Refreshes both lists; never throws. Overlapping refreshes each publish their own
  /// answer as it arrives.
  QCoro::Task<void> _fetch();

  [[nodiscard]] const QString& projectId() const { return projectId_; }

 private:
  QString projectId_;
  Fetch fetch_;
};

}  // namespace hv
