#include "hv_ui_kit/hv_ui_action.h"

#include <QRegularExpression>

#include <cmath>

namespace hv {

std::shared_ptr<const HvUiAction> HvUiAction::parse(const std::optional<QString>& action) {
  static const QString kSend = QStringLiteral("send:");
  static const QString kSendTemplate = QStringLiteral("send_template:");
  if (!action || action->isEmpty()) return HvDismissAction::instance();
  if (action->startsWith(kSend)) return std::make_shared<HvSendAction>(action->mid(kSend.size()));
  if (action->startsWith(kSendTemplate))
    return std::make_shared<HvSendTemplateAction>(action->mid(kSendTemplate.size()));
  return HvDismissAction::instance();
}

std::shared_ptr<const HvUiAction> HvDismissAction::instance() {
  static const std::shared_ptr<const HvUiAction> dismiss = std::make_shared<HvDismissAction>();
  return dismiss;
}

void HvUiFormState::set(const QString& id, const QString& value) {
  auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& entry) { return entry.first == id; });
  if (it == values_.end()) {
    values_.emplace_back(id, value);
  } else {
    it->second = value;
  }
  emit changed();
}

std::optional<QString> HvUiFormState::value(const QString& id) const {
  for (const auto& [key, value] : values_) {
    if (key == id) return value;
  }
  return std::nullopt;
}

QString HvUiFormState::interpolate(const QString& templateText) const {
  QString result = templateText;
  for (const auto& [id, value] : values_) {
    const QRegularExpression placeholder(QStringLiteral("\\{\\s*") + QRegularExpression::escape(id) +
                                         QStringLiteral("\\s*\\}"));
    // A callback-free replacement: the value goes in literally, "\\1" or "$&" included.
    QString next;
    qsizetype from = 0;
    auto matches = placeholder.globalMatch(result);
    while (matches.hasNext()) {
      const auto match = matches.next();
      next += QStringView(result).mid(from, match.capturedStart() - from);
      next += value;
      from = match.capturedEnd();
    }
    next += QStringView(result).mid(from);
    result = std::move(next);
  }
  return result;
}

QString roundedValueText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  // std::round rounds half away from zero; adding 0.0 turns -0 into 0.
  return QString::number(std::round(value) + 0.0, 'f', 0);
}

}  // namespace hv
