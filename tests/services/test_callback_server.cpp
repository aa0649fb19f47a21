#include "raw_http_client.h"

#include "async_test.h"

#include "api/api_exception.h"
#include "core/json_limits.h"
#include "platform/clock.h"
#include "services/http/http_message.h"
#include "services/mermaid_render_service.h"
#include "services/project_ui_callback_server.h"
#include "services/vision_chat_callback_server.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Records every call a route makes, so a test can tell that no handler ran.
struct Calls {
  int listProjects = 0;
  int token = 0;
  int git = 0;
  int render = 0;
  int status = 0;
  int active = 0;
  QList<bool> statuses;
  QStringList gitArgs;
  QStringList renders;
  [[nodiscard]] int total() const { return listProjects + token + git + render + status + active; }
};

Project project(const char* id, const QString& name, std::optional<QString> description, int openTasks = 0) {
  Project p;
  p.projectId = QString::fromLatin1(id);
  p.name = name;
  p.description = std::move(description);
  p.goals = {QStringLiteral("ship")};
  for (int i = 0; i < openTasks; ++i) p.openTasks.append(ProjectTask{});
  return p;
}

QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& auth, const QByteArray& body,
                   const QByteArray& extra = {}) {
  QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!auth.isNull()) r += "Authorization: " + auth + "\r\n";
  if (!body.isEmpty())
    r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
  r += extra;
  return r + "\r\n" + body;
}

}  // namespace

class CallbackServerTest : public QObject {
  Q_OBJECT

  Calls calls_;
  QString projectsMode_;  // "ok" or "fail"
  std::unique_ptr<VisionChatCallbackServer> vision_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<ProjectUiCallbackServer> server_;
  QByteArray bearer_;

  void startServer() {
    calls_ = {};
    projectsMode_ = QStringLiteral("ok");
    vision_ = std::make_unique<VisionChatCallbackServer>();
    clock_ = std::make_unique<ManualClock>();
    ProjectUiCallbackServer::Services services{
        .listProjects = [this]() -> QCoro::Task<QList<Project>> {
          ++calls_.listProjects;
          if (projectsMode_ == QLatin1String("fail"))
            throw ApiException(QStringLiteral("listProjects failed (HTTP 502)"), 502);
          co_return QList<Project>{project("p1", QStringLiteral("alpha project"), std::nullopt, 2),
                                   project("p2", QStringLiteral("Beta"), QStringLiteral("Notes on ALPHAbets")),
                                   project("p3", QStringLiteral("Gamma"), QStringLiteral("unrelated"))};
        },
        .gitCredential = [this](QString host, QString protocol, QString projectId,
                                QString path) -> QCoro::Task<std::optional<ViRoZedi::GitCredential>> {
          ++calls_.git;
          calls_.gitArgs = {host, protocol, projectId.isEmpty() ? QStringLiteral("<none>") : projectId,
                            path.isEmpty() ? QStringLiteral("<none>") : path};
          if (host == QLatin1String("boom.example")) throw std::runtime_error("backend down");
          if (host != QLatin1String("git.example")) co_return std::nullopt;
          co_return ViRoZedi::GitCredential{QStringLiteral("x-access-token"), QStringLiteral("s3cret")};
        },
        .renderSvg = [this](QString d) -> QCoro::Task<QString> {
          ++calls_.render;
          calls_.renders << QStringLiteral("svg:") + d;
          if (d.contains(QLatin1String("fail"))) throw MermaidRenderException(QString());
          co_return QStringLiteral("<svg/>");
        },
        .renderPngBase64 = [this](QString d) -> QCoro::Task<QString> {
          ++calls_.render;
          calls_.renders << QStringLiteral("png:") + d;
          co_return QStringLiteral("iVBORw0=");
        },
        .vision = vision_.get(),
        .clock = clock_.get(),
    };
    server_ = std::make_unique<ProjectUiCallbackServer>(std::move(services));
    await(server_->start());
    bearer_ = "Bearer " + server_->launchSecret().toUtf8();
  }

