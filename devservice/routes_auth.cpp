// Sign-in peers: the authorization page, the code exchange, the identity sign-in and
// the token refresh. Every sign-in becomes the same development user.

#include "dev_service.h"

#include <QUrl>
#include <QUrlQuery>

namespace hv::dev {
namespace {

int g_tokenSerial = 0;

QString nextIdToken() { return QStringLiteral("dev-id-token-%1").arg(++g_tokenSerial); }

bool isLoopbackRedirect(const QUrl& url) {
  return url.scheme() == QLatin1String("http") &&
         (url.host() == QLatin1String("localhost") || url.host() == QLatin1String("127.0.0.1") ||
          url.host() == QLatin1String("::1"));
}

void install(DevContext& ctx) {
  // Authorization page: redirects straight back to the app's loopback redirect.
  ctx.server.route("GET", "/o/oauth2/v2/auth", [](const test::FakeRequest& r) {
    const QUrl redirect(r.queryValue(QStringLiteral("redirect_uri")));
    if (!isLoopbackRedirect(redirect))
      return test::FakeResponse::text(400, "redirect_uri must be a loopback address");
    QUrl target = redirect;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("code"), QStringLiteral("dev-auth-code"));
    q.addQueryItem(QStringLiteral("state"), r.queryValue(QStringLiteral("state")));
    target.setQuery(q);
    auto response = test::FakeResponse::text(302, "Redirecting to the app...");
    response.withHeader("Location", target.toEncoded());
    return response;
  });

  ctx.server.route("POST", "/token", [](const test::FakeRequest& r) {
    const QUrlQuery form(QString::fromUtf8(r.body));
    if (form.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("authorization_code") ||
        form.queryItemValue(QStringLiteral("code")).isEmpty())
      return test::FakeResponse::json(400, Json{{"error", "invalid_grant"}, {"error_description", "Bad code"}});
    return test::FakeResponse::json(
        200, Json{{"id_token", "dev-google-id-token"}, {"access_token", "dev-access"}, {"expires_in", 3599}, {"token_type", "Bearer"}});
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

  ctx.server.route("POST", "/v1/token", [](const test::FakeRequest& r) {
    const QUrlQuery form(QString::fromUtf8(r.body));
    if (form.queryItemValue(QStringLiteral("refresh_token")).isEmpty())
      return test::FakeResponse::json(400, Json{{"error", {{"message", "INVALID_REFRESH_TOKEN"}}}});
    return test::FakeResponse::json(200, Json{{"id_token", nextIdToken().toStdString()},
                                              {"refresh_token", "dev-refresh-token"},
                                              {"expires_in", "3600"}});
  });
}

const bool registered = registerModule("auth", install);

}  // namespace
}  // namespace hv::dev
