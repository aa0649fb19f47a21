#include "services/client_context.h"

namespace hv {

namespace {

void putText(Json& out, const char* key, const std::optional<QString>& value) {
  if (value) out[key] = json::toStd(*value);
}

void putBool(Json& out, const char* key, const std::optional<bool>& value) {
  if (value) out[key] = *value ? "true" : "false";
}

QString show(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

QString show(const std::optional<bool>& value) {
  if (!value) return QStringLiteral("null");
  return *value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

Json ClientContext::toJson() const {
  Json out = Json::object();
  putText(out, "city", city);
  putText(out, "country", country);
  putText(out, "countryCode", countryCode);
  putText(out, "timezone", timezone);
  putText(out, "locale", locale);
  putText(out, "latitude", latitude);
  putText(out, "longitude", longitude);
  putText(out, "platform", platform);
  putText(out, "appVersion", appVersion);
  putText(out, "connectedTools", connectedTools);
  putText(out, "projectId", projectId);
  putText(out, "projectName", projectName);
  putText(out, "pinnedHostPath", pinnedHostPath);
  putBool(out, "planMode", planMode);
  putBool(out, "learnMode", learnMode);
  putBool(out, "desktopRead", desktopRead);
  putBool(out, "desktopWrite", desktopWrite);
  putBool(out, "desktopExec", desktopExec);
  putBool(out, "desktopAccess", desktopAccess);
  putBool(out, "thinkingEnabled", thinkingEnabled);
  return out;
}

QString ClientContext::toString() const {
  return QStringLiteral("ClientContext(city: ") + show(city) + QStringLiteral(", country: ") + show(country) +
         QStringLiteral(", timezone: ") + show(timezone) + QStringLiteral(", locale: ") + show(locale) +
         QStringLiteral(", platform: ") + show(platform) + QStringLiteral(", connectedTools: ") + show(connectedTools) +
         QStringLiteral(", planMode: ") + show(planMode) + QStringLiteral(", learnMode: ") + show(learnMode) +
         QStringLiteral(", desktopRead: ") + show(desktopRead) + QStringLiteral(", desktopWrite: ") +
         show(desktopWrite) + QStringLiteral(", desktopExec: ") + show(desktopExec) +
         QStringLiteral(", desktopAccess: ") + show(desktopAccess) + QLatin1Char(')');
}

ClientContext ClientContext::withProject(std::optional<QString> id, std::optional<QString> name) const {
  ClientContext next = *this;
  next.projectId = std::move(id);
  next.projectName = std::move(name);
  return next;
}

ClientContext ClientContext::withPlanMode(std::optional<bool> value) const {
  ClientContext next = *this;
  next.planMode = value;
  return next;
}

ClientContext ClientContext::withLearnMode(std::optional<bool> value) const {
  ClientContext next = *this;
  next.learnMode = value;
  return next;
}

ClientContext ClientContext::withPinnedHostPath(std::optional<QString> path) const {
  ClientContext next = *this;
  next.pinnedHostPath = (path && !path->isEmpty()) ? std::move(path) : std::nullopt;
  return next;
}

}  // namespace hv
