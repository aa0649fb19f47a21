// Feeds arbitrary request bodies to what the callback server's POST routes read from
// them. The first byte picks the route, the rest is the body. A body that is not UTF-8
// never reaches a reader (the server drops the connection); one of the wrong shape may
// only fail with JsonFormatError.
#include "services/callback_route_bodies.h"

#include <cstdint>
#include <cstdlib>

namespace routes = hv::callback_routes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  if (!routes::isUtf8(body)) return 0;
  try {
    switch (data[0] % 4) {
      case 0:
        (void)routes::readOpenProjectId(body);
        break;
      case 1:
        (void)routes::readBridgeConnected(body);
        break;
      case 2: {
        const routes::GitCredentialQuery query = routes::readGitCredentialQuery(body);
        if (body.isEmpty() && (query.protocol != u"https" || !query.host.isEmpty())) std::abort();
        break;
      }
      case 3: {
        const routes::MermaidRenderQuery query = routes::readMermaidRenderQuery(body);
        if (query.format != query.format.toLower()) std::abort();
        break;
      }
    }
  } catch (const hv::JsonFormatError&) {
  }
  return 0;
}
