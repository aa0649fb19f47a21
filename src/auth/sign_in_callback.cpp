#include "auth/sign_in_callback.h"

#include "services/http/http_message.h"

namespace hv {

QUrlQuery signInCallbackQuery(const QByteArray& target) {
  const qsizetype queryStart = target.indexOf('?');
  return QUrlQuery(queryStart < 0 ? QString() : QString::fromUtf8(target.mid(queryStart + 1)));
}

SignInCallback decideSignInCallback(const QUrlQuery& query, const QString& expectedState, const QString& appName) {
  SignInCallback decision;
  if (query.hasQueryItem(QStringLiteral("error"))) {
    decision.failure =
        QStringLiteral("OAuth error: ") + query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    decision.pageMessage = QStringLiteral("Sign-in was cancelled or denied.");
    return decision;
  }
  const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
  const QString returnedState = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
  // Compared without an early exit, so the time taken tells nothing about the state.
  if (!http::constantTimeEquals(returnedState.toUtf8(), expectedState.toUtf8()) || code.isEmpty()) {
    decision.failure = QStringLiteral("State mismatch or missing code.");
    decision.pageMessage = QStringLiteral("Invalid OAuth response.");
    return decision;
  }
  decision.code = code;
  decision.success = true;
  decision.pageMessage =
      QStringLiteral("You're signed in! You can close this tab and return to ") + appName + QLatin1Char('.');
  return decision;
}

}  // namespace hv
