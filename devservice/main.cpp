// The local development service: a stand-in of the backend and its sign-in peers,
// built on the tests' fake HTTP server, so that `make run` gives a working app.
// Each routes_*.cpp file adds the endpoints of one area, answering from memory.

#include "dev_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

namespace hv::dev {

namespace {
std::map<std::string, ModuleInstaller>& modules() {
  static std::map<std::string, ModuleInstaller> m;
  return m;
}
}  // namespace

bool registerModule(const char* name, ModuleInstaller installer) {
  modules()[name] = std::move(installer);
  return true;
}

bool authorised(const test::FakeRequest& request) {
  const QByteArray auth = request.header("Authorization");
  return auth.startsWith("Bearer ") && auth.size() > 7;
}

test::FakeResponse unauthorised() { return test::FakeResponse::json(401, Json{{"message", "Token expired"}}); }

}  // namespace hv::dev

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("halvenor-devservice"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Halvenor local development service"));
  parser.addHelpOption();
  QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (0 = any)."),
                             QStringLiteral("port"), QStringLiteral("8787"));
  parser.addOption(portOpt);
  parser.process(app);

  hv::test::FakeHttpServer server;
  if (!server.listen(static_cast<quint16>(parser.value(portOpt).toUInt()))) {
    std::fprintf(stderr, "halvenor-devservice: cannot listen on port %s\n", qPrintable(parser.value(portOpt)));
    return 1;
  }
  hv::dev::DevContext ctx{server, server.baseUrl()};
  // The autopilot's scripted run answers the CEO-loop writes that the projects area also
  // serves; later routes win, so it goes last.
  for (auto& [name, install] : hv::dev::modules())
    if (name != "autopilot") install(ctx);
  if (auto it = hv::dev::modules().find("autopilot"); it != hv::dev::modules().end()) it->second(ctx);
  QObject::connect(&server, &hv::test::FakeHttpServer::requestReceived, [](const hv::test::FakeRequest& r) {
    std::fprintf(stderr, "[devservice] %s %s\n", r.method.constData(), qPrintable(r.path));
  });
  std::printf("halvenor-devservice listening on %s\n", qPrintable(server.baseUrl()));
  std::fflush(stdout);
  return app.exec();
}
