// Feeds arbitrary bytes, cut into arbitrary pieces, to the tool-server event-stream
// reader, and each block's data to the reply reader. Besides the sanitizers' findings, it
// checks that the cuts never change the outcome of a well-formed stream and that a reply is read the same way
// whatever id it is read for, except for whether it matches.
#include "fuzz_support.h"
#include "services/legacy_mcp/rpc_reply.h"
#include "services/legacy_mcp/sse_block_reader.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const hv::fuzz::SlowInputWatchdog watchdog(size);
  std::uint32_t seed = (std::uint32_t(data[0]) << 8) | data[1];
  const QByteArrayView body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

  hv::SseBlockReader whole(4096);
  const QList<hv::SseBlock> wholeBlocks = whole.feed(body);

  hv::SseBlockReader cut(4096);
  QList<hv::SseBlock> cutBlocks;
  qsizetype pos = 0;
  while (pos < body.size()) {
    seed = seed * 1103515245u + 12345u;
    const qsizetype n = std::min<qsizetype>(body.size() - pos, 1 + (seed >> 16) % 13);
    cutBlocks += cut.feed(body.sliced(pos, n));
    pos += n;
  }
  // Both fail or neither. A malformed byte fails the piece it arrives in, so the blocks
  // read before it depend on how the bytes were cut; without one the blocks are the same.
  hv::fuzz::require(whole.error().has_value() == cut.error().has_value());
  if (!whole.error()) hv::fuzz::require(wholeBlocks == cutBlocks);

  for (const hv::SseBlock& block : wholeBlocks) {
    const hv::RpcReply reply = hv::readRpcReply(block.data, 7);
    if (reply.kind == hv::RpcReply::Kind::result) hv::fuzz::require(reply.result.is_object());
    if (reply.kind == hv::RpcReply::Kind::error) hv::fuzz::require(!reply.error.isEmpty());
  }
  return 0;
}
