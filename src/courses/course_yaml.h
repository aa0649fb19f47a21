#pragma once

#include <QString>

#include <yaml-cpp/yaml.h>

#include <optional>

namespace hv::course_yaml {

/// The longest facet text or course outline read, in characters. Both are model output:
/// a lesson facet holds three levels of markdown, far below this; longer text is refused
/// (logged) rather than handed to the YAML reader and the patterns.
inline constexpr qsizetype kMaxYamlChars = 1024 * 1024;

/// Parses model-written YAML. None (with a log line) for text over kMaxYamlChars, text
/// that does not parse, or nesting past the reader's own depth guard. Never throws.
[[nodiscard]] std::optional<YAML::Node> load(const QString& text, const char* what);

/// The value under `key` of a map node; an invalid node when `node` is no map or lacks it.
/// Keys are compared as scalars, so a map with odd keys never throws.
[[nodiscard]] YAML::Node child(const YAML::Node& node, const char* key);

/// A scalar node's text; none for a null, a map, a list or an invalid node.
[[nodiscard]] std::optional<QString> scalarText(const YAML::Node& node);

/// True for a scalar that the YAML core schema reads as a string: a quoted one, or a
/// plain one that is not null, a boolean or a number ("42", "1.5", "true" and "~" are not).
[[nodiscard]] bool isString(const YAML::Node& node);

}  // namespace hv::course_yaml
