#include "autopilot/canvas_stream_parser.h"

#include "core/json.h"

#include <algorithm>

namespace hv {

namespace {

enum class Utf8 { complete, incomplete, invalid };

/// How far `bytes` is well-formed UTF-8: `valid` bytes are whole characters; what
/// follows is either the start of a character cut by the chunk, or malformed.
Utf8 scanUtf8(QByteArrayView bytes, qsizetype& valid) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      valid = i;
      return Utf8::invalid;
    }
    for (int k = 1; k < len; ++k) {
      if (i + k >= n) {
        valid = i;
        return Utf8::incomplete;
      }
      const unsigned char b = p[i + k];
      const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
      if (b < min || b > max) {
        valid = i;
        return Utf8::invalid;
      }
    }
    i += len;
  }
  valid = n;
  return Utf8::complete;
}

QStringView afterField(QStringView line, qsizetype fieldLength) { return line.mid(fieldLength); }

}  // namespace

QList<CanvasEvent> CanvasStreamParser::feed(QByteArrayView bytes) {
  QList<CanvasEvent> out;
  // A slice at a time: a huge piece is never decoded whole, and an endless line fails
  // once it passes the cap, not after all of it was held.
  constexpr qsizetype kSlice = 64 * 1024;
  for (qsizetype at = 0; at < bytes.size() && !error_ && !finished_; at += kSlice)
    feedSlice(bytes.sliced(at, std::min(kSlice, bytes.size() - at)), out);
  return out;
}

void CanvasStreamParser::feedSlice(QByteArrayView bytes, QList<CanvasEvent>& out) {
  if (error_ || finished_ || bytes.isEmpty()) return;
  QByteArray joined = undecoded_;
  joined.append(bytes.data(), bytes.size());
  qsizetype from = 0;
  if (skippingLine_) {
    // Passing over an overlong line: its bytes are checked, never decoded or held.
    const qsizetype nl = joined.indexOf('\n');
    const QByteArrayView passed = nl < 0 ? QByteArrayView(joined) : QByteArrayView(joined).first(nl);
    qsizetype valid = 0;
    const Utf8 scan = scanUtf8(passed, valid);
    if (scan == Utf8::invalid || (scan == Utf8::incomplete && nl >= 0)) {
      fail(QStringLiteral("malformed UTF-8 in the event stream"));
      return;
    }
    if (nl < 0) {
      undecoded_ = joined.mid(valid);
      return;
    }
    skippingLine_ = false;
    from = nl + 1;
  }
  const QByteArrayView rest = QByteArrayView(joined).sliced(from);
  qsizetype valid = 0;
  const Utf8 scan = scanUtf8(rest, valid);
  const QString text = QString::fromUtf8(rest.data(), valid);
  undecoded_ = scan == Utf8::incomplete ? rest.sliced(valid).toByteArray() : QByteArray();

  // Whole lines of the decoded text, in order; the rest waits for its line break.
  qsizetype start = 0;
  for (;;) {
    const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
    if (nl < 0) break;
    const QStringView piece = QStringView(text).mid(start, nl - start);
    if (carried_.size() + piece.size() > maxEventChars_) {
      dropLine(carried_, piece);
      carried_.clear();
    } else if (carried_.isEmpty()) {
      line(piece, out);
    } else {
      carried_.append(piece);
      const QString whole = std::exchange(carried_, QString());
      line(whole, out);
    }
    if (error_) return;
    start = nl + 1;
  }
  const QStringView tail = QStringView(text).mid(start);
  if (carried_.size() + tail.size() > maxEventChars_) {
    // No line break in sight: what is held goes, and the rest of the line is passed over.
    dropLine(carried_, tail);
    carried_.clear();
    skippingLine_ = true;
    // Bytes of a character cut by the slice are scanned with the next slice.
  } else {
    carried_.append(tail);
  }
  if (!error_ && scan == Utf8::invalid) fail(QStringLiteral("malformed UTF-8 in the event stream"));
}

void CanvasStreamParser::dropLine(QStringView held, QStringView more) {
  QString start = held.left(5).toString();
  start.append(more.left(5 - start.size()));
  if (start == QLatin1String("data:")) skippingEvent_ = true;
}

QList<CanvasEvent> CanvasStreamParser::finish() {
  QList<CanvasEvent> out;
  if (error_ || finished_) return out;
  finished_ = true;
  dispatch(out);
  return out;
}

bool CanvasStreamParser::holdsPartialData() const {
  return !skippingEvent_ && !data_.isEmpty() && !json::tryParse(data_.toUtf8());
}

void CanvasStreamParser::line(QStringView text, QList<CanvasEvent>& out) {
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  if (text.isEmpty()) {
    dispatch(out);
  } else if (text.startsWith(QLatin1Char(':'))) {
    // a comment (keep-alive)
  } else if (text.startsWith(QLatin1String("id:"))) {
    bool ok = false;
    const qlonglong id = afterField(text, 3).trimmed().toLongLong(&ok);
    id_ = ok ? std::optional<std::int64_t>(id) : std::nullopt;
  } else if (text.startsWith(QLatin1String("event:"))) {
    name_ = afterField(text, 6).trimmed().toString();
  } else if (text.startsWith(QLatin1String("data:"))) {
    QStringView rest = afterField(text, 5);
    while (!rest.isEmpty() && rest.front().isSpace()) rest = rest.mid(1);
    if (skippingEvent_) return;
    if (data_.size() + rest.size() > maxEventChars_) {
      skippingEvent_ = true;
      data_.clear();
      return;
    }
    data_.append(rest);
  }
  // Anything else, "retry:" included, is not read.
}

void CanvasStreamParser::dispatch(QList<CanvasEvent>& out) {
  if (std::exchange(skippingEvent_, false)) {
    ++skipped_;
    id_.reset();
    name_.reset();
    data_.clear();
    return;
  }
  if (!name_ && data_.isEmpty()) return;  // a lone id waits for its event
  CanvasEvent e;
  e.id = id_;
  e.event = name_.value_or(QStringLiteral("message"));
  if (!data_.isEmpty()) {
    if (const auto parsed = json::tryParse(data_.toUtf8())) {
      e.data = parsed->is_object() ? *parsed : Json::object();
    } else {
      e.data = Json{{"raw", json::toStd(data_)}};
    }
  }
  out.push_back(std::move(e));
  id_.reset();
  name_.reset();
  data_.clear();
}

}  // namespace hv