  RawAnswer send(const QByteArray& method, const QByteArray& target, const QByteArray& body = {}) {
    return rawRequest(server_->port(), {request(method, target, bearer_, body)});
  }

 private slots:
  void init() { startServer(); }
  void cleanup() {
    server_.reset();
    vision_.reset();
  }

  void secretIsAFreshUuid() {
    QCOMPARE(server_->launchSecret().size(), 36);
    QVERIFY(!QUuid::fromString(server_->launchSecret()).isNull());
    ProjectUiCallbackServer other(ProjectUiCallbackServer::Services{});
    QVERIFY(other.launchSecret() != server_->launchSecret());
  }

  void withoutTheSecretEveryPathIsForbidden_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("auth");  // "<secret>" is replaced by the launch secret
    const QList<QPair<QByteArray, QByteArray>> routes = {
        {"GET", "/projects?q=a"},   {"GET", "/active-project"},   {"GET", "/bridge-token"},
        {"POST", "/open-project"},  {"POST", "/open-planner"},    {"POST", "/git-credential"},
        {"POST", "/bridge-status"}, {"POST", "/render-mermaid"},  {"OPTIONS", "/projects"},
        {"GET", "/nowhere"},        {"DELETE", "/bridge-status"},
    };
    const QList<QPair<const char*, QByteArray>> auths = {
        {"missing", QByteArray()},
        {"wrong secret", "Bearer 00000000-0000-4000-8000-000000000000"},
        {"lower-case scheme", "bearer <secret>"},
        {"secret with a suffix", "Bearer <secret>x"},
        {"secret alone", "<secret>"},
        {"empty", ""},
    };
    for (const auto& [method, path] : routes)
      for (const auto& [label, auth] : auths)
        QTest::addRow("%s %s, %s", method.constData(), path.constData(), label) << method << path << auth;
  }
  void withoutTheSecretEveryPathIsForbidden() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, auth);
    int opened = 0;
    server_->onOpenProjectRequest().listen(this, [&](const OpenProjectRequest&) { ++opened; });
    QSignalSpy planner(&vision_->onOpenVisionAgent(), &Notifier::notified);
    server_->setTokenProvider([this]() -> QCoro::Task<std::optional<QString>> {
      ++calls_.token;
      co_return QStringLiteral("tok");
    });
    server_->setBridgeStatusCallback([this](bool) { ++calls_.status; });
    server_->setActiveProjectProvider([this]() -> std::optional<Project> {
      ++calls_.active;
      return std::nullopt;
    });
    auth.replace("<secret>", server_->launchSecret().toUtf8());
    const QByteArray body =
        method == "GET" || method == "OPTIONS"
            ? QByteArray()
            : QByteArray("{\"projectId\":\"p1\",\"host\":\"git.example\",\"connected\":true,\"diagram\":\"graph TD\"}");
    const RawAnswer a = rawRequest(server_->port(), {request(method, path, auth, body)});
    QCOMPARE(a.statusLine, QByteArray("HTTP/1.1 403 Error"));
    QCOMPARE(a.body, QByteArray("{\"error\":\"Forbidden\"}"));
    QCoreApplication::processEvents();
    QCOMPARE(calls_.total(), 0);
    QCOMPARE(opened, 0);
    QCOMPARE(planner.count(), 0);
  }

  void routes_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray p1 =
        "{\"projectId\":\"p1\",\"name\":\"alpha "
        "project\",\"description\":null,\"status\":\"active\",\"openTaskCount\":2,\"goals\":[\"ship\"]}";
    const QByteArray p2 =
        "{\"projectId\":\"p2\",\"name\":\"Beta\",\"description\":\"Notes on "
        "ALPHAbets\",\"status\":\"active\",\"openTaskCount\":0,\"goals\":[\"ship\"]}";
    const QByteArray p3 =
        "{\"projectId\":\"p3\",\"name\":\"Gamma\",\"description\":\"unrelated\",\"status\":\"active\","
        "\"openTaskCount\":0,\"goals\":[\"ship\"]}";

    QTest::newRow("projects: all") << "" << QByteArray("GET") << QByteArray("/projects") << QByteArray() << 200
                                   << "[" + p1 + "," + p2 + "," + p3 + "]";
    QTest::newRow("projects: q matches name or description, any case")
        << "" << QByteArray("GET") << QByteArray("/projects?q=Alpha") << QByteArray() << 200
        << "[" + p1 + "," + p2 + "]";
    QTest::newRow("projects: form-decoded q") << "" << QByteArray("GET") << QByteArray("/projects?q=alpha+pro%6Aect")
                                              << QByteArray() << 200 << "[" + p1 + "]";
    QTest::newRow("projects: service failure")
        << "projects fail" << QByteArray("GET") << QByteArray("/projects") << QByteArray() << 500
        << QByteArray("{\"error\":\"ApiException: listProjects failed (HTTP 502) (Status: 502)\"}");

    QTest::newRow("active: no provider") << "" << QByteArray("GET") << QByteArray("/active-project") << QByteArray()
                                         << 200 << QByteArray("{}");
    QTest::newRow("active: none open") << "active none" << QByteArray("GET") << QByteArray("/active-project")
                                       << QByteArray() << 200 << QByteArray("{}");
    QTest::newRow("active: open project")
        << "active p1" << QByteArray("GET") << QByteArray("/active-project") << QByteArray() << 200 << p1;

    QTest::newRow("token: no provider") << "" << QByteArray("GET") << QByteArray("/bridge-token") << QByteArray() << 404
                                        << QByteArray("{\"error\":\"No token provider\"}");
    QTest::newRow("token: signed in") << "token tok" << QByteArray("GET") << QByteArray("/bridge-token") << QByteArray()
                                      << 200 << QByteArray("{\"token\":\"tok\"}");
    QTest::newRow("token: none") << "token none" << QByteArray("GET") << QByteArray("/bridge-token") << QByteArray()
                                 << 404 << QByteArray("{\"error\":\"Not signed in\"}");
    QTest::newRow("token: empty") << "token empty" << QByteArray("GET") << QByteArray("/bridge-token") << QByteArray()
                                  << 404 << QByteArray("{\"error\":\"Not signed in\"}");
    QTest::newRow("token: failure") << "token fail" << QByteArray("GET") << QByteArray("/bridge-token") << QByteArray()
                                    << 500 << QByteArray("{\"error\":\"refresh failed\"}");

    QTest::newRow("open-project: ok") << "" << QByteArray("POST") << QByteArray("/open-project")
                                      << QByteArray("{\"projectId\":\"p9\",\"projectName\":\"x\"}") << 200
                                      << QByteArray("{\"status\":\"ok\"}");
    QTest::newRow("open-project: missing id")
        << "" << QByteArray("POST") << QByteArray("/open-project") << QByteArray("{\"projectName\":\"x\"}") << 400
        << QByteArray("{\"error\":\"projectId required\"}");
    QTest::newRow("open-project: empty id")
        << "" << QByteArray("POST") << QByteArray("/open-project") << QByteArray("{\"projectId\":\"\"}") << 400
        << QByteArray("{\"error\":\"projectId required\"}");
    QTest::newRow("open-project: id not text") << "" << QByteArray("POST") << QByteArray("/open-project")
                                               << QByteArray("{\"projectId\":5}") << 400 << QByteArray("*error*");
    QTest::newRow("open-project: body not an object")
        << "" << QByteArray("POST") << QByteArray("/open-project") << QByteArray("[1]") << 400 << QByteArray("*error*");
    QTest::newRow("open-project: empty body")
        << "" << QByteArray("POST") << QByteArray("/open-project") << QByteArray() << 400 << QByteArray("*error*");

    QTest::newRow("open-planner") << "" << QByteArray("POST") << QByteArray("/open-planner") << QByteArray("ignored")
                                  << 200 << QByteArray("{\"status\":\"ok\"}");

    QTest::newRow("git: credential") << "" << QByteArray("POST") << QByteArray("/git-credential")
                                     << QByteArray(
                                            "{\"host\":\"git.example\",\"projectId\":\"\",\"path\":\"org/repo\"}")
                                     << 200 << QByteArray("{\"username\":\"x-access-token\",\"password\":\"s3cret\"}");
    QTest::newRow("git: none") << "" << QByteArray("POST") << QByteArray("/git-credential")
                               << QByteArray("{\"host\":\"other.example\",\"protocol\":\"http\"}") << 404
                               << QByteArray("{\"error\":\"no credential\"}");
    QTest::newRow("git: empty body") << "" << QByteArray("POST") << QByteArray("/git-credential") << QByteArray() << 400
                                     << QByteArray("{\"error\":\"host required\"}");
    QTest::newRow("git: not an object") << "" << QByteArray("POST") << QByteArray("/git-credential")
                                        << QByteArray("\"git.example\"") << 500 << QByteArray("*error*");
    QTest::newRow("git: failure") << "" << QByteArray("POST") << QByteArray("/git-credential")
                                  << QByteArray("{\"host\":\"boom.example\"}") << 500
                                  << QByteArray("{\"error\":\"backend down\"}");

    QTest::newRow("status: no handler") << "" << QByteArray("POST") << QByteArray("/bridge-status")
                                        << QByteArray("{\"connected\":true}") << 404
                                        << QByteArray("{\"error\":\"No bridge status handler\"}");
    QTest::newRow("status: connected") << "status" << QByteArray("POST") << QByteArray("/bridge-status")
                                       << QByteArray("{\"connected\":true}") << 200 << QByteArray("{\"ok\":true}");
    QTest::newRow("status: text true is false")
        << "status" << QByteArray("POST") << QByteArray("/bridge-status") << QByteArray("{\"connected\":\"true\"}")
        << 200 << QByteArray("{\"ok\":true}");
    QTest::newRow("status: not JSON") << "status" << QByteArray("POST") << QByteArray("/bridge-status")
                                      << QByteArray("up") << 400 << QByteArray("*Bad bridge status: *");

    QTest::newRow("mermaid: svg by default")
        << "" << QByteArray("POST") << QByteArray("/render-mermaid") << QByteArray("{\"diagram\":\" graph TD \"}")
        << 200 << QByteArray("{\"ok\":true,\"format\":\"svg\",\"svg\":\"<svg/>\"}");
    QTest::newRow("mermaid: PNG in capitals") << "" << QByteArray("POST") << QByteArray("/render-mermaid")
                                              << QByteArray("{\"diagram\":\"graph TD\",\"format\":\"PNG\"}") << 200
                                              << QByteArray("{\"ok\":true,\"format\":\"png\",\"base64\":\"iVBORw0=\"}");
    QTest::newRow("mermaid: unknown format") << "" << QByteArray("POST") << QByteArray("/render-mermaid")
                                             << QByteArray("{\"diagram\":\"graph TD\",\"format\":\"gif\"}") << 200
                                             << QByteArray("{\"ok\":true,\"format\":\"svg\",\"svg\":\"<svg/>\"}");
    QTest::newRow("mermaid: blank diagram")
        << "" << QByteArray("POST") << QByteArray("/render-mermaid") << QByteArray("{\"diagram\":\"  \\n\"}") << 400
        << QByteArray("{\"ok\":false,\"error\":\"diagram is required\"}");
    QTest::newRow("mermaid: empty body") << "" << QByteArray("POST") << QByteArray("/render-mermaid") << QByteArray()
                                         << 400 << QByteArray("{\"ok\":false,\"error\":\"diagram is required\"}");
    QTest::newRow("mermaid: render failure")
        << "" << QByteArray("POST") << QByteArray("/render-mermaid") << QByteArray("{\"diagram\":\"fail\"}") << 200
        << QByteArray("{\"ok\":false,\"error\":\"Mermaid render failed.\"}");
    QTest::newRow("mermaid: not an object") << "" << QByteArray("POST") << QByteArray("/render-mermaid")
                                            << QByteArray("[]") << 200 << QByteArray("*\"ok\":false*");

    QTest::newRow("options") << "" << QByteArray("OPTIONS") << QByteArray("/anything") << QByteArray() << 200
                             << QByteArray();
    QTest::newRow("unknown path") << "" << QByteArray("GET") << QByteArray("/nowhere") << QByteArray() << 404
                                  << QByteArray("{\"error\":\"Not found\"}");
    QTest::newRow("GET of a POST route") << "" << QByteArray("GET") << QByteArray("/open-project") << QByteArray()
                                         << 404 << QByteArray("{\"error\":\"Not found\"}");
    QTest::newRow("other verbs count as POST") << "" << QByteArray("PUT") << QByteArray("/open-planner") << QByteArray()
                                               << 200 << QByteArray("{\"status\":\"ok\"}");
  }
  void routes() {
    QFETCH(QString, setup);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);

    if (setup == QLatin1String("projects fail")) projectsMode_ = QStringLiteral("fail");
    if (setup.startsWith(QLatin1String("active"))) {
      const bool open = setup.endsWith(QLatin1String("p1"));
      server_->setActiveProjectProvider([open]() -> std::optional<Project> {
        if (!open) return std::nullopt;
        return project("p1", QStringLiteral("alpha project"), std::nullopt, 2);
      });
    }
    if (setup.startsWith(QLatin1String("token"))) {
      const QString mode = setup.mid(6);
      server_->setTokenProvider([mode]() -> QCoro::Task<std::optional<QString>> {
        if (mode == QLatin1String("fail")) throw std::runtime_error("refresh failed");
        if (mode == QLatin1String("none")) co_return std::nullopt;
        co_return mode == QLatin1String("empty") ? QString() : mode;
      });
    }
    if (setup == QLatin1String("status")) server_->setBridgeStatusCallback([this](bool c) { calls_.statuses << c; });

    QList<QString> opened;
    server_->onOpenProjectRequest().listen(this, [&](const OpenProjectRequest& r) { opened << r.projectId; });
    QSignalSpy planner(&vision_->onOpenVisionAgent(), &Notifier::notified);

    const RawAnswer a = send(method, target, body);
    QCOMPARE(a.status, status);
    const QByteArray reason = status == 200   ? "OK"
                              : status == 400 ? "Bad Request"
                              : status == 404 ? "Not Found"
                                              : "Error";
    QCOMPARE(a.statusLine, "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason);
    if (answer.startsWith('*'))
      QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                      QString::fromUtf8(answer), QRegularExpression::UnanchoredWildcardConversion))
                   .match(QString::fromUtf8(a.body))
                   .hasMatch(),
               a.body.constData());
    else
      QCOMPARE(a.body, answer);

    // Side effects: the events go out after the answer, on a later turn of the loop.
    if (target == "/open-project" && status == 200) {
      QVERIFY(opened.isEmpty() || opened == QList<QString>{QStringLiteral("p9")});
      QTRY_COMPARE(opened, QList<QString>{QStringLiteral("p9")});
    }
    if (target == "/open-planner") QTRY_COMPARE(planner.count(), 1);
    if (setup == QLatin1String("status") && status == 200)
      QCOMPARE(calls_.statuses, QList<bool>{body.contains("true}")});
    if (target == "/git-credential" && body.contains("org/repo"))
      QCOMPARE(calls_.gitArgs, (QStringList{"git.example", "https", "<none>", "org/repo"}));
    if (target == "/git-credential" && body.contains("\"http\""))
      QCOMPARE(calls_.gitArgs, (QStringList{"other.example", "http", "<none>", "<none>"}));
    if (target == "/render-mermaid" && body.contains(" graph TD "))
      QCOMPARE(calls_.renders, QStringList{QStringLiteral("svg: graph TD ")});  // passed untrimmed
  }

  void answerFramingIsExact() {
    server_->setTokenProvider([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); });
    const RawAnswer a = send("GET", "/bridge-token");
    QCOMPARE(a.raw, QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                               "X-Content-Type-Options: nosniff\r\nContent-Length: 15\r\n"
                               "Connection: close\r\n\r\n{\"token\":\"tok\"}"));
  }

  void nestedBodiesStopAtTheLimit_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("before");  // the body up to the nested value
    QTest::addColumn<int>("depth");          // of the whole body
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answerStart");
    const int limit = json::kMaxNestingDepth;
    const QByteArray git = "{\"host\":\"git.example\",\"extra\":";
    const QByteArray mermaid = "{\"diagram\":\"graph TD\",\"extra\":";
    const QByteArray open = "{\"projectId\":\"p1\",\"extra\":";
    const QByteArray status = "{\"connected\":true,\"extra\":";
    QTest::newRow("git credential at the limit")
        << QByteArray("/git-credential") << git << limit << 200 << QByteArray("{\"username\"");
    QTest::newRow("git credential one over") << QByteArray("/git-credential") << git << limit + 1 << 500
                                             << QByteArray("{\"error\":\"invalid JSON: nested deeper");
    QTest::newRow("git credential 300,000 deep") << QByteArray("/git-credential") << git << 300'000 << 500
                                                 << QByteArray("{\"error\":\"invalid JSON: nested deeper");
    QTest::newRow("mermaid at the limit")
        << QByteArray("/render-mermaid") << mermaid << limit << 200 << QByteArray("{\"ok\":true");
    QTest::newRow("mermaid one over") << QByteArray("/render-mermaid") << mermaid << limit + 1 << 200
                                      << QByteArray("{\"ok\":false,\"error\":\"invalid JSON: nested deeper");
    QTest::newRow("mermaid 300,000 deep")
        << QByteArray("/render-mermaid") << mermaid << 300'000 << 200 << QByteArray("{\"ok\":false");
    QTest::newRow("open project at the limit")
        << QByteArray("/open-project") << open << limit << 200 << QByteArray("{\"status\":\"ok\"}");
    QTest::newRow("open project one over") << QByteArray("/open-project") << open << limit + 1 << 400
                                           << QByteArray("{\"error\":\"invalid JSON: nested deeper");
    QTest::newRow("bridge status at the limit")
        << QByteArray("/bridge-status") << status << limit << 200 << QByteArray("{\"ok\":true}");
    QTest::newRow("bridge status one over") << QByteArray("/bridge-status") << status << limit + 1 << 400
                                            << QByteArray("{\"error\":\"Bad bridge status: invalid JSON: nested");
  }
  void nestedBodiesStopAtTheLimit() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, before);
    QFETCH(int, depth);
    QFETCH(int, status);
    QFETCH(QByteArray, answerStart);
    server_->setBridgeStatusCallback([this](bool c) { calls_.statuses << c; });
    const int inner = depth - 1;  // the body object is the first level
    const QByteArray body = before + QByteArray(inner, '[') + QByteArray(inner, ']') + "}";
    QVERIFY(body.size() < 1024 * 1024);
    const RawAnswer a = rawRequest(server_->port(), dribble(request("POST", target, bearer_, body), 64 * 1024));
    QCOMPARE(a.status, status);
    QVERIFY2(a.body.startsWith(answerStart), a.body.constData());
    QCOMPARE(send("POST", "/open-planner").status, 200);  // and the server goes on
  }

  void contentLengthCountsUtf8Bytes() {
    const QString name = QStringLiteral("Ünïcødé 項目 🚀");
    server_->setActiveProjectProvider([name]() -> std::optional<Project> { return project("p1", name, std::nullopt); });
    const RawAnswer a = send("GET", "/active-project");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.header("Content-Length").toLongLong(), a.body.size());
    QVERIFY(a.body.size() > QString::fromUtf8(a.body).size());
    QCOMPARE(json::text(json::parse(a.body), "name"), name);
  }

  void requestDribbledInManySegments() {
    QList<QString> opened;
    server_->onOpenProjectRequest().listen(this, [&](const OpenProjectRequest& r) { opened << r.projectId; });
    const QByteArray body = "{\"projectId\":\"dribbled-ü\"}";
    const QByteArray whole = request("POST", "/open-project", bearer_, body);
    const qsizetype headEnd = whole.indexOf("\r\n\r\n") + 4;

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(socket.waitForConnected(5000));
    // The head in 3-byte pieces, then the body in 2-byte pieces, each read separately.
    const QList<QByteArray> pieces = dribble(whole.left(headEnd), 3) + dribble(whole.mid(headEnd), 2);
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      socket.write(pieces[i]);
      QVERIFY(socket.waitForBytesWritten(5000));
      for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
      if (i + 1 < pieces.size()) QCOMPARE(socket.bytesAvailable(), 0);  // nothing before the last byte
    }
    QVERIFY(closed.count() > 0 || closed.wait(5000));
    const RawAnswer a = parseRawAnswer(socket.readAll());
    QCOMPARE(a.status, 200);
    QTRY_COMPARE(opened, QList<QString>{QStringLiteral("dribbled-ü")});
  }

  void bytesBeyondTheBodyAreIgnored() {
    server_->setBridgeStatusCallback([this](bool c) { calls_.statuses << c; });
    const QByteArray req = "POST /bridge-status HTTP/1.1\r\nAuthorization: " + bearer_ +
                           "\r\nContent-Length: 18\r\n\r\n{\"connected\":true}GARBAGE";
    const RawAnswer a = rawRequest(server_->port(), {req});
    QCOMPARE(a.status, 200);
    QCOMPARE(calls_.statuses, QList<bool>{true});
  }

  void headCap() {
    // A head that never ends within 16 KiB is refused without waiting for more.
    QByteArray head = "GET /projects HTTP/1.1\r\nAuthorization: " + bearer_ + "\r\n";
    while (head.size() <= 16 * 1024) head += "X-Filler: " + QByteArray(100, 'x') + "\r\n";
    const RawAnswer a = rawRequest(server_->port(), {head});
    QCOMPARE(a.status, 431);
    QCOMPARE(calls_.total(), 0);
  }

  void bodyCap_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("status");
    QTest::newRow("1 MiB is read") << qint64(1024 * 1024) << 200;
    QTest::newRow("1 MiB + 1 is refused unread") << qint64(1024 * 1024 + 1) << 413;
  }
  void bodyCap() {
    QFETCH(qint64, length);
    QFETCH(int, status);
    server_->setBridgeStatusCallback([this](bool c) { calls_.statuses << c; });
    QByteArray body = "{\"connected\":true,\"pad\":\"";
    body += QByteArray(length - body.size() - 2, 'p') + "\"}";
    QCOMPARE(body.size(), length);
    const QByteArray head = "POST /bridge-status HTTP/1.1\r\nAuthorization: " + bearer_ +
                            "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
    // The refused request sends only its head: the server answers before any body.
    const RawAnswer a =
        rawRequest(server_->port(), status == 413 ? QList<QByteArray>{head} : dribble(head + body, 16 * 1024));
    QCOMPARE(a.status, status);
    QCOMPARE(calls_.statuses.size(), status == 200 ? 1 : 0);
  }

  void idleConnectionIsClosedAfterTenSeconds() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /projects HTTP/1.1\r\n");
    QVERIFY(socket.waitForBytesWritten(5000));
    QTRY_COMPARE(clock_->pendingTimers(), 1);
    clock_->advance(9'000);
    socket.write("Authorization: x\r\n");  // activity restarts the count
    QVERIFY(socket.waitForBytesWritten(5000));
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
    clock_->advance(9'999);
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    clock_->advance(1);
    QVERIFY(closed.wait(5000));
    QCOMPARE(socket.readAll(), QByteArray());
    QCOMPARE(calls_.total(), 0);
  }

  void brokenRequestsCloseWithoutAnswer_data() {
    QTest::addColumn<QByteArray>("tail");  // after the authorised head of POST /bridge-status
    QTest::newRow("body not UTF-8") << QByteArray("Content-Length: 3\r\n\r\n\xff\xfe{");
  }
  void brokenRequestsCloseWithoutAnswer() {
    QFETCH(QByteArray, tail);
    server_->setBridgeStatusCallback([this](bool c) { calls_.statuses << c; });
    const RawAnswer a =
        rawRequest(server_->port(), {"POST /bridge-status HTTP/1.1\r\nAuthorization: " + bearer_ + "\r\n" + tail});
    QVERIFY(!a.answered);
    QVERIFY(calls_.statuses.isEmpty());
    // The server goes on serving.
    QCOMPARE(send("POST", "/open-planner").status, 200);
  }

  // A body length that cannot be read is answered 400 before any route runs, and the
  // connection closes.
  void malformedLengthIsABadRequest_data() {
    QTest::addColumn<QByteArray>("length");
    QTest::newRow("negative") << QByteArray("-5");
    QTest::newRow("signed") << QByteArray("+3");
    QTest::newRow("not a number") << QByteArray("three");
  }
  void malformedLengthIsABadRequest() {
    QFETCH(QByteArray, length);
    server_->setBridgeStatusCallback([this](bool c) { calls_.statuses << c; });
    const RawAnswer a = rawRequest(server_->port(), {"POST /bridge-status HTTP/1.1\r\nAuthorization: " + bearer_ +
                                                     "\r\nContent-Length: " + length + "\r\n\r\n{}"});
    QCOMPARE(a.status, 400);
    QVERIFY(calls_.statuses.isEmpty());
    QCOMPARE(send("POST", "/open-planner").status, 200);
  }

  void peerClosingEarlyGetsNothingAndServerGoesOn() {
    {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, server_->port());
      QVERIFY(socket.waitForConnected(5000));
      socket.write("POST /open-planner HTTP/1.1\r\nAuthor");
      socket.waitForBytesWritten(5000);
    }
    QCoreApplication::processEvents();
    QCOMPARE(send("GET", "/active-project").status, 200);
  }

  void headerLinesMustSplitIntoTwo() {
    // "Authorization: Bearer x: y" splits into three pieces and does not count.
    const auto head = http::parseRequestHead(
        "GET /a?x=1&=dropped&flag&y=a+b%21 HTTP/1.1\r\nAuthorization: Bearer x: y\r\n"
        "content-LENGTH:  12 \r\nContent-Length: nope");
    QCOMPARE(head.method, QByteArray("GET"));
    QCOMPARE(head.path, QByteArray("/a"));
    QCOMPARE(head.query, (QList<QPair<QString, QString>>{{"x", "1"}, {"flag", ""}, {"y", "a b!"}}));
    QVERIFY(!head.header("authorization"));
    QCOMPARE(head.contentLength, -1);  // the last line wins, and it is not a number: malformed
    QCOMPARE(http::parseRequestHead("GET").target, QByteArray("/"));
  }

  void constantTimeCompare() {
    QVERIFY(http::constantTimeEquals("Bearer abc", "Bearer abc"));
    QVERIFY(!http::constantTimeEquals("Bearer abc", "Bearer abd"));
    QVERIFY(!http::constantTimeEquals("Bearer abc", "Bearer ab"));
    QVERIFY(!http::constantTimeEquals("", "x"));
  }

  void notifyOpenProjectIsDeliveredLater() {
    QList<QString> opened;
    server_->onOpenProjectRequest().listen(this, [&](const OpenProjectRequest& r) { opened << r.projectId; });
    server_->notifyOpenProject(QStringLiteral("p7"));
    QVERIFY(opened.isEmpty());
    QTRY_COMPARE(opened, QList<QString>{QStringLiteral("p7")});
  }
};

HV_TEST_GUILESS_MAIN(CallbackServerTest)
#include "test_callback_server.moc"
