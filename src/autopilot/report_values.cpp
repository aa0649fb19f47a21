#include "autopilot/report_values.h"

#include <cmath>

namespace hv::report {

namespace {

const Json& emptyReportList() {
  static const Json empty = Json::array();
  return empty;
}

const Json* memberOf(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

std::optional<double> optNumber(const Json& obj, std::string_view key) {
  const Json* v = memberOf(obj, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

double number(const Json& obj, std::string_view key) { return optNumber(obj, key).value_or(0.0); }

QString numberText(double value) {
  if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 1e15)
    return QString::number(static_cast<qint64>(value));
  return QString::number(value);
}

QString textOf(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return json::toQ(value.get_ref<const std::string&>());
  if (value.is_number()) return numberText(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  return QString::fromUtf8(json::dump(value));
}

QString text(const Json& obj, std::string_view key) {
  const Json* v = memberOf(obj, key);
  return v ? textOf(*v) : QString();
}

bool isTrue(const Json& obj, std::string_view key) {
  const Json* v = memberOf(obj, key);
  return v && v->is_boolean() && v->get<bool>();
}

const Json& list(const Json& obj, std::string_view key) {
  const Json* v = memberOf(obj, key);
  return v && v->is_array() ? *v : emptyReportList();
}

const Json* object(const Json& obj, std::string_view key) {
  const Json* v = memberOf(obj, key);
  return v && v->is_object() ? v : nullptr;
}

}  // namespace hv::report
