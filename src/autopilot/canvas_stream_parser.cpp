#include "autopilot/canvas_stream_parser.h"

#include "core/json.h"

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
  if (error_ || finished_ || bytes.isEmpty()) return out;
  QByteArray joined = undecoded_;
  joined.append(bytes.data(), bytes.size());
  qsizetype valid = 0;
  const Utf8 scan = scanUtf8(joined, valid);
  const QString text = QString::fromUtf8(joined.constData(), valid);
  undecoded_ = scan == Utf8::incomplete ? joined.mid(valid) : QByteArray();

  // Whole lines of the decoded text, in order; the rest waits for its line break.
  qsizetype start = 0;
  for (;;) {
    const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
    if (nl < 0) break;
    if (carried_.isEmpty()) {
      line(QStringView(text).mid(start, nl - start), out);
    } else {
      carried_.append(QStringView(text).mid(start, nl - start));
      const QString whole = std::exchange(carried_, QString());
      line(whole, out);
    }
    if (error_) return out;
    start = nl + 1;
  }
  carried_.append(QStringView(text).mid(start));
  if (carried_.size() > kMaxPendingBytes) fail(QStringLiteral("event stream line too long"));
  if (!error_ && scan == Utf8::invalid) fail(QStringLiteral("malformed UTF-8 in the event stream"));
  return out;
}

QList<CanvasEvent> CanvasStreamParser::finish() {
  QList<CanvasEvent> out;
  if (error_ || finished_) return out;
  finished_ = true;
  dispatch(out);
  return out;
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
    data_.append(rest);
    if (data_.size() > kMaxPendingBytes) fail(QStringLiteral("event stream data too large"));
  }
  // Anything else, "retry:" included, is not read.
}

void CanvasStreamParser::dispatch(QList<CanvasEvent>& out) {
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
