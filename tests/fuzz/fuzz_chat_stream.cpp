// Feeds arbitrary bytes, cut into arbitrary pieces, to the chat-stream reader and line
// classifier. Besides the sanitizers' findings, it checks that the pieces never change
// the outcome: the same body read whole must give the same calls, and every exchange
// ends exactly once.
#include "api/chat_stream_reader.h"
#include "fuzz_support.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Recorder {
  QStringList events;
  int ends = 0;
  hv::ChatStreamCallbacks callbacks() {
    hv::ChatStreamCallbacks c;
    c.onChunk = [this](const QString& t) { events << "c" + t; };
    c.onDone = [this](const hv::AgentResponse& r) {
      ++ends;
      events << "d" + r.sessionId;
    };
    c.onError = [this](const hv::StreamError& e) {
      if (!e.apiException()) ++ends;
      events << "e" + e.toString();
    };
    c.onWebSearch = [this](const hv::WebSearchResult& w) { events << "w" + w.summary; };
    c.onStatus = [this](const QString& s) { events << "s" + s; };
    c.onUiPayload = [this](const hv::Json& p) { events << "u" + QString::fromStdString(p.dump()); };
    c.onStreamId = [this](const QString& id) { events << "i" + id; };
    c.onAborted = [this] { events << "a"; };
    c.onPlanConfirm = [this](const hv::Json& p) { events << "p" + QString::fromStdString(p.dump()); };
    c.onThinkingToken = [this](const QString& t) { events << "t" + t; };
    return c;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const hv::fuzz::SlowInputWatchdog watchdog(size);
  // The first two bytes choose the cuts; the rest is the body.
  std::uint32_t seed = (std::uint32_t(data[0]) << 8) | data[1];
  const QByteArrayView body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

  Recorder whole;
  {
    hv::ChatStreamReader reader(whole.callbacks());
    reader.feed(body);
    reader.endOfBody();
  }

  Recorder pieces;
  {
    hv::ChatStreamReader reader(pieces.callbacks());
    qsizetype pos = 0;
    while (pos < body.size()) {
      seed = seed * 1103515245u + 12345u;
      const qsizetype n = std::min<qsizetype>(body.size() - pos, 1 + (seed >> 16) % 17);
      reader.feed(body.sliced(pos, n));
      pos += n;
    }
    reader.endOfBody();
  }

  if (whole.ends != 1 || pieces.ends != 1 || whole.events != pieces.events) std::abort();
  return 0;
}
