#pragma once

#include "core/json.h"

#include <QString>

#include <string_view>

namespace hv::report {

// The service's CEO reports (capabilities, run time) are read key by key and leniently:
// every key may be absent, and a value of another type than the view expects counts as
// absent instead of failing the report.

/// The number under `key`; 0 when absent or not a number.
[[nodiscard]] double number(const Json& obj, std::string_view key);
/// The number under `key`, or none when absent or not a number.
[[nodiscard]] std::optional<double> optNumber(const Json& obj, std::string_view key);
/// The text form of the value under `key` (text as itself, numbers as numberText,
/// booleans as "true"/"false", lists and objects as compact JSON); empty when absent
/// or null.
[[nodiscard]] QString text(const Json& obj, std::string_view key);
/// The text form of one value, as `text` gives it.
[[nodiscard]] QString textOf(const Json& value);
/// Whether `key` holds exactly true.
[[nodiscard]] bool isTrue(const Json& obj, std::string_view key);
/// The list under `key`; an empty list when absent or not a list.
[[nodiscard]] const Json& list(const Json& obj, std::string_view key);
/// The object under `key`, or none when absent or not an object.
[[nodiscard]] const Json* object(const Json& obj, std::string_view key);
/// A number for display: whole numbers without a decimal point, others as Qt writes them.
[[nodiscard]] QString numberText(double value);

}  // namespace hv::report
