// Feeds arbitrary UTF-16 text, lone surrogates included, to the canvas's rich-text block
// splitter, without and with a prose budget. Besides the sanitizers' findings, it checks
// what the budget promises: diagrams all stay, in order; prose stays in order, whole or
// cut once at the end with "…"; the prose kept fits the budget; a cut never splits a
// surrogate pair; and no prose block is blank.
#include "autopilot/ui/canvas_rules.h"
#include "fuzz_support.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes are the budget (a few negative ones included), the rest the text.
  const int budget = int((std::uint32_t(data[0]) << 8) | data[1]) - 16;
  QString text(qsizetype((size - 2) / 2), Qt::Uninitialized);
  std::memcpy(text.data(), data + 2, std::size_t(text.size()) * 2);

  const auto whole = hv::splitCanvasBlocks(text, std::nullopt);
  QList<hv::CanvasBlock> diagrams;
  QList<QString> prose;
  for (const auto& block : whole) {
    if (block.isDiagram) {
      diagrams.push_back(block);
    } else {
      hv::fuzz::require(!block.text.trimmed().isEmpty());
      prose.push_back(block.text);
    }
  }

  const auto cut = hv::splitCanvasBlocks(text, budget);
  QList<hv::CanvasBlock> cutDiagrams;
  qsizetype proseIndex = 0;
  qsizetype kept = 0;
  bool wasCut = false;
  for (const auto& block : cut) {
    if (block.isDiagram) {
      cutDiagrams.push_back(block);
      continue;
    }
    hv::fuzz::require(!wasCut);  // nothing of the prose follows the cut
    hv::fuzz::require(proseIndex < prose.size());
    const QString& original = prose[proseIndex++];
    if (block.text == original) {
      kept += original.size();
      continue;
    }
    // The cut block: a prefix of its original and the mark.
    hv::fuzz::require(block.text.endsWith(QStringLiteral("…")));
    const QString prefix = block.text.chopped(1);
    hv::fuzz::require(prefix.size() < original.size() && original.startsWith(prefix));
    hv::fuzz::require(
        !(prefix.size() > 0 && prefix.back().isHighSurrogate() && original.at(prefix.size()).isLowSurrogate()));
    kept += prefix.size();
    wasCut = true;
  }
  hv::fuzz::require(cutDiagrams == diagrams);
  hv::fuzz::require(kept <= std::max(0, budget));
  return 0;
}
