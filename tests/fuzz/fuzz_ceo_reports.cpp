// Feeds arbitrary JSON (through the JSON entry point) to the readers of the canvas's two
// CEO reports, the run-time ledger and the product proof: every key may be absent or of
// another type, and no reader may throw or crash. It also checks that the ledger's
// one-line cuts keep to their length and never end in half a surrogate pair, and that a
// bar segment never has a negative weight.
#include "autopilot/product_report.h"
#include "autopilot/report_values.h"
#include "autopilot/run_time_report.h"
#include "core/json.h"
#include "fuzz_support.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

namespace {

void checkOneLine(const hv::Json& value, int max) {
  const QString line = hv::run_time::_oneLine(value, max);
  hv::fuzz::require(line.size() <= max);
  hv::fuzz::require(line.isEmpty() || !line.back().isHighSurrogate());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hv;
  fuzz::SlowInputWatchdog watchdog(size);
  const auto parsed = json::tryParse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!parsed) return 0;
  const Json& r = *parsed;

  // The ledger.
  (void)run_time::_dur(report::number(r, "wallMs"));
  (void)run_time::_clock(report::number(r, "windowFrom"));
  (void)run_time::windowLine(r);
  (void)run_time::attributionLine(r);
  for (const auto& k : run_time::kindRows(r)) (void)run_time::barWidth(k.totalMs, report::number(r, "wallMs"), 300);
  for (const Json& step : report::list(r, "longest")) {
    const Json label = step.is_object() && step.contains("label") ? step["label"] : Json();
    checkOneLine(label, 52);
    checkOneLine(label, 1);
    (void)run_time::_outcomeTone(report::text(step, "outcome"));
  }
  for (const Json& gap : report::list(r, "gaps")) (void)run_time::gapNeighbours(gap);
  for (const Json& spot : report::list(r, "blindSpots")) (void)run_time::missedLine(spot);

  // The product proof.
  if (const Json* counts = report::object(r, "counts"))
    for (const auto& s : product::barSegments(*counts, report::number(r, "total"))) fuzz::require(s.weight >= 0);
  (void)product::nothingProven(r);
  (void)product::modulesSubtitle(r);
  const auto vision = product::visionHead(r);
  if (vision.shown) {
    const Json& v = *report::object(r, "vision");
    for (const Json& item : report::list(v, "items")) (void)product::scopeRow(item, false);
    for (const Json& item : report::list(v, "creep")) (void)product::scopeRow(item, true);
    (void)product::danglingLine(report::list(v, "dangling"));
  }
  for (const Json& f : report::list(r, "features")) {
    (void)product::acceptanceLine(f);
    (void)product::_statusLabel(report::text(f, "status"));
    for (const Json& c : report::list(f, "capabilities"))
      if (c.is_object() && c.contains("measuredAt")) (void)product::_when(c["measuredAt"]);
  }
  return 0;
}
