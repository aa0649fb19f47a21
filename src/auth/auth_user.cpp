#include "auth/auth_user.h"

namespace hv {

AuthUser AuthUser::copyWithToken(std::optional<QString> newIdToken, std::optional<QString> newRefreshToken,
                                 QDateTime newExpiresAt) const {
  AuthUser next = *this;
  next.idToken = std::move(newIdToken);
  next.refreshToken = std::move(newRefreshToken);
  next.expiresAt = std::move(newExpiresAt);
  return next;
}

AuthException::AuthException(const QString& message, Kind kind)
    : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}

QString AuthException::text() const {
  return (kind_ == Kind::Timeout ? QStringLiteral("TimeoutException: ") : QStringLiteral("Exception: ")) + message_;
}

QString authErrorText(const std::exception& error) {
  if (const auto* auth = dynamic_cast<const AuthException*>(&error)) return auth->text();
  return QString::fromUtf8(error.what());
}

QString authErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return authErrorText(e);
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace hv
