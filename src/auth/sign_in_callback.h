#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace hv {

/// What the browser's redirect at the end of a sign-in means: the authorization code, or
/// the failure and the page the browser shows instead.
struct SignInCallback {
  std::optional<QString> code;
  /// Why the sign-in failed (empty on success); never carries the code or the state.
  QString failure;
  QString pageMessage;
  bool success = false;
};

/// The query of a redirect's request target: what follows its first "?" (empty when
/// there is none), read as UTF-8.
[[nodiscard]] QUrlQuery signInCallbackQuery(const QByteArray& target);

/// Reads a redirect's query against the state this sign-in sent: an "error" item is a
/// refusal; otherwise the "state" must equal `expectedState` (compared in constant time)
/// and the "code" must not be empty. `appName` names the app on the success page.
[[nodiscard]] SignInCallback decideSignInCallback(const QUrlQuery& query, const QString& expectedState,
                                                  const QString& appName);

}  // namespace hv
