#pragma once

#include "api/http.h"
#include "auth/auth_user.h"
#include "auth/sign_in_callback.h"
#include "core/json.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace hv {

class LoopbackRedirectServer;
class UrlLauncher;

/// The fixed values the sign-in runs with (build settings and the product's name).
struct GoogleAuthSettings {
  QString clientId;
  QString clientSecret;
  QString firebaseApiKey;
  QString appName;
  QString logoUrl;
  /// Hosts of the four endpoints (scheme and host, no trailing slash).
  QString oauthAuthBase;
  QString oauthTokenBase;
  QString identityBase;
  QString secureTokenBase;

  /// The build's settings, with the product name "Halvenor".
  [[nodiscard]] static GoogleAuthSettings fromBuild();
};

/// What the sign-in service runs on; the defaults are the real ones.
struct GoogleAuthEnvironment {
  Clock* clock = &Clock::system();
  /// Null: UrlLauncher::instance() at the time of use.
  UrlLauncher* launcher = nullptr;
  /// The loopback port of the redirect. Tests that run side by side give 0 (any free
  /// port; the redirect URI then names that port).
  quint16 port = 52533;
};

/// Signs the user in with Google through the system browser and turns the Google
/// identity into an identity-service session; later refreshes its id token.
///
/// The browser is sent to the OAuth authorization page with a loopback redirect to
/// a short-lived local server; the code that comes back (with PKCE) is exchanged for a
/// Google id token, which signs in to the identity service. The service keeps no
/// session of its own: it stores the new session once and returns the user.
class DesktopGoogleAuthService : public QObject {
  Q_OBJECT
 public:
  static constexpr quint16 kRedirectPort = 52533;
  static constexpr const char* kCallbackPath = "/auth/callback";
  /// How long the browser has to come back.
  static constexpr qint64 kCallbackWaitMs = 300'000;

  explicit DesktopGoogleAuthService(GoogleAuthSettings settings, GoogleAuthEnvironment environment = {},
                                    QObject* parent = nullptr);
  ~DesktopGoogleAuthService() override;

  /// The whole browser flow; throws AuthException (see its texts), a bind, transport or
  /// JSON failure.
  QCoro::Task<AuthUser> signInWithGoogle();

  /// `user` with a fresh id token, refresh token and expiry. `user.refreshToken` must be set.
  QCoro::Task<AuthUser> refreshIdToken(AuthUser user);

  /// Ends a sign-in that is waiting for the browser: the loopback server closes (so the
  /// port is free for the next attempt) and that sign-in fails as cancelled. A sign-in
  /// past the callback is not affected.
  void cancelSignIn();

  /// True while a sign-in waits for the browser's callback.
  [[nodiscard]] bool isWaitingForBrowser() const;

  /// "http://localhost:<port>/auth/callback"; byte for byte what the OAuth client has
  /// registered for the product port.
  [[nodiscard]] static QString redirectUriFor(quint16 port);

  /// Reads "expiresIn"/"expires_in": a number or numeric text taken as whole seconds;
  /// 3600 when absent or not an integer.
  [[nodiscard]] static qint64 parseExpiresIn(const Json* value);

  /// The sign-in result page served to the browser.
  [[nodiscard]] static QByteArray resultPage(const QString& appName, const QString& logoUrl, const QString& message,
                                             bool success);

 private:
  struct Pkce {
    QString verifier;
    QString challenge;
  };
  [[nodiscard]] SignInCallback decideCallback(const QUrlQuery& query, const QString& state) const;
  [[nodiscard]] UrlLauncher& launcher() const;

  QCoro::Task<QString> _waitForCode(LoopbackRedirectServer* server, QString state);
  QCoro::Task<QString> exchangeCode(QString code, QString redirectUri, QString codeVerifier);
  QCoro::Task<AuthUser> signInToIdentity(QString googleIdToken);
  QCoro::Task<void> storeSession(const AuthUser& user);
  [[nodiscard]] QByteArray _writeHtml(const QString& message, bool success) const;
  [[nodiscard]] static QString _randomState();
  [[nodiscard]] static Pkce makePkce();
  [[nodiscard]] QUrl authorizationUrl(const QString& redirectUri, const QString& state, const QString& challenge) const;
  /// A POST whose transport failure text never carries the query (the API key).
  QCoro::Task<HttpResponse> post(QUrl url, QByteArray contentType, QByteArray body);

  GoogleAuthSettings settings_;
  GoogleAuthEnvironment env_;
  std::unique_ptr<QNetworkAccessManager> nam_;
  QPointer<LoopbackRedirectServer> waiting_;
};

}  // namespace hv
