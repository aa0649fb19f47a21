#include "auth/auth_cubit.h"

#include "auth/auth_repository.h"

#include <QPointer>

namespace hv {

AuthCubit::AuthCubit(AuthRepository& repository, QObject* parent)
    : Cubit<AuthState>(AuthInitial{}, parent), repository_(repository) {
  _init();  // runs on by itself; the task is not awaited
}

QCoro::Task<void> AuthCubit::_init() {
  QPointer<AuthCubit> self(this);
  const std::optional<AuthUser> restored = co_await repository_.restoreSession();
  if (!self) co_return;
  if (restored)
    publish(AuthAuthenticated{*restored});
  else
    publish(AuthUnauthenticated{});
  connect(&repository_, &AuthRepository::authStateChanges, this, &AuthCubit::onAuthStateChanged);
}

void AuthCubit::onAuthStateChanged(const std::optional<AuthUser>& user) {
  if (user) {
    publish(AuthAuthenticated{*user});
  } else if (!std::holds_alternative<AuthAwaitingBrowser>(state())) {
    // A sign-out while the browser flow runs leaves that screen in place.
    publish(AuthUnauthenticated{});
  }
}

QCoro::Task<QString> AuthCubit::getIdToken() { return repository_.getIdToken(); }

std::optional<AuthUser> AuthCubit::currentUser() const {
  if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state())) return signedIn->user;
  return std::nullopt;
}

QCoro::Task<void> AuthCubit::signInWithGoogle() {
  QPointer<AuthCubit> self(this);
  const int attempt = ++attempt_;
  publish(AuthAwaitingBrowser{repository_.appName(), repository_.logoUrl()});
  try {
    co_await repository_.signInWithGoogle();
  } catch (const std::exception& e) {
    // Only the latest attempt, and only while its screen still shows, turns into an
    // error: a cancelled attempt ends quietly on the login screen.
    if (self && attempt == attempt_ && std::holds_alternative<AuthAwaitingBrowser>(state()))
      publish(AuthError{authErrorText(e)});
  }
}

void AuthCubit::cancelSignIn() {
  publish(AuthUnauthenticated{});
  repository_.cancelSignIn();
}

QCoro::Task<void> AuthCubit::signOut() { co_await repository_.signOut(); }

}  // namespace hv
