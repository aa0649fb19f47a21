// Feeds arbitrary text to the reader of pasted "mcpServers" blocks. Besides the
// sanitizers' findings, it checks that every server it hands on has a name and an http
// address, and that a block read without a message hands on at least one.
#include "fuzz_support.h"
#include "settings/mcp_import.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const hv::fuzz::SlowInputWatchdog watchdog(size);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).trimmed();
  const hv::McpImportResult read = hv::readMcpServersJson(text);
  for (const auto& server : read.servers) {
    hv::fuzz::require(!server.name.isEmpty());
    hv::fuzz::require(server.url.startsWith(QLatin1String("http")));
  }
  if (!read.message) hv::fuzz::require(!read.servers.isEmpty());
  return 0;
}
