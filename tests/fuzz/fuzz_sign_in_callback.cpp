// Feeds arbitrary request targets to the sign-in redirect's query handling, as the
// loopback server hands them over. Besides the sanitizers' findings it checks that only
// a redirect carrying the expected state, a code and no error counts as a sign-in.
#include "auth/sign_in_callback.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString kState = QStringLiteral("s7Xq-state_0");
  const QByteArray target(reinterpret_cast<const char*>(data), qsizetype(size));
  const QUrlQuery query = hv::signInCallbackQuery(target);
  const hv::SignInCallback decision = hv::decideSignInCallback(query, kState, QStringLiteral("App"));
  if (decision.success != decision.code.has_value()) std::abort();
  if (decision.pageMessage.isEmpty()) std::abort();
  if (!decision.success) {
    if (decision.failure.isEmpty()) std::abort();
    return 0;
  }
  if (!decision.failure.isEmpty() || decision.code->isEmpty()) std::abort();
  if (query.hasQueryItem(QStringLiteral("error"))) std::abort();
  if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != kState) std::abort();
  return 0;
}
