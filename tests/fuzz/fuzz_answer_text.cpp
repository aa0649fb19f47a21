// Feeds arbitrary model text to the answer-text chain (leaked tokens, tool-call text,
// listing tags, images, sandbox artifacts, citations, balancing of cut-off constructs),
// once for each place sandbox files are served from. Besides the sanitizers' findings it
// checks that every file card and gallery image it lifts out has a URL.
#include "transcript/answer_text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  static const hv::SandboxLinks kLocal{.mode = QStringLiteral("local")};
  static const hv::SandboxLinks kCloud{.mode = QStringLiteral("cloud"),
                                       .sign = [](const QString& url) { return url + QStringLiteral("?t=ticket"); },
                                       .backendHost = QStringLiteral("api.example.test")};
  for (const hv::SandboxLinks* links : {&kLocal, &kCloud}) {
    const hv::PreparedAnswer answer = hv::prepareAnswerText(text, 8123, *links);
    for (const auto& card : answer.fileCards)
      if (card.url.isEmpty()) std::abort();
    for (const auto& image : answer.gallery)
      if (image.url.isEmpty()) std::abort();
  }
  return 0;
}
