// Skill operations against the fake server: request shapes and the failure table.
#include "api/vi_ro_zedi_skills.h"
#include "async_test.h"
#include "fake_backend.h"
#include "log_capture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class SkillsApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-skills"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  // Every request: method, exact target (path and query), and body.
  void requestShapes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("body");
    QTest::newRow("list, no project: no query") << "list"
                                                << "" << QByteArray("GET") << QByteArray("/api/v1/skills") << "";
    QTest::newRow("list") << "list"
                          << "p 1" << QByteArray("GET") << QByteArray("/api/v1/skills?projectId=p%201") << "";
    QTest::newRow("detail") << "detail"
                            << "p1" << QByteArray("GET") << QByteArray("/api/v1/skills/my%2Fskill%3F?projectId=p1")
                            << "";
    QTest::newRow("detail, no project") << "detail"
                                        << "" << QByteArray("GET") << QByteArray("/api/v1/skills/my%2Fskill%3F") << "";
    QTest::newRow("file content") << "file"
                                  << "p1" << QByteArray("GET")
                                  << QByteArray(
                                         "/api/v1/skills/my%2Fskill%3F/file-content?path=docs%2Fa%20b.md&projectId=p1")
                                  << "";
    QTest::newRow("file content, no project")
        << "file"
        << "" << QByteArray("GET") << QByteArray("/api/v1/skills/my%2Fskill%3F/file-content?path=docs%2Fa%20b.md")
        << "";
    QTest::newRow("update") << "update"
                            << "p1" << QByteArray("PUT") << QByteArray("/api/v1/skills/my%2Fskill%3F")
                            << R"({"markdown":"# md","projectId":"p1"})";
    QTest::newRow("update, no project") << "update"
                                        << "" << QByteArray("PUT") << QByteArray("/api/v1/skills/my%2Fskill%3F")
                                        << R"({"markdown":"# md"})";
    QTest::newRow("delete") << "delete"
                            << "p1" << QByteArray("DELETE") << QByteArray("/api/v1/skills/my%2Fskill%3F?projectId=p1")
                            << "";
    QTest::newRow("upload, dry run false still sent")
        << "upload"
        << "" << QByteArray("POST") << QByteArray("/api/v1/skills") << R"({"markdown":"# md","dryRun":false})";
    QTest::newRow("upload, dry run") << "uploadDry"
                                     << "p1" << QByteArray("POST") << QByteArray("/api/v1/skills")
                                     << R"({"markdown":"# md","dryRun":true,"projectId":"p1"})";
  }
  void requestShapes() {
    QFETCH(QString, operation);
    QFETCH(QString, projectId);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QString, body);
    server_->setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json::object()); });
    const QString name = QStringLiteral("my/skill?");
    if (operation == "list") {
      server_->setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
      (void)await(ViRoZedi::listSkills(projectId));
    } else if (operation == "detail") {
      (void)await(ViRoZedi::getSkillDetail(name, projectId));
    } else if (operation == "file") {
      (void)await(ViRoZedi::getSkillFileContent(name, QStringLiteral("docs/a b.md"), projectId));
    } else if (operation == "update") {
      (void)await(ViRoZedi::updateSkill(name, QStringLiteral("# md"), projectId));
    } else if (operation == "delete") {
      (void)await(ViRoZedi::deleteSkill(name, projectId));
    } else {
      (void)await(ViRoZedi::uploadSkill(QStringLiteral("# md"), projectId, operation == "uploadDry"));
    }
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(QString::fromUtf8(r.body), body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-skills"));
  }

  void successReplies() {
    server_->canned(
        "GET", "/api/v1/skills",
        FakeResponse::json(200, Json::array({Json{{"name", "b"}}, Json{{"name", "a"}, {"files", {1, 2}}}})));
    server_->canned("GET", "/api/v1/skills/{name}",
                    FakeResponse::json(200, Json{{"name", "a"}, {"instruction", "Do"}, {"skillKey", "k"}}));
    server_->canned("GET", "/api/v1/skills/{name}/file-content", FakeResponse::json(200, Json{{"content", "text"}}));
    server_->canned("PUT", "/api/v1/skills/{name}", FakeResponse::json(200, Json{{"skillName", "a"}}));
    server_->canned("DELETE", "/api/v1/skills/{name}", FakeResponse::empty(200));
    server_->canned("POST", "/api/v1/skills", FakeResponse::json(201, Json{{"skillName", "new"}}));

    const auto skills = await(ViRoZedi::listSkills({}));
    QCOMPARE(skills.size(), 2);
    QCOMPARE(skills[0].name, QStringLiteral("b"));
    QCOMPARE(skills[1].files, QStringList({"1", "2"}));
    const auto detail = await(ViRoZedi::getSkillDetail("a", {}));
    QVERIFY(detail);
    QCOMPARE(detail->instruction, std::optional<QString>(QStringLiteral("Do")));
    QCOMPARE(await(ViRoZedi::getSkillFileContent("a", "f.md", {})), std::optional<QString>(QStringLiteral("text")));
    QVERIFY(await(ViRoZedi::updateSkill("a", "md", {})) == (Json{{"skillName", "a"}}));
    QVERIFY(await(ViRoZedi::deleteSkill("a", {})));
    QVERIFY(await(ViRoZedi::uploadSkill("md", {})) == (Json{{"skillName", "new"}}));
  }

  // The operations that fail quietly: a wrong status or any failure gives the empty value.
  void quietFailures_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("logLine");  // empty: nothing logged for it
    for (const char* op : {"list", "detail", "file", "delete"}) {
      const QString opName = QString(op) == "list"     ? "listSkills"
                             : QString(op) == "detail" ? "getSkillDetail"
                             : QString(op) == "file"   ? "getSkillFileContent"
                                                       : "deleteSkill";
      QTest::addRow("%s: wrong status", op) << op << "500"
                                            << "";
      QTest::addRow("%s: dropped", op) << op << "drop"
                                       << "[API] " + opName + " error: ";
      QTest::addRow("%s: no token", op) << op << "noToken"
                                        << "[API] " + opName + " error: Token not set";
    }
    QTest::newRow("list: object reply") << "list"
                                        << "object"
                                        << "[API] listSkills error: ";
    QTest::newRow("list: skill of wrong kind") << "list"
                                               << "badSkill"
                                               << "[API] listSkills error: ";
    QTest::newRow("detail: wrong kind") << "detail"
                                        << "badSkill"
                                        << "[API] getSkillDetail error: ";
    QTest::newRow("file: content not text") << "file"
                                            << "badContent"
                                            << "[API] getSkillFileContent error: ";
    QTest::newRow("delete: 204 is not success") << "delete"
                                                << "204"
                                                << "";
  }
  void quietFailures() {
    QFETCH(QString, operation);
    QFETCH(QString, scenario);
    QFETCH(QString, logLine);
    FakeResponse response = FakeResponse::json(500, Json{{"error", "x"}});
    if (scenario == "drop") response = FakeResponse::drop();
    if (scenario == "object") response = FakeResponse::json(200, Json::object());
    if (scenario == "badSkill")
      response = FakeResponse::json(200, operation == "list" ? Json::array({Json{{"name", 1}}}) : Json{{"name", 1}});
    if (scenario == "badContent") response = FakeResponse::json(200, Json{{"content", 5}});
    if (scenario == "204") response = FakeResponse::empty(204);
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    server_->setFallback([response](const FakeRequest&) { return response; });
    LogCapture logs;
    if (operation == "list") QVERIFY(await(ViRoZedi::listSkills("p")).isEmpty());
    if (operation == "detail") QVERIFY(!await(ViRoZedi::getSkillDetail("s", "p")));
    if (operation == "file") QVERIFY(!await(ViRoZedi::getSkillFileContent("s", "f", "p")));
    if (operation == "delete") QVERIFY(!await(ViRoZedi::deleteSkill("s", "p")));
    if (!logLine.isEmpty()) QVERIFY2(logs.contains(logLine), qPrintable(logs.all().join('\n')));
  }

  // updateSkill and uploadSkill raise ApiException.
  void raisingFailures_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("replyStatus");
    QTest::addColumn<QByteArray>("replyBody");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    for (const char* op : {"update", "upload"}) {
      const QString fallback = QString(op) == "update" ? "Update failed (%1)" : "Upload failed (%1)";
      QTest::addRow("%s: error text", op)
          << op << 409 << QByteArray(R"({"error":"Name taken"})") << "Name taken" << 409;
      QTest::addRow("%s: no error text", op)
          << op << 400 << QByteArray(R"({"message":"x"})") << fallback.arg(400) << 400;
      QTest::addRow("%s: HTML error page", op) << op << 502 << QByteArray("<html>502</html>") << "Network error" << 0;
      QTest::addRow("%s: error not text", op) << op << 409 << QByteArray(R"({"error":7})") << "Network error" << 0;
      QTest::addRow("%s: 200 not an object", op) << op << 200 << QByteArray("[]") << "Network error" << 0;
    }
    QTest::newRow("update: 201 is not success") << "update" << 201 << QByteArray("{}") << "Update failed (201)" << 201;
  }
  void raisingFailures() {
    QFETCH(QString, operation);
    QFETCH(int, replyStatus);
    QFETCH(QByteArray, replyBody);
    QFETCH(QString, message);
    QFETCH(int, status);
    server_->setFallback(
        [=](const FakeRequest&) { return FakeResponse::text(replyStatus, replyBody, "application/json"); });
    try {
      if (operation == "update")
        (void)await(ViRoZedi::updateSkill("s", "md", "p"));
      else
        (void)await(ViRoZedi::uploadSkill("md", "p", true));
      QFAIL("expected ApiException");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), message);
      QCOMPARE(e.status(), status);
      if (status != 0) QCOMPARE(e.body(), QString::fromUtf8(replyBody));
    }
  }

  void raisingOperationsWrapTransportFailures() {
    server_->setFallback([](const FakeRequest&) { return FakeResponse::drop(); });
    for (int i = 0; i < 2; ++i) {
      try {
        if (i == 0)
          (void)await(ViRoZedi::updateSkill("s", "md", {}));
        else
          (void)await(ViRoZedi::uploadSkill("md", {}));
        QFAIL("expected ApiException");
      } catch (const ApiException& e) {
        QCOMPARE(e.message(), QStringLiteral("Network error"));
        QCOMPARE(e.status(), 0);
      }
    }
  }
};

HV_TEST_GUILESS_MAIN(SkillsApiTest)
#include "test_skills_api.moc"
