#include "auth/auth_repository.h"

#include "auth/desktop_session_store.h"
#include "core/log.h"

#include <QMetaObject>
#include <QPointer>

namespace hv {

namespace {

// Failure texts of the identity service that mean the stored session is dead
// (expired or revoked refresh token, deleted or disabled account), as opposed to
// the service being out of reach.
bool isAuthError(const QString& failure) {
  const QString lower = failure.toLower();
  for (const char* marker :
       {"token_expired", "invalid_refresh_token", "invalid_grant", "user_disabled", "user_not_found"})
    if (lower.contains(QLatin1String(marker))) return true;
  return false;
}

StoredSession sessionOf(const AuthUser& user) {
  return {.displayName = user.displayName,
          .email = user.email,
          .photoUrl = user.photoUrl,
          .refreshToken = user.refreshToken.value_or(QString()),
          .uid = user.uid};
}

}  // namespace

AuthRepository::AuthRepository(GoogleAuthEnvironment environment, QObject* parent)
    : AuthRepository(GoogleAuthSettings::fromBuild(), environment, parent) {}

AuthRepository::AuthRepository(GoogleAuthSettings settings, GoogleAuthEnvironment environment, QObject* parent)
    : QObject(parent),
      appName_(settings.appName),
      logoUrl_(settings.logoUrl),
      clock_(environment.clock),
      service_(new DesktopGoogleAuthService(std::move(settings), environment, this)) {}

QDateTime AuthRepository::now() const { return clock_->now(); }

void AuthRepository::announce(std::optional<AuthUser> user) {
  QMetaObject::invokeMethod(
      this, [this, user = std::move(user)] { emit authStateChanges(user); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<AuthUser>> AuthRepository::restoreSession() {
  QPointer<AuthRepository> self(this);
  std::optional<QString> refreshToken;
  StoredUserFields fields;
  try {
    refreshToken = co_await DesktopSessionStore::readRefreshToken();
    hvLog("Auth") << "restoreSession: refreshToken="
                  << (refreshToken ? QStringLiteral("found(%1 chars)").arg(refreshToken->size())
                                   : QStringLiteral("NULL"));
    if (!refreshToken) co_return std::nullopt;
    fields = co_await DesktopSessionStore::readUserFields();
    hvLog("Auth") << "restoreSession: uid=" << fields.uid.value_or(QStringLiteral("null"))
                  << ", email=" << fields.email.value_or(QStringLiteral("null"));
  } catch (const std::exception& e) {
    hvLog("Auth") << "restoreSession: storage read error: " << authErrorText(e);
    co_return std::nullopt;
  }
  if (!self) co_return std::nullopt;

  if (!fields.uid) {
    try {
      co_await DesktopSessionStore::clear();
    } catch (const std::exception& e) {
      hvLog("Auth") << "restoreSession: could not clear the stored session: " << authErrorText(e);
    }
    co_return std::nullopt;
  }

  AuthUser provisional{.uid = *fields.uid,
                       .email = fields.email,
                       .displayName = fields.displayName,
                       .photoUrl = fields.photoUrl,
                       .idToken = std::nullopt,
                       .refreshToken = refreshToken,
                       .expiresAt = now().addSecs(-1)};

  hvLog("Auth") << "restoreSession: attempting token refresh...";
  std::exception_ptr failure;
  try {
    AuthUser refreshed = co_await service_->refreshIdToken(provisional);
    if (!self) co_return std::nullopt;
    hvLog("Auth") << "restoreSession: token refresh OK";
    currentUser_ = refreshed;
    // The store was read a moment ago: only what the refresh changed is written back.
    const StoredSession fresh = sessionOf(refreshed);
    const StoredSession stored = sessionOf(provisional);
    co_await DesktopSessionStore::saveChanges(fresh, stored);
    co_return refreshed;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return std::nullopt;

  const QString text = authErrorText(failure);
  const bool authError = isAuthError(text);
  hvLog("Auth") << "restoreSession: token refresh error: " << text << " (isAuthError=" << (authError ? "true" : "false")
                << ")";
  if (authError) {
    currentUser_.reset();
    try {
      co_await DesktopSessionStore::clear();
    } catch (const std::exception& e) {
      hvLog("Auth") << "restoreSession: could not clear the stored session: " << authErrorText(e);
    }
    co_return std::nullopt;
  }
  // Offline or service trouble: signed in without a token; the expiry in the past
  // makes the first getIdToken try again.
  currentUser_ = provisional;
  co_return provisional;
}

QCoro::Task<QString> AuthRepository::getIdToken() {
  if (!currentUser_) throw AuthException(QStringLiteral("Not signed in."));
  if (now() > currentUser_->expiresAt.addSecs(-kRefreshMarginSeconds)) {
    QPointer<AuthRepository> self(this);
    AuthUser refreshed = co_await service_->refreshIdToken(*currentUser_);
    if (!self) throw AuthException(QStringLiteral("Not signed in."));
    currentUser_ = refreshed;
    announce(refreshed);
    co_await DesktopSessionStore::save(sessionOf(refreshed));
    if (!self) throw AuthException(QStringLiteral("Not signed in."));
    if (!refreshed.idToken) throw AuthException(QStringLiteral("No id token."));
    co_return QString(*refreshed.idToken);
  }
  if (!currentUser_->idToken) throw AuthException(QStringLiteral("No id token."));
  co_return QString(*currentUser_->idToken);  // a copy: co_return moves from lvalues
}

QCoro::Task<void> AuthRepository::signInWithGoogle() {
  QPointer<AuthRepository> self(this);
  AuthUser user = co_await service_->signInWithGoogle();
  if (!self) co_return;
  currentUser_ = user;
  announce(user);
}

void AuthRepository::cancelSignIn() { service_->cancelSignIn(); }

QCoro::Task<void> AuthRepository::signOut() {
  currentUser_.reset();
  announce(std::nullopt);
  co_await DesktopSessionStore::clear();
}

}  // namespace hv
