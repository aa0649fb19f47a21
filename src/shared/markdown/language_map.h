#pragma once

#include <QString>

#include <optional>

namespace hv {

/// The highlighter's language id for a file path, from the text after the last "." of the
/// whole path (lower-cased); none without a "." or for an extension the map does not know.
[[nodiscard]] std::optional<QString> languageForPath(const QString& path);

/// Whether the path's extension (as above) is "md" or "markdown".
[[nodiscard]] bool isMarkdownPath(const QString& path);

}  // namespace hv
