#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace hv::chat_time {

/// Reads one wire timestamp of the chat records:
/// - absent or null: the current local time;
/// - an integer, or text that reads as a decimal integer: epoch milliseconds, local time;
/// - other text: ISO-8601, in UTC when it carries a zone designator, local time otherwise;
/// - any other JSON type (1.0 and 1e3 included): JsonFormatError(`wrongTypeMessage`).
/// Text that does not parse fails with JsonFormatError; a millisecond count outside the
/// range a date can hold fails with std::out_of_range.
[[nodiscard]] QDateTime read(const Json& obj, std::string_view key, const char* wrongTypeMessage);

/// As read(), but none when the key is absent or null.
[[nodiscard]] std::optional<QDateTime> readOptional(const Json& obj, std::string_view key,
                                                    const char* wrongTypeMessage);

/// ISO-8601 text with milliseconds: "2026-01-02T03:04:05.678" for a local time,
/// the same with "Z" for a UTC time (other offsets are written as UTC).
[[nodiscard]] QString toIso(const QDateTime& value);

/// The text form of any JSON value, as the chat records take ids: text as it is,
/// numbers in decimal, true/false, null as the empty text, lists and objects as JSON.
[[nodiscard]] QString textForm(const Json& value);

}  // namespace hv::chat_time
