#include "models/chat_timestamp.h"

#include <QLocale>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hv::chat_time {

namespace {

// The widest instant the service's own clients can represent (±100,000,000 days).
constexpr std::int64_t kMaxEpochMs = 8'640'000'000'000'000LL;

QDateTime fromEpochMs(std::int64_t ms) {
  if (ms > kMaxEpochMs || ms < -kMaxEpochMs) throw std::out_of_range("timestamp out of range: " + std::to_string(ms));
  return QDateTime::fromMSecsSinceEpoch(ms);
}

std::optional<std::int64_t> decimalInteger(const QString& text) {
  const QString s = text.trimmed();
  if (s.isEmpty()) return std::nullopt;
  const int start = (s.front() == u'-' || s.front() == u'+') ? 1 : 0;
  if (start == s.size()) return std::nullopt;
  for (int i = start; i < s.size(); ++i)
    if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
  bool ok = false;
  const qlonglong value = s.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

QDateTime readValue(const Json& value, std::string_view key, const char* wrongTypeMessage) {
  if (value.is_number_integer()) return fromEpochMs(value.get<std::int64_t>());
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kMaxEpochMs)) throw std::out_of_range("timestamp out of range");
    return fromEpochMs(static_cast<std::int64_t>(u));
  }
  if (!value.is_string()) throw JsonFormatError(wrongTypeMessage);
  const QString text = json::toQ(value.get_ref<const std::string&>());
  if (const auto ms = decimalInteger(text)) return fromEpochMs(*ms);
  QDateTime parsed;
  try {
    parsed = json::parseTimestampValue(value, key);
  } catch (const JsonFormatError&) {
    throw JsonFormatError("Invalid date format: " + text.toStdString());
  }
  // A zone designator ("Z", "+02:00") makes it an instant: keep it in UTC.
  if (parsed.timeSpec() != Qt::LocalTime) parsed = parsed.toUTC();
  return parsed;
}

}  // namespace

std::optional<QDateTime> readOptional(const Json& obj, std::string_view key, const char* wrongTypeMessage) {
  json::requireObject(obj, "record");
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return readValue(*it, key, wrongTypeMessage);
}

QDateTime read(const Json& obj, std::string_view key, const char* wrongTypeMessage) {
  return readOptional(obj, key, wrongTypeMessage).value_or(QDateTime::currentDateTime());
}

QString toIso(const QDateTime& value) {
  static const QString kPattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
  if (value.timeSpec() == Qt::LocalTime) return value.toString(kPattern);
  return value.toUTC().toString(kPattern) + QLatin1Char('Z');
}

QString textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return {};
    case Json::value_t::string:
      return json::toQ(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
      return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
      // Keep a whole float recognisable as one ("3.0"), as the service's clients print it.
      if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('n')))
        s += QStringLiteral(".0");
      return s;
    }
    default:
      return json::toQ(value.dump());
  }
}

}  // namespace hv::chat_time
