#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace hv::test {

/// An answer as read off the wire by a raw socket.
struct RawAnswer {
  bool answered = false;  ///< any bytes came back before the server closed
  int status = 0;
  QByteArray statusLine;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QByteArray raw;
  [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

/// Splits raw answer bytes into status, headers and body.
[[nodiscard]] RawAnswer parseRawAnswer(const QByteArray& raw);

/// Sends `pieces` to 127.0.0.1:`port` one at a time, each as its own write that the
/// server reads before the next is sent, then reads until the server closes.
[[nodiscard]] RawAnswer rawRequest(quint16 port, const QList<QByteArray>& pieces);

/// Cuts bytes into pieces of `size`.
[[nodiscard]] QList<QByteArray> dribble(const QByteArray& bytes, int size);

}  // namespace hv::test
