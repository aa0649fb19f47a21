// Hostile streams from a fake backend: for each case the longest the UI thread went
// without turning its event loop, and the peak resident memory of the client.
//
//   bench_hostile_streams                 every case, each in a process of its own
//   bench_hostile_streams --case <name>   one case: "<name> <longest ms> <peak MiB> <outcome>"
//   bench_hostile_streams --serve <name>  the server of one case (prints its port)
//
// The server runs in a process of its own and makes its body as it sends it, so neither
// its memory nor its work counts for the client. Chat cases run the real chat-stream
// request with a receiver that gathers text per frame as the chat does; canvas cases run
// the real canvas container over its real event stream.
#include "api/chat_stream_reader.h"
#include "api/vi_ro_zedi_stream.h"
#include "autopilot/autopilot_canvas_cubit.h"
#include "bench_support.h"
#include "fake_backend.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

/// Makes a case's body piece by piece; an empty piece ends it.
using BodyMaker = std::function<QByteArray()>;

/// "data: " + `bytes` of text without a line break, then whatever `tail` says.
BodyMaker longLine(const QByteArray& prefix, qint64 bytes, const QByteArray& tail) {
  auto sent = std::make_shared<qint64>(-1);
  return [=]() -> QByteArray {
    if (*sent < 0) {
      *sent = 0;
      return prefix;
    }
    if (*sent >= bytes) {
      if (*sent == bytes) {
        ++*sent;
        return tail;
      }
      return {};
    }
    const qint64 n = std::min<qint64>(kMiB, bytes - *sent);
    *sent += n;
    return QByteArray(n, 'x');
  };
}

/// `count` copies of what `line(i)` makes, sent a thousand at a time.
BodyMaker manyLines(int count, std::function<QByteArray(int)> line) {
  auto next = std::make_shared<int>(0);
  return [=]() -> QByteArray {
    QByteArray piece;
    for (int k = 0; k < 1000 && *next < count; ++k) piece += line((*next)++);
    return piece;
  };
}

