// Feeds arbitrary model text to the answer's decision, whole and streamed: the first byte
// picks how the rest is cut into chunks, and after every chunk the streamed decision must
// equal the decision made from scratch on the same prefix (a difference aborts). Besides
// the sanitizers' findings this keeps the resumed searches honest.
#include "answer/answer_decider.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int step = 1 + data[0] % 16;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  // Decisions from scratch cost the prefix's length each: at most 96 prefixes per input.
  const qsizetype cut = std::max<qsizetype>(step, text.size() / 96 + 1);
  hv::AnswerDecider decider;
  for (qsizetype end = 0;; end = std::min(text.size(), end + cut)) {
    const QString prefix = text.left(end);
    if (!(decider.update(prefix) == hv::answer_payloads::decideAnswer(prefix))) std::abort();
    if (end == text.size()) break;
  }
  // A text that does not extend the last one starts over.
  const QString other = text.mid(text.size() / 2);
  if (!(decider.update(other) == hv::answer_payloads::decideAnswer(other))) std::abort();
  return 0;
}
