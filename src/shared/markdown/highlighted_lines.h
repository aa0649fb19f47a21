#pragma once

#include "shared/markdown/code_theme.h"
#include "shared/markdown/highlighter.h"

#include <QString>

#include <vector>

namespace hv {

/// A run of code text in one style.
struct CodeSpan {
  QString text;
  TokenStyle style;  ///< empty for plain code
  bool operator==(const CodeSpan&) const = default;
};

using CodeLine = std::vector<CodeSpan>;

/// The theme's base text colour, or the fallback of its brightness when it has none.
[[nodiscard]] QColor defaultCodeColor(const CodeTheme& theme, bool isDark);

/// The code cut into lines of styled spans. With a highlighted tree, each token takes the
/// theme's style of its scope laid over the style it sits in, so a token spanning lines (a
/// block comment) keeps its style on every line; a span without colour takes the default
/// colour. Without a tree (unknown language, not highlighted yet, a failure) each line is
/// one span without a style. A trailing line break gives a last, empty line.
[[nodiscard]] std::vector<CodeLine> _splitToLines(const QString& code, const Highlighted* highlighted,
                                                  const CodeTheme& theme, bool isDark);

}  // namespace hv
