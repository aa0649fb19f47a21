#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace hv {

/// The error of a backend call.
class ApiException : public std::exception {
 public:
  ApiException(QString message, int status, QString body = {}, std::optional<QString> code = std::nullopt);

  /// The error of a non-2xx answer: "<operation> failed (HTTP <status>)", unless the
  /// JSON body carries a non-blank "message"; "code" is taken when it is non-empty text.
  [[nodiscard]] static ApiException fromResponse(const QString& operation, int status, const QString& body);

  /// "Network error", status 0, with the failure's text as body.
  [[nodiscard]] static ApiException network(const QString& failure);

  [[nodiscard]] const QString& message() const { return message_; }
  [[nodiscard]] int status() const { return status_; }
  [[nodiscard]] const QString& body() const { return body_; }
  [[nodiscard]] const std::optional<QString>& code() const { return code_; }

  /// The service refuses to change a plan while a run uses it.
  [[nodiscard]] bool isPlanLocked() const { return code_ && *code_ == QLatin1String("PLAN_LOCKED_RUN_ACTIVE"); }

  /// "ApiException: <message> (Status: <status>)". Callers match on this text.
  [[nodiscard]] QString toString() const;

  [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  int status_;
  QString body_;
  std::optional<QString> code_;
  std::string what_;
};

}  // namespace hv
