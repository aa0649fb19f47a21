#pragma once

#include "auth/auth_state.h"
#include "core/cubit.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

class AuthRepository;

/// The app-wide state of sign-in and the single source of id tokens for backend
/// calls. It turns the repository's session into an AuthState, starts and cancels
/// the browser sign-in and signs out.
class AuthCubit : public Cubit<AuthState> {
  Q_OBJECT
 public:
  /// Starts restoring the stored session at once (state AuthInitial until it ends).
  explicit AuthCubit(AuthRepository& repository, QObject* parent = nullptr);

  /// An id token, refreshed when less than 300 s are left; throws "Not signed in."
  /// when signed out.
  QCoro::Task<QString> getIdToken();

  /// The user of an AuthAuthenticated state; nothing otherwise.
  [[nodiscard]] std::optional<AuthUser> currentUser() const;

  /// Shows AuthAwaitingBrowser and runs the browser sign-in. A failure shows AuthError;
  /// success arrives through the repository's announcement.
  QCoro::Task<void> signInWithGoogle();

  /// Back to the signed-out screen; a sign-in still waiting for the browser is closed.
  void cancelSignIn();

  /// Signs out; the state follows the repository's announcement.
  QCoro::Task<void> signOut();

  [[nodiscard]] AuthRepository& repository() const { return repository_; }

 private:
  QCoro::Task<void> _init();
  void onAuthStateChanged(const std::optional<AuthUser>& user);

  AuthRepository& repository_;
  /// Counts sign-in attempts, so that only the latest one may report its failure.
  int attempt_ = 0;
};

}  // namespace hv
