#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace hv {

/// The signed-in user and the session tokens that go with it. One value per session
/// state: every token refresh makes a new one.
struct AuthUser {
  /// The identity service's user id.
  QString uid = {};
  std::optional<QString> email = {};
  std::optional<QString> displayName = {};
  std::optional<QString> photoUrl = {};
  /// The bearer token of every backend call; absent on a session restored offline.
  std::optional<QString> idToken = {};
  std::optional<QString> refreshToken = {};
  /// When idToken stops being valid.
  QDateTime expiresAt = {};

  /// A copy with new tokens and expiry; the identity fields are kept.
  [[nodiscard]] AuthUser copyWithToken(std::optional<QString> newIdToken, std::optional<QString> newRefreshToken,
                                       QDateTime newExpiresAt) const;

  bool operator==(const AuthUser&) const = default;
};

/// A failure of the sign-in flow or of a token refresh. text() is what the sign-in
/// screens show and what the repository inspects: "Exception: " + message, or
/// "TimeoutException: " + message for the end of the browser wait.
class AuthException : public std::runtime_error {
 public:
  enum class Kind { General, Timeout, Cancelled };

  explicit AuthException(const QString& message, Kind kind = Kind::General);

  [[nodiscard]] const QString& message() const { return message_; }
  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] QString text() const;

 private:
  QString message_;
  Kind kind_;
};

/// The text form of any failure as the sign-in package reports it: an AuthException's
/// text(), else the failure's own text.
[[nodiscard]] QString authErrorText(const std::exception& error);
[[nodiscard]] QString authErrorText(std::exception_ptr error);

}  // namespace hv
