#include "services/legacy_mcp/sse_block_reader.h"

namespace hv {

QList<SseBlock> SseBlockReader::feed(QByteArrayView bytes) {
  QList<SseBlock> out;
  if (error_ || bytes.isEmpty()) return out;
  const QString text = decoder_.decode(bytes);
  if (decoder_.hasError()) {
    error_ = QStringLiteral("The event stream is not valid UTF-8");
    return out;
  }
  for (const QChar c : text) {
    if (c == u'\n') {
      // The LF of a CR LF pair: the CR has ended the line already.
      if (afterCr_) {
        afterCr_ = false;
        continue;
      }
      endLine(out);
    } else if (c == u'\r') {
      afterCr_ = true;
      endLine(out);
    } else {
      afterCr_ = false;
      line_.append(c);
      if (++held_ > maxBlockChars_) {
        error_ = QStringLiteral("An event of the stream is larger than %1 characters").arg(maxBlockChars_);
        line_.clear();
        lines_.clear();
        return out;
      }
    }
    if (error_) return out;
  }
  return out;
}

void SseBlockReader::endLine(QList<SseBlock>& out) {
  if (line_.isEmpty()) {
    endBlock(out);
    return;
  }
  lines_.append(line_);
  line_.clear();
}

void SseBlockReader::endBlock(QList<SseBlock>& out) {
  held_ = 0;
  if (lines_.isEmpty()) return;
  SseBlock block;
  bool haveData = false;
  bool anyField = false;
  for (const QString& line : std::as_const(lines_)) {
    if (line.startsWith(u':')) continue;
    anyField = true;
    const qsizetype colon = line.indexOf(u':');
    const QStringView field = colon < 0 ? QStringView(line) : QStringView(line).left(colon);
    QStringView value = colon < 0 ? QStringView() : QStringView(line).sliced(colon + 1);
    if (value.startsWith(u' ')) value = value.sliced(1);
    if (field == u"event") {
      block.event = value.toString();
    } else if (field == u"data" && !haveData) {
      block.data = value.trimmed().toString();
      haveData = true;
    }
  }
  lines_.clear();
  // A block of comments only is a keep-alive.
  if (anyField) out.append(std::move(block));
}

}  // namespace hv
