#include "raw_http_client.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpSocket>

namespace hv::test {

QByteArray RawAnswer::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

RawAnswer parseRawAnswer(const QByteArray& raw) {
  RawAnswer a;
  a.raw = raw;
  a.answered = !raw.isEmpty();
  const qsizetype end = raw.indexOf("\r\n\r\n");
  if (end < 0) return a;
  const QList<QByteArray> lines = raw.left(end).split('\n');
  a.statusLine = lines.value(0).trimmed();
  a.status = a.statusLine.split(' ').value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype sep = line.indexOf(": ");
    if (sep > 0) a.headers.append({line.left(sep), line.mid(sep + 2)});
  }
  a.body = raw.mid(end + 4);
  return a;
}

RawAnswer rawRequest(quint16 port, const QList<QByteArray>& pieces) {
  QTcpSocket socket;
  socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(5000)) return {};
  QByteArray received;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  for (const QByteArray& piece : pieces) {
    if (socket.state() != QAbstractSocket::ConnectedState) break;
    socket.write(piece);
    socket.waitForBytesWritten(5000);
    // Let the server read this piece on its own before the next one goes out.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  if (socket.state() != QAbstractSocket::UnconnectedState) {
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    closed.wait(10000);
  }
  received += socket.readAll();
  return parseRawAnswer(received);
}

QList<QByteArray> dribble(const QByteArray& bytes, int size) {
  QList<QByteArray> out;
  for (qsizetype i = 0; i < bytes.size(); i += size) out << bytes.mid(i, size);
  return out;
}

}  // namespace hv::test
