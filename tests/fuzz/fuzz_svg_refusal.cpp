// Feeds arbitrary bytes to the check that decides whether an SVG from outside is drawn:
// besides the sanitizers' findings (deep nesting, uses that name each other) it checks that
// a body naming a file or a web address in an href is always refused, and that no input
// takes far longer than its size explains.
#include "shared/ui/svg_refusal.h"

#include "fuzz_support.h"

#include <QXmlStreamReader>

#include <cstdint>

namespace {

/// Whether a well-formed element of `body` has an href to something other than itself or
/// embedded data: such a body must be refused.
bool refersOutside(const QByteArray& body) {
  QXmlStreamReader xml(body);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
      if (a.name() != u"href") continue;
      const QString value = a.value().trimmed().toString();
      if (!value.startsWith(u'#') && !value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (qInstallMessageHandler(hv::fuzz::quietMessages), true);
  (void)quiet;
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  QString refusal;
  {
    // A second for the base: the check runs twice, and a tiny input was seen taking most of
    // 800 ms of CPU once in tens of thousands (the sanitizers' own housekeeping).
    const hv::fuzz::SlowInputWatchdog watchdog(size);
    // The image loader's cap, and a small one so that the counting of uses is reached.
    refusal = hv::svgRefusal(body, 20'000);
    (void)hv::svgRefusal(body, 16);
  }
  if (refersOutside(body)) hv::fuzz::require(!refusal.isEmpty());
  return 0;
}
