#include "core/json.h"
#include "core/json_limits.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace hv::json {

namespace {

[[noreturn]] void wrongType(std::string_view key, const char* expected, const Json& got) {
  throw JsonFormatError("\"" + std::string(key) + "\": expected " + expected + ", got " + typeName(got));
}

const Json* present(const Json& obj, std::string_view key) {
  if (!obj.is_object()) throw JsonFormatError("expected an object, got " + std::string(typeName(obj)));
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

bool isAllDigits(const QString& s) {
  if (s.isEmpty()) return false;
  int start = (s.front() == u'-') ? 1 : 0;
  if (start == s.size()) return false;
  for (int i = start; i < s.size(); ++i)
    if (!s[i].isDigit() || s[i].unicode() > 127) return false;
  return true;
}

}  // namespace

int nestingDepth(const QByteArray& bytes, int stopAbove) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : bytes) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > stopAbove) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Json parse(const QByteArray& bytes) {
  // A NUL byte is never valid JSON (in a string it must be escaped), but the parser takes it
  // for the end of the input and would accept "{...}\0anything" as the object before it.
  if (bytes.contains('\0')) throw JsonFormatError("invalid JSON: a NUL byte in the text");
  if (nestingDepth(bytes) > kMaxNestingDepth)
    throw JsonFormatError("invalid JSON: nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
  try {
    return Json::parse(bytes.constBegin(), bytes.constEnd());
  } catch (const nlohmann::json::exception& e) {
    throw JsonFormatError(std::string("invalid JSON: ") + e.what());
  }
}

std::optional<Json> tryParse(const QByteArray& bytes) {
  // Refused as parse() refuses it.
  if (bytes.contains('\0')) return std::nullopt;
  if (nestingDepth(bytes) > kMaxNestingDepth) return std::nullopt;
  Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

Json parseObject(const QByteArray& bytes) {
  Json value = parse(bytes);
  requireObject(value, "body");
  return value;
}

QByteArray dump(const Json& value) {
  return QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

const char* typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "object";
    case Json::value_t::array:
      return "list";
    case Json::value_t::string:
      return "text";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_float:
      return "number";
    default:
      return "unknown";
  }
}

void requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) throw JsonFormatError(std::string(what) + ": expected an object, got " + typeName(value));
}

std::optional<QString> optText(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(key, "text", *v);
  return toQ(v->get_ref<const std::string&>());
}

QString text(const Json& obj, std::string_view key, const QString& fallback) {
  return optText(obj, key).value_or(fallback);
}

QString requireText(const Json& obj, std::string_view key) {
  auto v = optText(obj, key);
  if (!v) throw JsonFormatError("\"" + std::string(key) + "\": required text is missing");
  return *v;
}

std::optional<std::int64_t> optInteger(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) wrongType(key, "integer in range", *v);
    return static_cast<std::int64_t>(u);
  }
  wrongType(key, "integer", *v);
}

std::int64_t integer(const Json& obj, std::string_view key, std::int64_t fallback) {
  return optInteger(obj, key).value_or(fallback);
}

std::optional<double> optNumber(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "number", *v);
  return v->get<double>();
}

std::optional<bool> optBool(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(key, "boolean", *v);
  return v->get<bool>();
}

bool boolean(const Json& obj, std::string_view key, bool fallback) { return optBool(obj, key).value_or(fallback); }

std::optional<QStringList> optTextList(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_array()) wrongType(key, "list of text", *v);
  QStringList out;
  out.reserve(static_cast<qsizetype>(v->size()));
  for (const auto& item : *v) {
    if (!item.is_string()) wrongType(key, "list of text", *v);
    out.push_back(toQ(item.get_ref<const std::string&>()));
  }
  return out;
}

QStringList textList(const Json& obj, std::string_view key) { return optTextList(obj, key).value_or(QStringList{}); }

const Json* optObject(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return nullptr;
  if (!v->is_object()) wrongType(key, "object", *v);
  return v;
}

const Json* optArray(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return nullptr;
  if (!v->is_array()) wrongType(key, "list", *v);
  return v;
}

QDateTime parseTimestampValue(const Json& value, std::string_view key) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    return QDateTime::fromMSecsSinceEpoch(value.get<std::int64_t>());
  }
  if (value.is_string()) {
    const QString s = toQ(value.get_ref<const std::string&>()).trimmed();
    if (isAllDigits(s)) {
      bool ok = false;
      const qint64 ms = s.toLongLong(&ok);
      if (ok) return QDateTime::fromMSecsSinceEpoch(ms);
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
      // ISO-8601 with more than three fraction digits (e.g. microseconds).
      static const QRegularExpression longFraction(QStringLiteral("^(.*T\\d{2}:\\d{2}:\\d{2}\\.\\d{3})\\d+(.*)$"));
      const auto m = longFraction.match(s);
      if (m.hasMatch()) dt = QDateTime::fromString(m.captured(1) + m.captured(2), Qt::ISODateWithMs);
    }
    if (dt.isValid()) return dt;
    throw JsonFormatError("\"" + std::string(key) + "\": not a timestamp: " + s.toStdString());
  }
  wrongType(key, "timestamp (integer or text)", value);
}

std::optional<QDateTime> optTimestamp(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v) return std::nullopt;
  return parseTimestampValue(*v, key);
}

QDateTime timestamp(const Json& obj, std::string_view key, const QDateTime& now) {
  return optTimestamp(obj, key).value_or(now);
}

}  // namespace hv::json