BodyMaker bodyOf(const QString& name) {
  if (name == "chat-100MB-line") return longLine("data: ", 100 * kMiB, "\n[DONE]{}\n");
  if (name == "chat-1M-lines") return manyLines(1'000'000, [](int) { return QByteArray("data: a\n"); });
  if (name == "chat-300k-deep-json") {
    auto done = std::make_shared<bool>(false);
    return [=]() -> QByteArray {
      if (std::exchange(*done, true)) return {};
      return "data: " + QByteArray(300'000, '[') + QByteArray(300'000, ']') + "\n[DONE]{}\n";
    };
  }
  if (name == "canvas-100MB-event") return longLine("event: step\ndata: ", 100 * kMiB, "\n\n");
  if (name == "canvas-1M-steps")
    return manyLines(1'000'000, [](int i) {
      return "id: " + QByteArray::number(i + 1) + "\nevent: step\ndata: {\"logId\":\"l" + QByteArray::number(i) +
             "\",\"logType\":\"STEP\",\"message\":\"working\"}\n\n";
    });
  return [] { return QByteArray(); };  // canvas-close-at-once: 200, then the close
}

/// The backend of one case: the canvas snapshot, and the case's body on every stream.
int serve(const QString& name) {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  std::printf("%d\n", server.serverPort());
  std::fflush(stdout);
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto head = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, name] {
        if (head->endsWith("\r\n\r\n")) return;
        *head += socket->readAll();
        if (!head->contains("\r\n\r\n")) return;
        head->truncate(head->indexOf("\r\n\r\n") + 4);
        if (head->startsWith("GET") && head->contains("/autopilot/state")) {
          const QByteArray body = R"({"status":"running","projectName":"Bench","lastEventId":0})";
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
          socket->disconnectFromHost();
          return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
        auto next = std::make_shared<BodyMaker>(bodyOf(name));
        const auto pump = [socket, next] {
          while (socket->bytesToWrite() < 4 * kMiB) {
            const QByteArray piece = (*next)();
            if (piece.isEmpty()) {
              socket->disconnectFromHost();
              return;
            }
            socket->write(piece);
          }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return QCoreApplication::exec();
}

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

/// The chat's receiver: text gathered per chunk, the answer built once per 16 ms frame.
QString runChat(int port) {
  hv::test::BackendOverride backend(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("tok"));
  QString buffer;
  QString shown;
  bool pending = false;
  QString outcome;
  QTimer frame;
  frame.setInterval(16);
  QObject::connect(&frame, &QTimer::timeout, [&] {
    if (std::exchange(pending, false)) shown = buffer;
  });
  frame.start();
  QEventLoop loop;
  hv::ChatStreamCallbacks cb;
  cb.onChunk = [&](const QString& chunk) {
    buffer += chunk;
    pending = true;
  };
  cb.onDone = [&](const hv::AgentResponse&) {
    outcome = QStringLiteral("done, %1 characters").arg(buffer.size());
    loop.quit();
  };
  cb.onError = [&](const hv::StreamError& e) {
    outcome = QStringLiteral("error \"%1\" after %2 characters").arg(e.toString()).arg(buffer.size());
    loop.quit();
  };
  hv::ChatStreamRequest request;
  request.message = QStringLiteral("hi");
  request.token = QStringLiteral("tok");
  auto call = hv::ViRoZedi::sendMessageStream(std::move(request), std::move(cb));
  loop.exec();
  return outcome;
}

/// The canvas container over its stream: `seconds` of its clock (driven) pass while the
/// case's server answers.
QString runCanvas(int port, const QString& name) {
  hv::test::BackendOverride backend(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("tok"));
  hv::ManualClock clock;
  hv::AutopilotCanvasDeps deps;
  deps.clock = &clock;
  hv::AutopilotCanvasCubit cubit(QStringLiteral("p1"), std::move(deps));
  int opens = 0;
  QObject::connect(&cubit, &hv::AutopilotCanvasCubit::changed, [&] {
    static hv::CanvasConnection last = hv::CanvasConnection::connecting;
    const hv::CanvasConnection now = cubit.state().connection;
    if (now == hv::CanvasConnection::live && last != now) ++opens;
    last = now;
  });
  (void)cubit.open();
  if (name == "canvas-close-at-once") {
    // 30 s of the clock in 100 ms steps, each step's network work let through.
    for (int step = 0; step < 300; ++step) {
      QElapsedTimer wall;
      wall.start();
      while (wall.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      clock.advance(100);
    }
    return QStringLiteral("%1 connections in 30 s").arg(opens);
  }
  // Until the stream ends or fails (the container then waits to reconnect).
  QElapsedTimer wall;
  wall.start();
  while (wall.elapsed() < 120'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (cubit.state().connection == hv::CanvasConnection::reconnecting && wall.elapsed() > 500) break;
  }
  return QStringLiteral("%1 steps held, %2")
      .arg(cubit.state().steps.size())
      .arg(cubit.state().error.value_or("no error"));
}

int runCase(const QString& name) {
  QProcess server;
  server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), name});
  if (!server.waitForReadyRead(10'000)) return 1;
  const int port = server.readLine().trimmed().toInt();
  hv::bench::StallProbe probe;
  probe.start();
  const QString outcome = name.startsWith("chat") ? runChat(port) : runCanvas(port, name);
  probe.stop();
  server.kill();
  server.waitForFinished(5000);
  std::printf("%-22s %6lld ms %8.1f MiB   %s\n", qPrintable(name), probe.longestMs(), peakMiB(), qPrintable(outcome));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == "--serve") return serve(args[2]);
  if (args.size() == 3 && args[1] == "--case") return runCase(args[2]);
  std::printf("%-22s %9s %12s   %s\n", "case", "longest UI", "peak RSS", "outcome");
  for (const char* name : {"chat-100MB-line", "chat-1M-lines", "chat-300k-deep-json", "canvas-100MB-event",
                           "canvas-1M-steps", "canvas-close-at-once"}) {
    QProcess one;
    one.setProcessChannelMode(QProcess::ForwardedChannels);
    one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), QString::fromLatin1(name)});
    one.waitForFinished(300'000);
  }
  return 0;
}
