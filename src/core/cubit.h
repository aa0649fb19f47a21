#pragma once

#include <QObject>

#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

namespace hv {

/// Base of every state container: carries the change signal, which templates cannot declare.
class CubitBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  /// True once close() ran; nothing is published afterwards.
  [[nodiscard]] bool isClosed() const { return closed_; }

  /// Ends the container: later publish() calls are ignored.
  virtual void close() { closed_ = true; }

 signals:
  /// A new state was published.
  void changed();

 private:
  bool closed_ = false;
};

namespace detail {
template <typename T>
    struct HasValueEquality : std::bool_constant < requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
} > {};

// std::variant declares operator== for every alternative list; it only compiles when
// each alternative compares, so look inside.
template <typename... Ts>
struct HasValueEquality<std::variant<Ts...>> : std::bool_constant<(HasValueEquality<Ts>::value && ...)> {};
}  // namespace detail

/// True when a state type compares by value. States without operator== compare by
/// identity: every publish notifies.
template <typename T>
inline constexpr bool kStateHasValueEquality = detail::HasValueEquality<T>::value;

/// A state container holding one immutable value of `State`.
///
/// Widgets read state() and listen to changed(); the container's own operations
/// call publish(). Publishing a value equal to the current one notifies nobody.
template <typename State>
class Cubit : public CubitBase {
 public:
  explicit Cubit(State initial, QObject* parent = nullptr) : CubitBase(parent), state_(std::move(initial)) {}

  [[nodiscard]] const State& state() const { return state_; }

 protected:
  /// Makes `next` the current state and notifies, unless the container is closed
  /// or `next` equals the current state.
  void publish(State next) {
    if (isClosed()) return;
    if constexpr (kStateHasValueEquality<State>) {
      if (next == state_) return;
    }
    state_ = std::move(next);
    emit changed();
  }

 private:
  State state_;
};

}  // namespace hv
