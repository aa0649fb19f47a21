// Feeds an arbitrary upload body, cut into arbitrary pieces, to the LAN share's
// multipart reader. The cuts must not change what it reads: the same body fed whole
// gives the same parts, bytes and outcome.
#include "services/lan_share/multipart_reader.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
  QByteArrayList events;
  bool ok = true;
  bool complete = false;
  bool operator==(const Outcome&) const = default;
};

Outcome read(QByteArrayView body, std::uint32_t seed, bool whole) {
  Outcome out;
  hv::lan::MultipartReader reader("xyzBOUNDARY");
  QByteArray current;
  reader.onPartBegin = [&](const hv::lan::MultipartReader::Headers& headers) {
    out.events << "begin:" + hv::lan::MultipartReader::fileNameOf(headers).toUtf8();
    current.clear();
    return true;
  };
  reader.onPartData = [&](QByteArrayView bytes) {
    current += bytes;
    return true;
  };
  reader.onPartEnd = [&] {
    out.events << "end:" + current;
    return true;
  };
  if (whole) {
    out.ok = reader.feed(body);
  } else {
    qsizetype pos = 0;
    while (pos < body.size() && out.ok) {
      seed = seed * 1103515245u + 12345u;
      const qsizetype n = std::min<qsizetype>(body.size() - pos, 1 + (seed >> 16) % 23);
      out.ok = reader.feed(body.sliced(pos, n));
      pos += n;
    }
  }
  out.complete = reader.isComplete();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t seed = (std::uint32_t(data[0]) << 8) | data[1];
  const QByteArrayView body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
  (void)hv::lan::MultipartReader::boundaryOf(QByteArray(body.data(), std::min<qsizetype>(body.size(), 200)));
  const Outcome whole = read(body, seed, true);
  const Outcome pieces = read(body, seed, false);
  // A failure may be seen at a different piece, but never change what was read before.
  if (whole.ok && pieces.ok && !(whole == pieces)) std::abort();
  if (whole.ok != pieces.ok) std::abort();
  return 0;
}
