// The two never-failing searches of a project-wide search: notes and chat sessions.
#include "api/vi_ro_zedi_search.h"
#include "async_test.h"
#include "fake_backend.h"
#include "log_capture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class SearchApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-search"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void searchSessionsRequestAndOrder_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("project") << "p 1" << QByteArray("/api/v1/chat/session?projectId=p%201&search=a%2Bb%20c&size=50");
    QTest::newRow("empty project still sent")
        << "" << QByteArray("/api/v1/chat/session?projectId=&search=a%2Bb%20c&size=50");
  }
  void searchSessionsRequestAndOrder() {
    QFETCH(QString, projectId);
    QFETCH(QByteArray, target);
    // Older first in the reply: kept as it is, not sorted.
    const Json content = Json::array({Json{{"id", "old"}, {"title", "Old"}, {"startTime", 1000}},
                                      Json{{"chatId", "new"}, {"startTime", 9000}, {"numTurns", "4"}}});
    server_->canned("GET", "/api/v1/chat/session", FakeResponse::json(200, Json{{"content", content}, {"last", true}}));
    const auto sessions = await(ViRoZedi::searchSessions(projectId, QStringLiteral("a+b c")));
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions[0].id, QStringLiteral("old"));
    QCOMPARE(sessions[0].title, QStringLiteral("Old"));
    QCOMPARE(sessions[1].id, QStringLiteral("new"));
    QCOMPARE(sessions[1].title, QStringLiteral("New Chat"));
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.target, target);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-search"));
  }

  void searchSessionsWithoutContentIsEmpty() {
    server_->canned("GET", "/api/v1/chat/session", FakeResponse::json(200, Json::object()));
    LogCapture logs;
    QVERIFY(await(ViRoZedi::searchSessions(QStringLiteral("p1"), QStringLiteral("q"))).isEmpty());
    QVERIFY(!logs.contains(QStringLiteral("searchSessions error")));
  }

  void searchSessionsNeverFails_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("logged");
    QTest::newRow("500") << "500" << false;
    QTest::newRow("list instead of object") << "list" << true;
    QTest::newRow("session of wrong kind") << "badSession" << true;
    QTest::newRow("dropped") << "drop" << true;
    QTest::newRow("no token") << "noToken" << true;
  }
  void searchSessionsNeverFails() {
    QFETCH(QString, scenario);
    QFETCH(bool, logged);
    FakeResponse response = FakeResponse::json(500, Json{{"content", Json::array({Json{{"id", "s"}}})}});
    if (scenario == "list") response = FakeResponse::json(200, Json::array());
    if (scenario == "badSession")
      response = FakeResponse::json(200, Json{{"content", Json::array({Json{{"id", "s"}, {"startTime", 1.5}}})}});
    if (scenario == "drop") response = FakeResponse::drop();
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    server_->canned("GET", "/api/v1/chat/session", response);
    LogCapture logs;
    QVERIFY(await(ViRoZedi::searchSessions(QStringLiteral("p1"), QStringLiteral("q"))).isEmpty());
    QCOMPARE(logs.contains(QStringLiteral("[API] searchSessions error: ")), logged);
  }

  void searchNotesRequestAndOrder() {
    Json raw{{"noteId", "b"}, {"items", Json::array({Json{{"value", R"({"items":[{"value":"x"}]})"}}})}};
    server_->canned("GET", "/api/v1/note", FakeResponse::json(200, Json::array({raw, Json{{"noteId", "a"}}})));
    const auto notes = await(ViRoZedi::searchNotes(QStringLiteral("p1"), QStringLiteral("c++ & more")));
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].noteId, QStringLiteral("b"));
    QCOMPARE(notes[0].items.size(), 1);  // not normalised
    QCOMPARE(notes[1].noteId, QStringLiteral("a"));
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.target, QByteArray("/api/v1/note?q=c%2B%2B%20%26%20more&projectId=p1"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-search"));
  }

  void searchNotesNeverFails_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("logged");
    QTest::newRow("500") << "500" << false;
    QTest::newRow("object instead of list") << "object" << true;
    QTest::newRow("note of wrong kind") << "badNote" << true;
    QTest::newRow("dropped") << "drop" << true;
    QTest::newRow("no token") << "noToken" << true;
  }
  void searchNotesNeverFails() {
    QFETCH(QString, scenario);
    QFETCH(bool, logged);
    FakeResponse response = FakeResponse::json(500, Json::array());
    if (scenario == "object") response = FakeResponse::json(200, Json{{"content", Json::array()}});
    if (scenario == "badNote") response = FakeResponse::json(200, Json::array({Json{{"createdAt", "1"}}}));
    if (scenario == "drop") response = FakeResponse::drop();
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    server_->canned("GET", "/api/v1/note", response);
    LogCapture logs;
    QVERIFY(await(ViRoZedi::searchNotes(QStringLiteral("p1"), QStringLiteral("q"))).isEmpty());
    QCOMPARE(logs.contains(QStringLiteral("[API] searchNotes error: ")), logged);
  }
};

HV_TEST_GUILESS_MAIN(SearchApiTest)
#include "test_search_api.moc"
