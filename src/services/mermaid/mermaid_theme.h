#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace hv {

/// The colours every diagram of the program is drawn with. Shapes and their text keep
/// light colours on either surface; connecting lines, message arrows, titles and the text
/// that stands on the canvas itself (message labels, loop conditions) change for a dark one.
namespace MermaidTheme {

/// CSS custom properties for the host page, in order ("--hv-text", ..., "--hvc5-stroke").
[[nodiscard]] std::vector<std::pair<QString, QString>> cssVars(bool isDark);
/// cssVars as a compact JSON object.
[[nodiscard]] QString cssVarsJson(bool isDark);
/// The mermaid theme variables as a compact JSON object (30 keys, in order).
[[nodiscard]] QString themeVarsJson(bool isDark);

}  // namespace MermaidTheme
}  // namespace hv
