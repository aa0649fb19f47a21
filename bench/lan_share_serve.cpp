// Shares one folder over the LAN share server until it is killed, and prints the
// loopback share link on its first line: for the throughput benchmark and for looking
// at the phone page in a browser.
//   lan_share_serve <folder>

#include "services/lan_share/lan_file_share_server.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {
QCoro::Task<void> run(QString folder) {
  auto& server = hv::LanFileShareServer::instance();
  try {
    co_await server.start(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lan_share_serve: %s\n", e.what());
    QCoreApplication::exit(1);
    co_return;
  }
  std::printf("%s\n", qPrintable(*server.shareUrlFor(QStringLiteral("127.0.0.1"))));
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lan_share_serve <folder>\n");
    return 2;
  }
  QTimer::singleShot(0, [folder = QString::fromLocal8Bit(argv[1])] { auto task = run(folder); });
  return app.exec();
}
