// Feeds arbitrary bytes to the JSON entry point. Whatever it accepts must survive a
// copy, a dump and a second parse unchanged; nothing may crash, however deep the text
// nests (the parser refuses nesting past its limit before any recursion).
#include "core/json.h"
#include "core/json_limits.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<hv::Json> value = hv::json::tryParse(bytes);
  bool threw = false;
  try {
    (void)hv::json::parse(bytes);
  } catch (const hv::JsonFormatError&) {
    threw = true;
  }
  if (threw == value.has_value()) std::abort();  // the two entry points must agree
  if (!value) return 0;
  if (hv::json::nestingDepth(bytes) > hv::json::kMaxNestingDepth) std::abort();
  const hv::Json copy = *value;
  const QByteArray dumped = hv::json::dump(copy);
  const std::optional<hv::Json> again = hv::json::tryParse(dumped);
  // A dump replaces invalid UTF-8, so compare dumps rather than values.
  if (!again || hv::json::dump(*again) != dumped) std::abort();
  return 0;
}
