#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace hv::wire {

/// A JSON value as text the way the service's loosely typed lists mean it: text as
/// itself, numbers in decimal ("3", "1.5"), booleans as "true"/"false", null as
/// "null", lists and objects as their compact JSON.
[[nodiscard]] QString textOf(const Json& value);

/// A list whose elements may be any JSON value, each turned into text with textOf.
/// Absent gives an empty list; a value that is not a list throws JsonFormatError.
[[nodiscard]] QStringList anyTextList(const Json& obj, std::string_view key);

/// Epoch milliseconds, which must be an integer inside the range a date can hold
/// (±8.64e15 ms). Absent gives none; anything else throws JsonFormatError.
[[nodiscard]] std::optional<QDateTime> optEpochMillis(const Json& obj, std::string_view key);

/// Writes `value` under `key` only when it is set.
void putOptional(Json& obj, const char* key, const std::optional<QString>& value);

/// A list of text as a JSON list.
[[nodiscard]] Json textArray(const QStringList& values);

}  // namespace hv::wire
