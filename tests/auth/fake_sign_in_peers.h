#pragma once

#include "auth/desktop_google_auth_service.h"
#include "fake_http_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace hv::test {

/// The four sign-in peers on one loopback fake server: the authorization page
/// (redirects back with a code), the code exchange (checks client, redirect URI and
/// PKCE), the identity sign-in and the token refresh. Tests change the answers.
class FakeSignInPeers {
 public:
  FakeSignInPeers();

  [[nodiscard]] GoogleAuthSettings settings() const;
  FakeHttpServer server;

  /// What the identity sign-in answers (a full user by default).
  Json identityAnswer;
  int identityStatus = 200;
  /// What the code exchange answers when the request checks out.
  Json exchangeAnswer;
  int exchangeStatus = 200;
  /// Hold exchange answers until releaseExchange().
  bool holdExchange = false;
  /// What the refresh answers; "{serial}" in id_token is replaced by a counter.
  Json refreshAnswer;
  int refreshStatus = 200;
  bool dropRefresh = false;

  void releaseExchange();
  [[nodiscard]] int heldExchanges() const { return static_cast<int>(held_.size()); }
  [[nodiscard]] int refreshCount() const { return static_cast<int>(server.requestsTo("/v1/token").size()); }
  /// Failures of the exchange's checks (wrong secret, redirect URI, verifier), for asserts.
  QStringList exchangeProblems;

  static constexpr const char* kClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.invalid";
  static constexpr const char* kClientSecret = "test-client-secret-Qx7";
  static constexpr const char* kApiKey = "test-api-key-Zr9";
  static constexpr const char* kCode = "4/test-auth-code";
  static constexpr const char* kGoogleIdToken = "google-id-token-abc";

 private:
  QHash<QString, QString> challenges_;  // code -> challenge
  QHash<QString, QString> redirects_;   // code -> redirect_uri
  std::vector<std::shared_ptr<DeferredReply>> held_;
  int refreshSerial_ = 0;
  int codeSerial_ = 0;
};

/// A stand-in for the user's browser: opens a URL and follows redirects, like the
/// real one would, and remembers the last page.
class TestBrowser {
 public:
  /// GETs `url`, following redirects; the result lands in lastStatus/lastPage.
  void open(const QUrl& url);
  /// True once the last open() has ended.
  [[nodiscard]] bool idle() const { return !pending_; }
  /// Runs the event loop until the last open() ended (false after 10 s).
  bool waitIdle();

  int lastStatus = 0;
  QByteArray lastPage;
  QNetworkReply::NetworkError lastError = QNetworkReply::NoError;
  QUrl lastUrl;

 private:
  QNetworkAccessManager nam_;
  QPointer<QNetworkReply> pending_;
};

}  // namespace hv::test
