// Feeds arbitrary bytes, cut into arbitrary pieces, to the autopilot event-stream
// reader. Besides the sanitizers' findings, it checks that the cuts never change the
// outcome: the body read whole gives the same events and the same error.
#include "autopilot/canvas_stream_parser.h"
#include "fuzz_support.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
  QList<hv::CanvasEvent> events;
  std::optional<QString> error;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first two bytes choose the cuts, the third whether the body ends cleanly.
  std::uint32_t seed = (std::uint32_t(data[0]) << 8) | data[1];
  const bool cleanEnd = data[2] & 1;
  const QByteArrayView body(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

  Outcome whole;
  {
    hv::CanvasStreamParser parser;
    whole.events = parser.feed(body);
    if (cleanEnd) whole.events += parser.finish();
    whole.error = parser.error();
  }

  Outcome pieces;
  {
    hv::CanvasStreamParser parser;
    qsizetype pos = 0;
    while (pos < body.size()) {
      seed = seed * 1103515245u + 12345u;
      const qsizetype n = std::min<qsizetype>(body.size() - pos, 1 + (seed >> 16) % 17);
      pieces.events += parser.feed(body.sliced(pos, n));
      pos += n;
    }
    if (cleanEnd) pieces.events += parser.finish();
    pieces.error = parser.error();
  }

  if (whole.events != pieces.events || whole.error != pieces.error) std::abort();
  return 0;
}
