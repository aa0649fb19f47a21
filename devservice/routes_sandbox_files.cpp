// Files of the code sandbox as the backend serves them in cloud mode: the ticket that
// signs their addresses, and a few files under "/api/v1/chat/files/<path>?t=<ticket>"
// (generated charts, a CSV report, a notes file; anything else is a 404), so that answers
// naming "/files/..." show their images, galleries and file cards under `make run`; the
// same files on the local sandbox's own port when HV_DEV_SANDBOX_PORT names one, with the
// sandbox's tool server ("/sse") beside them.

#include "dev_service.h"
#include "fake_legacy_mcp.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace hv::dev {
namespace {

constexpr const char* kTicket = "dev-files-ticket";

QByteArray chart(int seed) {
  QImage image(640, 400, QImage::Format_ARGB32);
  image.fill(QColor(0xf8, 0xfa, 0xfc));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QList<QColor> colours{QColor(0x3b, 0x82, 0xf6), QColor(0x22, 0xc5, 0x5e), QColor(0xf5, 0x9e, 0x0b),
                              QColor(0xec, 0x48, 0x99)};
  p.setPen(QPen(QColor(0x94, 0xa3, 0xb8), 2));
  p.drawLine(60, 350, 600, 350);
  p.drawLine(60, 40, 60, 350);
  for (int i = 0; i < 8; ++i) {
    const int h = 40 + ((i * 37 + seed * 53) % 260);
    p.fillRect(QRect(80 + i * 64, 350 - h, 44, h), colours[(i + seed) % colours.size()]);
  }
  // No caption: text needs the fonts of a GUI application, and this service has none
  // (drawing it aborted the service on the first chart asked for).
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

/// The sandbox's file at `path` (relative to its root); a 404 for anything else.
test::FakeResponse sandboxFile(const QString& path) {
  if (path == QLatin1String("charts/chart-1.png")) return test::FakeResponse::text(200, chart(1), "image/png");
  if (path == QLatin1String("charts/chart-2.png")) return test::FakeResponse::text(200, chart(2), "image/png");
  if (path == QLatin1String("charts/chart-3.png")) return test::FakeResponse::text(200, chart(3), "image/png");
  if (path == QLatin1String("report.csv")) {
    return test::FakeResponse::text(200, "month,visitors\nJan,1200\nFeb,1350\nMar,1810\n", "text/csv");
  }
  if (path == QLatin1String("notes.md")) {
    return test::FakeResponse::text(200, "# Notes\n\nWritten in the sandbox.\n", "text/markdown");
  }
  return test::FakeResponse::json(404, Json{{"message", "No such file"}});
}

void installSandboxFilesModule(DevContext& ctx) {
  ctx.server.route("GET", "/api/v1/chat/files-ticket", [](const test::FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const qint64 expires = QDateTime::currentMSecsSinceEpoch() + 15 * 60 * 1000;
    return test::FakeResponse::json(200, Json{{"ticket", kTicket}, {"expiresAt", expires}});
  });
  ctx.server.route("GET", "/api/v1/chat/files/*", [](const test::FakeRequest& r) {
    if (r.queryValue(QStringLiteral("t")) != QLatin1String(kTicket) && !authorised(r)) return unauthorised();
    return sandboxFile(r.path.section(QStringLiteral("/api/v1/chat/files/"), 1));
  });

  // In the default local sandbox mode the app reads the same files from the sandbox's own
  // file server on this machine ("http://localhost:<port>/files/<path>"). Under `make run`
  // there is no sandbox: the service answers on that port too (HV_DEV_SANDBOX_PORT).
  bool ok = false;
  const int port = qEnvironmentVariableIntValue("HV_DEV_SANDBOX_PORT", &ok);
  if (!ok || port <= 0 || port > 65535) return;
  static auto* sandbox = new test::FakeHttpServer;
  if (!sandbox->listen(static_cast<quint16>(port))) {
    std::fprintf(stderr, "halvenor-devservice: the sandbox's files are not served, port %d is taken\n", port);
    return;
  }
  sandbox->route("GET", "/health", [](const test::FakeRequest&) {
    return test::FakeResponse::json(200, Json{{"status", "ok"}});
  });
  sandbox->route("GET", "/files/*",
                 [](const test::FakeRequest& r) { return sandboxFile(r.path.section(QStringLiteral("/files/"), 1)); });
  // The sandbox's tool server, where the settings' tool tester looks first ("/sse").
  auto* tools = new test::FakeLegacyMcp(*sandbox, QString(), QStringLiteral("http://localhost:%1").arg(port), sandbox);
  test::installSandboxTools(*tools);
}

const bool sandboxFilesRegistered = registerModule("sandbox_files", installSandboxFilesModule);

}  // namespace
}  // namespace hv::dev
