#include "auth/desktop_google_auth_service.h"

#include "auth/desktop_session_store.h"
#include "auth/loopback_redirect_server.h"
#include "config/env.h"
#include "core/log.h"
#include "platform/url_launcher.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QRandomGenerator>

namespace hv {

namespace {

// The identity service's provider id for Google accounts.
constexpr const char* kGoogleProviderId = "google.com";

QString base64Url(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray secureRandomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  auto* generator = QRandomGenerator::system();
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>(generator->bounded(256));
  return bytes;
}

// A value of an error answer as the failure texts show it; "null" when absent.
QString errorValue(const Json* value) {
  if (!value || value->is_null()) return QStringLiteral("null");
  if (value->is_string()) return json::toQ(value->get<std::string>());
  return QString::fromUtf8(json::dump(*value));
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// "error.message" of an identity-service error answer.
QString identityErrorMessage(const Json& body) {
  const Json* error = member(body, "error");
  return errorValue(error ? member(*error, "message") : nullptr);
}

}  // namespace

GoogleAuthSettings GoogleAuthSettings::fromBuild() {
  return GoogleAuthSettings{
      .clientId = Env::oauthClientId(),
      .clientSecret = Env::oauthClientSecret(),
      .firebaseApiKey = Env::firebaseApiKey(),
      .appName = QStringLiteral("Halvenor"),
      .logoUrl = Env::logoUrl(),
      .oauthAuthBase = Env::oauthAuthBase(),
      .oauthTokenBase = Env::oauthTokenBase(),
      .identityBase = Env::identityBase(),
      .secureTokenBase = Env::secureTokenBase(),
  };
}

DesktopGoogleAuthService::DesktopGoogleAuthService(GoogleAuthSettings settings, GoogleAuthEnvironment environment,
                                                   QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      env_(environment),
      nam_(std::make_unique<QNetworkAccessManager>()) {}

DesktopGoogleAuthService::~DesktopGoogleAuthService() = default;

QString DesktopGoogleAuthService::redirectUriFor(quint16 port) {
  return QStringLiteral("http://localhost:%1%2").arg(port).arg(QLatin1String(kCallbackPath));
}

UrlLauncher& DesktopGoogleAuthService::launcher() const {
  return env_.launcher ? *env_.launcher : UrlLauncher::instance();
}

bool DesktopGoogleAuthService::isWaitingForBrowser() const { return waiting_ && waiting_->isListening(); }

void DesktopGoogleAuthService::cancelSignIn() {
  if (waiting_) waiting_->close();
}

QString DesktopGoogleAuthService::_randomState() { return QString::fromLatin1(secureRandomBytes(16).toHex()); }

DesktopGoogleAuthService::Pkce DesktopGoogleAuthService::makePkce() {
  Pkce pkce;
  pkce.verifier = base64Url(secureRandomBytes(32));
  pkce.challenge = base64Url(QCryptographicHash::hash(pkce.verifier.toLatin1(), QCryptographicHash::Sha256));
  return pkce;
}

QUrl DesktopGoogleAuthService::authorizationUrl(const QString& redirectUri, const QString& state,
                                                const QString& challenge) const {
  QUrl url(settings_.oauthAuthBase + QStringLiteral("/o/oauth2/v2/auth"));
  url.setQuery(QString::fromLatin1(Http::formEncode({
                   {QStringLiteral("client_id"), settings_.clientId},
                   {QStringLiteral("redirect_uri"), redirectUri},
                   {QStringLiteral("response_type"), QStringLiteral("code")},
                   {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                   {QStringLiteral("state"), state},
                   {QStringLiteral("access_type"), QStringLiteral("offline")},
                   {QStringLiteral("prompt"), QStringLiteral("select_account")},
                   {QStringLiteral("code_challenge"), challenge},
                   {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
               })),
               QUrl::StrictMode);
  return url;
}

SignInCallback DesktopGoogleAuthService::decideCallback(const QUrlQuery& query, const QString& state) const {
  return decideSignInCallback(query, state, settings_.appName);
}

QByteArray DesktopGoogleAuthService::_writeHtml(const QString& message, bool success) const {
  return resultPage(settings_.appName, settings_.logoUrl, message, success);
}

QCoro::Task<AuthUser> DesktopGoogleAuthService::signInWithGoogle() {
  QPointer<DesktopGoogleAuthService> self(this);
  const QString state = _randomState();
  auto* server = new LoopbackRedirectServer(
      QString::fromLatin1(kCallbackPath),
      [this, state](const QUrlQuery& query) {
        const SignInCallback decision = decideCallback(query, state);
        return _writeHtml(decision.pageMessage, decision.success);
      },
      *env_.clock, this);
  if (const auto bindError = server->listen(env_.port)) {
    delete server;
    throw AuthException(*bindError);
  }

  const QString redirectUri = redirectUriFor(server->port());
  const Pkce pkce = makePkce();
  bool opened = false;
  try {
    opened = launcher().open(authorizationUrl(redirectUri, state, pkce.challenge));
  } catch (...) {
    opened = false;
  }
  if (!opened) {
    server->close();
    server->deleteLater();
    throw AuthException(QStringLiteral("Could not open browser for Google Sign-In."));
  }

  waiting_ = server;
  server->startTimeout(kCallbackWaitMs);
  QString code;
  try {
    code = co_await _waitForCode(server, state);
  } catch (...) {
    server->deleteLater();
    throw;
  }
  server->deleteLater();
  if (!self) throw AuthException(QStringLiteral("Sign-in was cancelled."), AuthException::Kind::Cancelled);

  const QString googleIdToken = co_await exchangeCode(code, redirectUri, pkce.verifier);
  if (!self) throw AuthException(QStringLiteral("Sign-in was cancelled."), AuthException::Kind::Cancelled);
  AuthUser user = co_await signInToIdentity(googleIdToken);
  if (!self) throw AuthException(QStringLiteral("Sign-in was cancelled."), AuthException::Kind::Cancelled);
  co_await storeSession(user);
  co_return user;
}

QCoro::Task<QString> DesktopGoogleAuthService::_waitForCode(LoopbackRedirectServer* server, QString state) {
  const LoopbackRedirectServer::Result result = co_await server->wait();
  switch (result.outcome) {
    case LoopbackRedirectServer::Outcome::TimedOut:
      throw AuthException(QStringLiteral("Sign-in timed out after 5 minutes."), AuthException::Kind::Timeout);
    case LoopbackRedirectServer::Outcome::Closed:
      throw AuthException(QStringLiteral("Sign-in was cancelled."), AuthException::Kind::Cancelled);
    case LoopbackRedirectServer::Outcome::Callback:
      break;
  }
  const SignInCallback decision = decideCallback(result.query, state);
  if (!decision.code) throw AuthException(decision.failure);
  co_return *decision.code;
}

QCoro::Task<HttpResponse> DesktopGoogleAuthService::post(QUrl url, QByteArray contentType, QByteArray body) {
  HeaderMap headers;
  headers.insert(QStringLiteral("Content-Type"), QString::fromLatin1(contentType));
  // The request fails when this service (and with it its network manager) goes away while
  // it waits, so nothing of `this` is read after the wait.
  const QString apiKey = settings_.firebaseApiKey;
  try {
    co_return co_await Http::send(*nam_, "POST", url, headers, body);
  } catch (const TransportError& error) {
    // Transport texts may quote the URL; its query carries the API key.
    QString text = QString::fromUtf8(error.what());
    QUrl bare = url;
    bare.setQuery(QString());
    text.replace(url.toString(), bare.toString());
    text.replace(QString::fromUtf8(url.toEncoded()), bare.toString());
    if (!apiKey.isEmpty()) text.replace(apiKey, QStringLiteral("<key>"));
    throw TransportError(text.toStdString());
  }
}

QCoro::Task<QString> DesktopGoogleAuthService::exchangeCode(QString code, QString redirectUri, QString codeVerifier) {
  const QByteArray form = Http::formEncode({
      {QStringLiteral("code"), code},
      {QStringLiteral("client_id"), settings_.clientId},
      {QStringLiteral("client_secret"), settings_.clientSecret},
      {QStringLiteral("redirect_uri"), redirectUri},
      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
      {QStringLiteral("code_verifier"), codeVerifier},
  });
  const HttpResponse response = co_await post(QUrl(settings_.oauthTokenBase + QStringLiteral("/token")),
                                              "application/x-www-form-urlencoded", form);
  const Json body = json::parse(response.body);
  if (response.status != 200) {
    throw AuthException(
        QStringLiteral("Token exchange failed [%1]: %2 \u2014 %3\nredirect_uri used: %4")
            .arg(response.status)
            .arg(errorValue(member(body, "error")), errorValue(member(body, "error_description")), redirectUri));
  }
  json::requireObject(body, "token answer");
  co_return json::requireText(body, "id_token");
}

QCoro::Task<AuthUser> DesktopGoogleAuthService::signInToIdentity(QString googleIdToken) {
  QUrl url(settings_.identityBase + QStringLiteral("/v1/accounts:signInWithIdp"));
  url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(settings_.firebaseApiKey)));
  const Json request{
      {"postBody", json::toStd(QStringLiteral("id_token=") + googleIdToken + QStringLiteral("&providerId=") +
                               QLatin1String(kGoogleProviderId))},
      {"requestUri", "http://localhost"},
      {"returnIdpCredential", true},
      {"returnSecureToken", true},
  };
  const HttpResponse response = co_await post(url, "application/json", json::dump(request));
  const Json body = json::parse(response.body);
  if (response.status != 200)
    throw AuthException(QStringLiteral("Firebase sign-in failed: ") + identityErrorMessage(body));
  json::requireObject(body, "sign-in answer");
  AuthUser user;
  user.uid = json::requireText(body, "localId");
  user.email = json::optText(body, "email");
  user.displayName = json::optText(body, "displayName");
  user.photoUrl = json::optText(body, "photoUrl");
  user.idToken = json::optText(body, "idToken");
  user.refreshToken = json::optText(body, "refreshToken");
  user.expiresAt = env_.clock->now().addSecs(parseExpiresIn(member(body, "expiresIn")));
  co_return user;
}

QCoro::Task<void> DesktopGoogleAuthService::storeSession(const AuthUser& user) {
  if (!user.refreshToken) {
    hvLog("Auth") << "signIn: WARNING \u2014 session save failed: the sign-in answer has no refresh token";
    co_return;
  }
  try {
    StoredSession session{.displayName = user.displayName,
                          .email = user.email,
                          .photoUrl = user.photoUrl,
                          .refreshToken = *user.refreshToken,
                          .uid = user.uid};
    co_await DesktopSessionStore::save(std::move(session));
    hvLog("Auth") << "signIn: session saved for uid=" << user.uid;
  } catch (const std::exception& e) {
    hvLog("Auth") << "signIn: WARNING \u2014 session save failed: " << authErrorText(e);
  }
}

QCoro::Task<AuthUser> DesktopGoogleAuthService::refreshIdToken(AuthUser user) {
  QUrl url(settings_.secureTokenBase + QStringLiteral("/v1/token"));
  url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(settings_.firebaseApiKey)));
  const QByteArray form = Http::formEncode({
      {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
      {QStringLiteral("refresh_token"), user.refreshToken.value_or(QString())},
  });
  const HttpResponse response = co_await post(url, "application/x-www-form-urlencoded", form);
  const Json body = json::parse(response.body);
  if (response.status != 200)
    throw AuthException(QStringLiteral("Token refresh failed: ") + identityErrorMessage(body));
  json::requireObject(body, "refresh answer");
  const qint64 expiresIn = parseExpiresIn(member(body, "expires_in"));
  const QString idToken = json::requireText(body, "id_token");
  const QString refreshToken = json::requireText(body, "refresh_token");
  co_return user.copyWithToken(idToken, refreshToken, env_.clock->now().addSecs(expiresIn));
}

qint64 DesktopGoogleAuthService::parseExpiresIn(const Json* value) {
  constexpr qint64 kDefaultSeconds = 3600;
  if (!value) return kDefaultSeconds;
  QString text;
  if (value->is_string())
    text = json::toQ(value->get<std::string>());
  else if (value->is_number_integer())
    return value->get<std::int64_t>();
  else
    return kDefaultSeconds;  // 3600.0, true, null and the like do not read as an integer
  bool ok = false;
  const qint64 seconds = text.trimmed().toLongLong(&ok);
  return ok ? seconds : kDefaultSeconds;
}

}  // namespace hv
