#include "fake_sign_in_peers.h"

#include <QCryptographicHash>
#include <QTest>

namespace hv::test {

namespace {
QString s256(const QString& verifier) {
  return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
}  // namespace

FakeSignInPeers::FakeSignInPeers() {
  identityAnswer = Json{{"localId", "uid-42"},
                        {"email", "ada@example.invalid"},
                        {"displayName", "Ada"},
                        {"photoUrl", "https://example.invalid/ada.png"},
                        {"idToken", "firebase-id-token-1"},
                        {"refreshToken", "firebase-refresh-token-1"},
                        {"expiresIn", "3600"}};
  exchangeAnswer = Json{{"id_token", kGoogleIdToken}, {"access_token", "google-access"}, {"expires_in", 3599}};
  refreshAnswer = Json{{"id_token", "firebase-id-token-r{serial}"},
                       {"refresh_token", "firebase-refresh-token-2"},
                       {"expires_in", "3600"}};
  QVERIFY(server.listen());

  server.route("GET", "/o/oauth2/v2/auth", [this](const FakeRequest& r) {
    const QString redirect = r.queryValue("redirect_uri");
    if (r.queryValue("client_id") != QLatin1String(kClientId) || r.queryValue("response_type") != "code" ||
        r.queryValue("code_challenge_method") != "S256" || !redirect.startsWith("http://localhost:"))
      return FakeResponse::text(400, "bad authorization request");
    const QString code = QStringLiteral("%1-%2").arg(QLatin1String(kCode)).arg(++codeSerial_);
    challenges_.insert(code, r.queryValue("code_challenge"));
    redirects_.insert(code, redirect);
    QUrl target(redirect);
    QUrlQuery q;
    q.addQueryItem("state", r.queryValue("state"));
    q.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(code)));
    target.setQuery(q);
    auto response = FakeResponse::text(302, "redirecting");
    response.withHeader("Location", target.toEncoded());
    return response;
  });

  server.route("POST", "/token", [this](const FakeRequest& r) {
    const QUrlQuery form(QString::fromUtf8(r.body));
    auto value = [&](const char* key) { return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    const QString code = value("code");
    if (value("client_id") != QLatin1String(kClientId)) exchangeProblems << "client_id";
    if (value("client_secret") != QLatin1String(kClientSecret)) exchangeProblems << "client_secret";
    if (value("grant_type") != "authorization_code") exchangeProblems << "grant_type";
    if (challenges_.contains(code)) {
      if (s256(value("code_verifier")) != challenges_.value(code)) exchangeProblems << "code_verifier";
      if (value("redirect_uri") != redirects_.value(code)) exchangeProblems << "redirect_uri";
    }
    if (holdExchange) {
      return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> reply) { held_.push_back(reply); });
    }
    return FakeResponse::json(exchangeStatus, exchangeAnswer);
  });

  server.route("POST", "/v1/accounts:signInWithIdp", [this](const FakeRequest& r) {
    if (r.queryValue("key") != QLatin1String(kApiKey))
      return FakeResponse::json(400, Json{{"error", {{"message", "API_KEY_INVALID"}}}});
    return FakeResponse::json(identityStatus, identityAnswer);
  });

  server.route("POST", "/v1/token", [this](const FakeRequest& r) {
    if (dropRefresh) return FakeResponse::drop();
    if (r.queryValue("key") != QLatin1String(kApiKey))
      return FakeResponse::json(400, Json{{"error", {{"message", "API_KEY_INVALID"}}}});
    Json answer = refreshAnswer;
    if (answer.contains("id_token") && answer["id_token"].is_string()) {
      QString token = json::toQ(answer["id_token"].get<std::string>());
      token.replace("{serial}", QString::number(++refreshSerial_));
      answer["id_token"] = json::toStd(token);
    }
    return FakeResponse::json(refreshStatus, answer);
  });
}

GoogleAuthSettings FakeSignInPeers::settings() const {
  return GoogleAuthSettings{.clientId = kClientId,
                            .clientSecret = kClientSecret,
                            .firebaseApiKey = kApiKey,
                            .appName = "Halvenor",
                            .logoUrl = server.baseUrl() + "/image/hv_logo.png",
                            .oauthAuthBase = server.baseUrl(),
                            .oauthTokenBase = server.baseUrl(),
                            .identityBase = server.baseUrl(),
                            .secureTokenBase = server.baseUrl()};
}

void FakeSignInPeers::releaseExchange() {
  const auto held = std::exchange(held_, {});
  for (const auto& reply : held) reply->send(FakeResponse::json(exchangeStatus, exchangeAnswer));
}

void TestBrowser::open(const QUrl& url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  lastStatus = 0;
  lastPage.clear();
  lastError = QNetworkReply::NoError;
  QNetworkReply* reply = nam_.get(request);
  pending_ = reply;
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
    lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    lastPage = reply->readAll();
    lastError = reply->error();
    lastUrl = reply->url();
    if (pending_ == reply) pending_ = nullptr;
    reply->deleteLater();
  });
}

bool TestBrowser::waitIdle() {
  return QTest::qWaitFor([this] { return idle(); }, 10000);
}

}  // namespace hv::test
