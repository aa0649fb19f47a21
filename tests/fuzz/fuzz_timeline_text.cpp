// Feeds arbitrary log text to the timeline's text rules: the first URL, the cleaned
// entry text, the picture and link checks, and the grouping into cards. The first byte
// of each line picks the log's kind; the rest is its content. Nothing may throw or crash,
// a found URL must be part of the text, and cards must hold every log exactly once.
#include "vision/timeline_model.h"
#include "vision/timeline_text.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<hv::ProgressLog> logs;
  const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'770'000'000'000LL);
  int i = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    hv::ProgressLog log;
    const int kind = line.isEmpty() ? 0 : line.at(0).unicode() % 19;
    log.type = static_cast<hv::ProgressLogType>(kind);
    log.content = line.mid(1);
    log.logId = (i % 3 == 0) ? QString() : QString::number(i % 7);
    if (i % 4 == 1) log.planId = QString::number(i % 5);
    log.createdAt = base.addSecs(qint64(i) * 3600 * 5);
    const std::optional<QString> url = hv::firstUrl(log.content);
    if (url && !log.content.contains(*url)) std::abort();
    (void)hv::timelineClean(log.content);
    if (url) {
      (void)hv::timelineIsImageUrl(*url);
      (void)hv::timelineMayPreview(*url);
      (void)hv::timelineOpenableUrl(*url);
      (void)hv::timelineLinkLabel(*url);
    }
    logs << log;
    ++i;
  }
  const QList<hv::TimelineCard> cards = hv::buildCards(logs, {});
  qsizetype total = 0;
  for (const hv::TimelineCard& card : cards) {
    if (card.logs.isEmpty()) std::abort();
    total += card.logs.size();
    (void)hv::timelineCardRef(card);
    (void)hv::timelineDetailRows(card);
    (void)hv::timelineDaySpan(card);
  }
  if (total != logs.size()) std::abort();
  return 0;
}
