#include "services/http/http_message.h"

#include <QUrl>

#include <algorithm>

namespace hv::http {

std::optional<QByteArray> Request::header(const QByteArray& name) const {
  std::optional<QByteArray> found;
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) found = v;
  return found;
}

QString Request::queryValue(const QString& key) const {
  for (const auto& [k, v] : query)
    if (k == key) return v;
  return {};
}

bool Request::hasQueryItem(const QString& key) const {
  return std::any_of(query.begin(), query.end(), [&](const auto& item) { return item.first == key; });
}

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 507:
      return "Insufficient Storage";
    default:
      return "Status";
  }
}

QByteArray Response::serialize() const {
  QByteArray out;
  out.reserve(body.size() + 160);
  out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
  for (const auto& [k, v] : headers) out += k + ": " + v + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

Response Response::json(int status, QByteArray reason, const Json& value) {
  return Response{status, std::move(reason), {{"Content-Type", "application/json"}}, json::dump(value)};
}

namespace {
QString formDecode(QByteArray piece) {
  piece.replace('+', ' ');
  return QUrl::fromPercentEncoding(piece);
}
}  // namespace

QList<QPair<QString, QString>> decodeFormQuery(const QByteArray& query) {
  QList<QPair<QString, QString>> out;
  for (const QByteArray& piece : query.split('&')) {
    const qsizetype eq = piece.indexOf('=');
    const QString key = formDecode(eq < 0 ? piece : piece.left(eq));
    if (key.isEmpty()) continue;
    out.append({key, eq < 0 ? QString() : formDecode(piece.mid(eq + 1))});
  }
  return out;
}

Request parseRequestHead(const QByteArray& head) {
  Request request;
  // Lines end with CR LF; a bare CR or LF stays inside its line.
  QList<QByteArray> headLines;
  for (qsizetype from = 0;;) {
    const qsizetype end = head.indexOf("\r\n", from);
    headLines.append(head.mid(from, end < 0 ? -1 : end - from));
    if (end < 0) break;
    from = end + 2;
  }
  const QList<QByteArray> requestLine = headLines.value(0).split(' ');
  request.method = requestLine.value(0);
  request.target = requestLine.size() > 1 ? requestLine[1] : QByteArray("/");
  if (requestLine.size() == 3) request.version = requestLine[2];
  const qsizetype q = request.target.indexOf('?');
  request.path = q < 0 ? request.target : request.target.left(q);
  if (q >= 0) request.query = decodeFormQuery(request.target.mid(q + 1));

  for (qsizetype i = 1; i < headLines.size(); ++i) {
    const QByteArray& line = headLines[i];
    const qsizetype sep = line.indexOf(": ");
    if (sep < 0 || line.indexOf(": ", sep + 2) >= 0) continue;
    const QByteArray name = line.left(sep);
    const QByteArray value = line.mid(sep + 2);
    request.headers.append({name, value});
    if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
      // Only digits: "-1", "+5", "0x10" or "12abc" would frame the body differently
      // here and in a proxy or peer, so they are marked malformed (-1).
      const QByteArray digits = value.trimmed();
      bool ok = !digits.isEmpty() && digits.size() <= 18;
      for (const char c : digits) ok = ok && c >= '0' && c <= '9';
      request.contentLength = ok ? digits.toLongLong() : -1;
    }
  }
  return request;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
  // Walk the longer input fully so the time does not tell where they differ.
  const qsizetype n = std::max(a.size(), b.size());
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

}  // namespace hv::http
