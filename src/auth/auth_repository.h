#pragma once

#include "auth/auth_user.h"
#include "auth/desktop_google_auth_service.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// Owns the session of the signed-in user for the life of the window: restores it
/// from the secure store at start, signs in through the browser, hands out id tokens
/// (refreshed shortly before they expire), signs out, and announces every change of
/// user on authStateChanges.
class AuthRepository : public QObject {
  Q_OBJECT
 public:
  /// A token with less than this left is refreshed before it is handed out.
  static constexpr qint64 kRefreshMarginSeconds = 300;

  /// Creates the sign-in service from the build settings.
  explicit AuthRepository(GoogleAuthEnvironment environment = {}, QObject* parent = nullptr);
  AuthRepository(GoogleAuthSettings settings, GoogleAuthEnvironment environment, QObject* parent = nullptr);

  [[nodiscard]] const QString& appName() const { return appName_; }
  [[nodiscard]] const QString& logoUrl() const { return logoUrl_; }
  /// The clock the session runs on (token expiry, the restore page's spinner).
  [[nodiscard]] Clock& clock() const { return *clock_; }
  [[nodiscard]] const std::optional<AuthUser>& currentUser() const { return currentUser_; }

  /// Restores the stored session: the user (possibly without an id token when the
  /// refresh could not reach the service), or nothing when signed out. Not announced.
  QCoro::Task<std::optional<AuthUser>> restoreSession();

  /// The current id token, refreshed first when less than kRefreshMarginSeconds are
  /// left. Throws "Not signed in." when nobody is.
  QCoro::Task<QString> getIdToken();

  /// Runs the browser sign-in; the new user becomes current and is announced.
  /// Failures pass through and leave the current user as it was.
  QCoro::Task<void> signInWithGoogle();

  /// Ends a browser sign-in that still waits for its callback (its server closes).
  void cancelSignIn();

  /// Forgets the user, announces the sign-out, then clears the secure store (whose
  /// failure reaches the caller).
  QCoro::Task<void> signOut();

 signals:
  /// The user changed: a user, or nothing for signed out. Delivered after the
  /// operation that caused it has returned.
  void authStateChanges(const std::optional<hv::AuthUser>& user);

 private:
  void announce(std::optional<AuthUser> user);
  [[nodiscard]] QDateTime now() const;

  QString appName_;
  QString logoUrl_;
  Clock* clock_;
  DesktopGoogleAuthService* service_;
  std::optional<AuthUser> currentUser_;
};

}  // namespace hv
