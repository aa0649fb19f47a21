// Feeds arbitrary model text to the chat window's readers of an agent message: the
// reasoning/answer split and the mermaid fences. Besides the sanitizers' findings it checks
// what every caller relies on: segments are trimmed and never empty, and diagram sources
// are trimmed and never empty.
#include "chat_window/chat_segments.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const hv::Segment& segment : hv::splitSegments(text))
    if (segment.text.isEmpty() || segment.text != segment.text.trimmed()) std::abort();
  const auto [rest, diagrams] = hv::extractMermaidBlocks(text);
  if (rest != rest.trimmed()) std::abort();
  for (const QString& source : diagrams)
    if (source.isEmpty() || source != source.trimmed()) std::abort();
  return 0;
}
