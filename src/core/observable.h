#pragma once

#include <QObject>

#include <utility>

namespace hv {

/// Base of Observable<T>: holds the change signal.
class ObservableBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  /// The value changed.
  void changed();
};

/// A value that notifies its listeners when it is set to something different.
template <typename T>
class Observable : public ObservableBase {
 public:
  explicit Observable(T initial = T{}, QObject* parent = nullptr)
      : ObservableBase(parent), value_(std::move(initial)) {}

  [[nodiscard]] const T& value() const { return value_; }

  /// Stores `next`; notifies only when it differs from the current value.
  void set(T next) {
    if (next == value_) return;
    value_ = std::move(next);
    emit changed();
  }

 private:
  T value_;
};

}  // namespace hv
