// Feeds arbitrary model text to the synthesizer reply reader: the section split, the
// fence rules, the JSON of each section (through the JSON entry point) and the text form
// of every item field the cards read. Besides the sanitizers' findings it checks that a
// text has sections exactly when it has a marker, that every item is an object, that a
// summary section has no items, and that the reading stays linear in the input.
#include "fuzz_support.h"
#include "meetings/synthesizer_sections.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hv::synthesizer;
  hv::fuzz::SlowInputWatchdog watchdog(size);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto sections = _parseSections(text);
  hv::fuzz::require(sections.isEmpty() != matches(text));
  for (const auto& section : sections) {
    if (section.type == _SectionType::microLog) hv::fuzz::require(section.items.isEmpty());
    for (const hv::Json& item : section.items) {
      hv::fuzz::require(item.is_object());
      (void)_str(item, {"title", "name", "text", "description", "objectives", "priority", "rationale"});
    }
  }
  return 0;
}
