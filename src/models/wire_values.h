#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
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

namespace detail {
template <typename Record>
QList<Record> readEach(const Json& list) {
  QList<Record> out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& element : list) out.push_back(Record::fromJson(element));
  return out;
}
}  // namespace detail

/// A JSON list of records (a whole reply, say), each read with Record::fromJson. A
/// value that is not a list throws JsonFormatError "<what>: expected a list"; an
/// element the record refuses throws as the record does.
template <typename Record>
[[nodiscard]] QList<Record> recordList(const Json& list, std::string_view what) {
  if (!list.is_array()) throw JsonFormatError(std::string(what) + ": expected a list");
  return detail::readEach<Record>(list);
}

/// The list of records under `key`, each read with Record::fromJson. Absent gives an
/// empty list; a value that is not a list, or an element the record refuses, throws
/// JsonFormatError.
template <typename Record>
[[nodiscard]] QList<Record> records(const Json& obj, std::string_view key) {
  const Json* list = json::optArray(obj, key);
  return list ? detail::readEach<Record>(*list) : QList<Record>{};
}

/// Records as a JSON list, each written with its toJson.
template <typename Record>
[[nodiscard]] Json recordArray(const QList<Record>& values) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(value.toJson());
  return out;
}

}  // namespace hv::wire
