#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hv {

/// Every wire and file JSON value: keeps key order and tells 1 from 1.0.
using Json = nlohmann::ordered_json;

/// A JSON value of the wrong shape: a key of the wrong type, a missing required key,
/// or text that does not decode. The caller treats it as a failure of its call.
class JsonFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace json {

[[nodiscard]] inline QString toQ(const std::string& s) { return QString::fromStdString(s); }
[[nodiscard]] inline std::string toStd(const QString& s) { return s.toStdString(); }

/// Decodes UTF-8 JSON text; throws JsonFormatError when it does not decode.
[[nodiscard]] Json parse(const QByteArray& bytes);
/// Decodes UTF-8 JSON text; nothing when it does not decode.
[[nodiscard]] std::optional<Json> tryParse(const QByteArray& bytes);
/// Decodes and requires an object.
[[nodiscard]] Json parseObject(const QByteArray& bytes);
/// Compact UTF-8 encoding.
[[nodiscard]] QByteArray dump(const Json& value);

/// Name of a value's JSON type, for error texts.
[[nodiscard]] const char* typeName(const Json& value);

// Typed readers over one key of a JSON object. "Absent" means the key is missing or
// null; a present key of another JSON type throws JsonFormatError naming the key.

/// Text or none.
[[nodiscard]] std::optional<QString> optText(const Json& obj, std::string_view key);
/// Text, or `fallback` when absent.
[[nodiscard]] QString text(const Json& obj, std::string_view key, const QString& fallback = {});
/// Required text: absent throws as well.
[[nodiscard]] QString requireText(const Json& obj, std::string_view key);

/// Integer or none. A number with a fraction part or written as a float (1.0, 1e3) fails.
[[nodiscard]] std::optional<std::int64_t> optInteger(const Json& obj, std::string_view key);
[[nodiscard]] std::int64_t integer(const Json& obj, std::string_view key, std::int64_t fallback = 0);

/// Any JSON number (integer or float) as double, or none.
[[nodiscard]] std::optional<double> optNumber(const Json& obj, std::string_view key);

[[nodiscard]] std::optional<bool> optBool(const Json& obj, std::string_view key);
[[nodiscard]] bool boolean(const Json& obj, std::string_view key, bool fallback = false);

/// A list whose every element is text; absent gives an empty list.
[[nodiscard]] QStringList textList(const Json& obj, std::string_view key);
/// As textList, but none when absent.
[[nodiscard]] std::optional<QStringList> optTextList(const Json& obj, std::string_view key);

/// A nested object or none (a pointer into `obj`, valid while `obj` lives).
[[nodiscard]] const Json* optObject(const Json& obj, std::string_view key);
/// A nested array or none.
[[nodiscard]] const Json* optArray(const Json& obj, std::string_view key);

/// The wire timestamp rule: epoch milliseconds as an integer number or as decimal
/// text, or ISO-8601 text (without a zone it is local time). Absent gives none.
/// 1.0, 1e3, other text and other types throw.
[[nodiscard]] std::optional<QDateTime> optTimestamp(const Json& obj, std::string_view key);
/// As optTimestamp, with `now` for an absent key.
[[nodiscard]] QDateTime timestamp(const Json& obj, std::string_view key, const QDateTime& now);

/// Parses one timestamp value by the rule above.
[[nodiscard]] QDateTime parseTimestampValue(const Json& value, std::string_view keyForErrors = "timestamp");

/// Requires `value` to be an object; throws JsonFormatError otherwise.
void requireObject(const Json& value, std::string_view what);

}  // namespace json
}  // namespace hv
