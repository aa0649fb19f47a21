#include "shared/markdown/highlighted_lines.h"

namespace hv {

QColor defaultCodeColor(const CodeTheme& theme, bool isDark) {
  if (auto c = theme.rootColor()) return *c;
  return isDark ? QColor(0xAB, 0xB2, 0xBF) : QColor(0x38, 0x3A, 0x42);
}

namespace {

struct Walker {
  const CodeTheme& theme;
  QColor defaultColor;
  std::vector<CodeLine> lines{CodeLine{}};

  void walk(const HighlightNode& node, const std::optional<TokenStyle>& carried) {
    std::optional<TokenStyle> style = carried;
    if (!node.scope.isEmpty()) {
      if (const TokenStyle* own = theme.styleFor(node.scope)) style = carried ? carried->merged(*own) : *own;
    }
    if (!node.text.isEmpty()) addText(node.text, style);
    for (const HighlightNode& child : node.children) walk(child, style);
  }

  void addText(const QString& text, const std::optional<TokenStyle>& style) {
    const auto pieces = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      if (i > 0) lines.emplace_back();
      if (pieces[i].isEmpty()) continue;
      TokenStyle s = style.value_or(TokenStyle{});
      if (!s.color) s.color = defaultColor;
      lines.back().push_back(CodeSpan{pieces[i].toString(), s});
    }
  }
};

}  // namespace

std::vector<CodeLine> _splitToLines(const QString& code, const Highlighted* highlighted, const CodeTheme& theme,
                                    bool isDark) {
  if (highlighted == nullptr || !highlighted->ok) {
    std::vector<CodeLine> lines;
    for (QStringView line : QStringView(code).split(u'\n')) lines.push_back(CodeLine{CodeSpan{line.toString(), {}}});
    return lines;
  }
  Walker w{theme, defaultCodeColor(theme, isDark)};
  for (const HighlightNode& node : highlighted->tree) w.walk(node, std::nullopt);
  return std::move(w.lines);
}

}  // namespace hv
