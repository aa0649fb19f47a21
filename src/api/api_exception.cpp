#include "api/api_exception.h"

#include "core/json.h"

namespace hv {

ApiException::ApiException(QString message, int status, QString body, std::optional<QString> code)
    : message_(std::move(message)), status_(status), body_(std::move(body)), code_(std::move(code)) {
  what_ = toString().toStdString();
}

ApiException ApiException::fromResponse(const QString& operation, int status, const QString& body) {
  QString message = operation + QStringLiteral(" failed (HTTP ") + QString::number(status) + QLatin1Char(')');
  std::optional<QString> code;
  if (auto decoded = json::tryParse(body.toUtf8()); decoded && decoded->is_object()) {
    const auto& obj = *decoded;
    if (auto it = obj.find("message"); it != obj.end() && it->is_string()) {
      const QString m = json::toQ(it->get_ref<const std::string&>());
      if (!m.trimmed().isEmpty()) message = m;
    }
    if (auto it = obj.find("code"); it != obj.end() && it->is_string()) {
      const QString c = json::toQ(it->get_ref<const std::string&>());
      if (!c.isEmpty()) code = c;
    }
  }
  return ApiException(message, status, body, code);
}

ApiException ApiException::network(const QString& failure) {
  return ApiException(QStringLiteral("Network error"), 0, failure);
}

QString ApiException::toString() const {
  return QStringLiteral("ApiException: ") + message_ + QStringLiteral(" (Status: ") + QString::number(status_) +
         QLatin1Char(')');
}

}  // namespace hv
