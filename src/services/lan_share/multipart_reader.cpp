#include "services/lan_share/multipart_reader.h"

namespace hv::lan {

namespace {
// Headers of one part and the preamble are small; anything bigger is not a form.
constexpr qsizetype kMaxPartHead = 16 * 1024;
constexpr qsizetype kMaxPreamble = 64 * 1024;
}  // namespace

MultipartReader::MultipartReader(const QByteArray& boundary)
    : firstDelimiter_("--" + boundary), delimiter_("\r\n--" + boundary), delimiterMatcher_(delimiter_) {}

std::optional<QByteArray> MultipartReader::boundaryOf(const QByteArray& contentType) {
  const QList<QByteArray> params = contentType.split(';');
  if (params.isEmpty() || params[0].trimmed().toLower() != "multipart/form-data") return std::nullopt;
  for (qsizetype i = 1; i < params.size(); ++i) {
    const QByteArray p = params[i].trimmed();
    const qsizetype eq = p.indexOf('=');
    if (eq <= 0 || p.left(eq).trimmed().toLower() != "boundary") continue;
    QByteArray value = p.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    // RFC 2046: 1 to 70 characters.
    if (value.isEmpty() || value.size() > 70) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

QString MultipartReader::fileNameOf(const Headers& headers) {
  QByteArray disposition;
  for (const auto& [k, v] : headers)
    if (k.compare("content-disposition", Qt::CaseInsensitive) == 0) disposition = v;
  const qsizetype at = disposition.indexOf("filename=");
  if (at < 0) return {};
  qsizetype i = at + 9;
  if (i < disposition.size() && disposition[i] == '"') ++i;
  qsizetype end = i;
  while (end < disposition.size() && !QByteArrayView("\"\r\n;").contains(disposition[end])) ++end;
  QString name = QString::fromUtf8(disposition.mid(i, end - i));
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return name.section(QLatin1Char('/'), -1).trimmed();
}

bool MultipartReader::fail(const QString& why) {
  state_ = State::Failed;
  error_ = why;
  buffer_.clear();
  return false;
}

bool MultipartReader::feed(QByteArrayView bytes) {
  if (state_ == State::Failed) return false;
  if (state_ == State::Done) return true;  // the epilogue is ignored
  buffer_.append(bytes.data(), bytes.size());
  while (step()) {
  }
  return state_ != State::Failed;
}

// One move of the state machine; false when it needs more bytes (or is done/failed).
bool MultipartReader::step() {
  switch (state_) {
    case State::Preamble: {
      // The first delimiter may open the body or follow a preamble line.
      qsizetype at = buffer_.startsWith(firstDelimiter_) ? 0 : -1;
      if (at < 0) {
        const qsizetype found = delimiterMatcher_.indexIn(buffer_);
        if (found >= 0) at = found + 2;
      }
      if (at < 0) {
        if (buffer_.size() > kMaxPreamble) return fail(QStringLiteral("no multipart boundary found"));
        return false;
      }
      buffer_.remove(0, at + firstDelimiter_.size());
      state_ = State::AfterDelimiter;
      return true;
    }
    case State::AfterDelimiter: {
      if (buffer_.size() < 2) return false;
      if (buffer_.startsWith("--")) {
        state_ = State::Done;
        buffer_.clear();
        return false;
      }
      const qsizetype eol = buffer_.indexOf("\r\n");
      if (eol < 0) {
        if (buffer_.size() > kMaxPartHead) return fail(QStringLiteral("malformed multipart delimiter"));
        return false;
      }
      buffer_.remove(0, eol + 2);  // transport padding after the boundary
      headers_.clear();
      state_ = State::Headers;
      return true;
    }
    case State::Headers: {
      if (buffer_.startsWith("\r\n")) {  // a part without headers
        buffer_.remove(0, 2);
      } else {
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
          if (buffer_.size() > kMaxPartHead) return fail(QStringLiteral("part headers too large"));
          return false;
        }
        for (const QByteArray& line : buffer_.left(end).split('\n')) {
          const QByteArray l = line.trimmed();
          const qsizetype colon = l.indexOf(':');
          if (colon > 0) headers_.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
        }
        buffer_.remove(0, end + 4);
      }
      skipping_ = !(onPartBegin ? onPartBegin(headers_) : false);
      state_ = State::Body;
      return true;
    }
    case State::Body: {
      const qsizetype found = delimiterMatcher_.indexIn(buffer_);
      // Without a delimiter, all but a possible delimiter's beginning belongs to the part.
      const qsizetype usable = found >= 0 ? found : std::max<qsizetype>(0, buffer_.size() - (delimiter_.size() - 1));
      if (usable > 0) {
        if (!skipping_ && onPartData && !onPartData(QByteArrayView(buffer_.constData(), usable)))
          return fail(QStringLiteral("stopped"));
        buffer_.remove(0, usable);
      }
      if (found < 0) return false;
      buffer_.remove(0, delimiter_.size());
      if (!skipping_ && onPartEnd && !onPartEnd()) return fail(QStringLiteral("stopped"));
      state_ = State::AfterDelimiter;
      return true;
    }
    case State::Done:
    case State::Failed:
      return false;
  }
  return false;
}

}  // namespace hv::lan
