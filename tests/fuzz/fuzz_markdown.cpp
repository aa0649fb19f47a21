// Feeds arbitrary text to the markdown engine: md4c's GitHub dialect, then the custom
// inline syntaxes, one running before the parse (with its placeholders) and one after.
// Besides the sanitizers' findings it checks that every block's start lies inside the
// source, and that no input takes far longer than its size explains (a quadratic rescan
// freezes the window on a hostile answer as surely as a crash ends it).
#include "shared/markdown/md_parser.h"

#include "fuzz_support.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

using hv::md::InlineSyntax;
using hv::md::Node;

std::vector<InlineSyntax> syntaxes() {
  const auto element = [](const QString& tag) {
    return [tag](const QRegularExpressionMatch& m) -> std::optional<std::vector<Node>> {
      if (m.captured(1).trimmed().isEmpty()) return std::nullopt;
      return std::vector<Node>{Node{.kind = hv::md::Kind::Element, .text = m.captured(1), .tag = tag}};
    };
  };
  return {
      InlineSyntax{QRegularExpression(QStringLiteral("\\$([^$\\n]+)\\$")), element(QStringLiteral("formula")), true},
      InlineSyntax{QRegularExpression(QStringLiteral("@([A-Za-z0-9_]+)")), element(QStringLiteral("mention")), false},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<InlineSyntax> kSyntaxes = syntaxes();
  // A second for the base: a tiny input was seen taking over 300 ms of CPU once in tens of
  // thousands (the sanitizers' own housekeeping); a runaway pass still trips it.
  const hv::fuzz::SlowInputWatchdog watchdog(size);
  const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype utf8Size = source.toUtf8().size();
  for (const hv::md::TopBlock& block : hv::md::parseBlocks(source, kSyntaxes)) {
    if (block.start < -1 || block.start > utf8Size) std::abort();
    (void)block.node.plainText();
  }
  (void)hv::md::parse(source);
  return 0;
}
