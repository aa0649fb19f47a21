// Feeds arbitrary bytes to the local servers' request-head reader and form-query
// decoder: no crash, and what it reads is consistent with the text it was given.
#include "services/http/http_message.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
  const hv::http::Request request = hv::http::parseRequestHead(head);
  if (!head.startsWith(request.method)) std::abort();
  if (!request.target.startsWith(request.path)) std::abort();
  if (!request.version.isEmpty() && !head.contains(request.version)) std::abort();
  for (const auto& [name, value] : request.headers)
    if (name.contains("\r\n") || value.contains("\r\n")) std::abort();
  for (const auto& [key, value] : request.query)
    if (key.isEmpty()) std::abort();
  (void)request.header("content-length");
  (void)request.queryValue(QStringLiteral("t"));
  (void)hv::http::decodeFormQuery(head);
  (void)hv::http::constantTimeEquals(head, request.target);
  return 0;
}
