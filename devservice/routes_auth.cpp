// Sign-in peers: the authorization page, the code exchange, the identity sign-in and
// the token refresh. Every sign-in becomes the same development user.

#include "dev_service.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QUrlQuery>

namespace hv::dev {
namespace {

int g_tokenSerial = 0;
int g_codeSerial = 0;
// code -> the PKCE challenge sent with its authorization request (empty: none sent).
QHash<QString, QString> g_challenges;

QString s256(const QString& verifier) {
  return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A small stand-in of the product logo: a rounded tile with a bolt.
QByteArray logoPng() {
  QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x50, 0xD3));
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
    QPainterPath bolt;
    bolt.moveTo(72, 18);
    bolt.lineTo(34, 70);
    bolt.lineTo(62, 70);
    bolt.lineTo(54, 110);
    bolt.lineTo(94, 56);
    bolt.lineTo(66, 56);
    bolt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bolt);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

QString nextIdToken() { return QStringLiteral("dev-id-token-%1").arg(++g_tokenSerial); }

bool isLoopbackRedirect(const QUrl& url) {
  return url.scheme() == QLatin1String("http") &&
         (url.host() == QLatin1String("localhost") || url.host() == QLatin1String("127.0.0.1") ||
          url.host() == QLatin1String("::1"));
}

void installAuthModule(DevContext& ctx) {
  // Authorization page: redirects straight back to the app's loopback redirect.
  ctx.server.route("GET", "/o/oauth2/v2/auth", [](const test::FakeRequest& r) {
    const QUrl redirect(r.queryValue(QStringLiteral("redirect_uri")));
    if (!isLoopbackRedirect(redirect)) return test::FakeResponse::text(400, "redirect_uri must be a loopback address");
    const QString method = r.queryValue(QStringLiteral("code_challenge_method"));
    if (!method.isEmpty() && method != QLatin1String("S256"))
      return test::FakeResponse::text(400, "code_challenge_method must be S256");
    const QString code = QStringLiteral("dev-auth-code-%1").arg(++g_codeSerial);
    g_challenges.insert(code, r.queryValue(QStringLiteral("code_challenge")));
    QUrl target = redirect;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("code"), code);
    q.addQueryItem(QStringLiteral("state"), r.queryValue(QStringLiteral("state")));
    target.setQuery(q);
    auto response = test::FakeResponse::text(302, "Redirecting to the app...");
    response.withHeader("Location", target.toEncoded());
    return response;
  });

  ctx.server.route("POST", "/token", [](const test::FakeRequest& r) {
    const QUrlQuery form(QString::fromUtf8(r.body));
    const QString code = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (form.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("authorization_code") || code.isEmpty())
      return test::FakeResponse::json(400, Json{{"error", "invalid_grant"}, {"error_description", "Bad code"}});
    // A code is good once; when its authorization request carried a PKCE challenge,
    // the verifier must match it.
    if (g_challenges.contains(code)) {
      const QString challenge = g_challenges.take(code);
      const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded);
      if (!challenge.isEmpty() && s256(verifier) != challenge)
        return test::FakeResponse::json(
            400, Json{{"error", "invalid_grant"}, {"error_description", "PKCE verification failed"}});
    }
    return test::FakeResponse::json(200, Json{{"id_token", "dev-google-id-token"},
                                              {"access_token", "dev-access"},
                                              {"expires_in", 3599},
                                              {"token_type", "Bearer"}});
  });

  ctx.server.route("POST", "/v1/accounts:signInWithIdp", [](const test::FakeRequest&) {
    return test::FakeResponse::json(200, Json{{"localId", kDevUserId},
                                              {"email", "dev@halvenor.invalid"},
                                              {"displayName", "Dev User"},
                                              {"photoUrl", ""},
                                              {"idToken", nextIdToken().toStdString()},
                                              {"refreshToken", "dev-refresh-token"},
                                              {"expiresIn", "3600"}});
  });

  ctx.server.route("GET", "/static/hv_logo.png", [](const test::FakeRequest&) {
    static const QByteArray png = logoPng();
    return test::FakeResponse::text(200, png, "image/png");
  });

  ctx.server.route("POST", "/v1/token", [](const test::FakeRequest& r) {
    const QUrlQuery form(QString::fromUtf8(r.body));
    if (form.queryItemValue(QStringLiteral("refresh_token")).isEmpty())
      return test::FakeResponse::json(400, Json{{"error", {{"message", "INVALID_REFRESH_TOKEN"}}}});
    return test::FakeResponse::json(200, Json{{"id_token", nextIdToken().toStdString()},
                                              {"refresh_token", "dev-refresh-token"},
                                              {"expires_in", "3600"}});
  });
}

const bool authRegistered = registerModule("auth", installAuthModule);

}  // namespace
}  // namespace hv::dev
