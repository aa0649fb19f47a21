#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace hv::http {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

/// One request as a local server read it: the head, then the body once it is in.
struct Request {
  QByteArray method;
  /// The request target as sent ("/" when the request line has none).
  QByteArray target;
  /// The protocol of the request line ("HTTP/1.1"); empty when the line does not have
  /// exactly three pieces.
  QByteArray version;
  /// The target before "?", as sent (not percent-decoded).
  QByteArray path;
  /// The form-decoded query, in order.
  QList<QPair<QString, QString>> query;
  /// Head lines of the form "Name: value", in order.
  HeaderList headers;
  /// The declared body length: 0 when absent, -1 when it is not a whole number of
  /// digits (negative, signed, hexadecimal, text).
  qint64 contentLength = 0;
  QByteArray body;

  /// The value of the last header line with this name (case-insensitive), if any.
  [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
  /// The first query value of `key`, or empty text.
  [[nodiscard]] QString queryValue(const QString& key) const;
  [[nodiscard]] bool hasQueryItem(const QString& key) const;
};

/// An answer. serialize() writes the status line, the given headers, then
/// "Content-Length" (in bytes) and "Connection: close", a blank line and the body.
struct Response {
  int status = 200;
  QByteArray reason = "OK";
  HeaderList headers;
  QByteArray body;

  [[nodiscard]] QByteArray serialize() const;
  /// A JSON answer ("Content-Type: application/json", compact UTF-8 body).
  [[nodiscard]] static Response json(int status, QByteArray reason, const Json& value);
};

/// The usual reason phrase of a status code ("Not Found"); "Status" for others.
[[nodiscard]] QByteArray reasonPhrase(int status);

/// Decodes a form query ("a=1&b=x+y"): pieces at "&", key and value at the first "=",
/// percent escapes and "+" as space; a piece without "=" has an empty value; a piece
/// with an empty key is dropped.
[[nodiscard]] QList<QPair<QString, QString>> decodeFormQuery(const QByteArray& query);

/// Reads a request head (the bytes before the blank line, without it): the request
/// line split at single spaces, then the lines that split at ": " into exactly two
/// pieces. "Content-Length" (any case; the last line wins) is read as a whole number,
/// -1 when malformed.
[[nodiscard]] Request parseRequestHead(const QByteArray& head);

/// Compares two secrets in time that depends only on their lengths.
[[nodiscard]] bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace hv::http
