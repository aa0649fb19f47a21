// The two never-failing searches of a project-wide search: notes and chat sessions.
#include "api/vi_ro_zedi_search.h"
#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "log_capture.h"

#include <QTest>

using namespace hv;
using namespace hv::test;

class SearchApiTest : public QObject {
  Q_OBJECT
  FakeHttpServer* server_ = nullptr;

 private slots:
  void init() {
    ViRoZedi::resetForTesting();
    ViRoZedi::setToken(QStringLiteral("tok-search"));
    server_ = new FakeHttpServer(this);
    QVERIFY(server_->listen());
    Env::overrideForTesting("baseUrl", server_->baseUrl());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
    Env::overrideForTesting("baseUrl", {});
    ViRoZedi::resetForTesting();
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

QTEST_GUILESS_MAIN(SearchApiTest)
#include "test_search_api.moc"
