// Note operations against the fake server: request shapes, the three failure
// styles, and ids that must stay one path segment.
#include "api/vi_ro_zedi_notes.h"
#include "async_test.h"
#include "fake_backend.h"
#include "log_capture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const char* kToken = "tok-notes-123";

Json noteJson(const char* id) {
  return Json{{"noteId", id}, {"title", "T"}, {"items", Json::array({Json{{"value", "v"}}})}, {"createdAt", 5}};
}

QString bodyText(const FakeRequest& r) { return QString::fromUtf8(r.body); }

// The three writes share one failure style; the tables run each of them.
QCoro::Task<std::optional<NoteRecord>> runWrite(const QString& operation, const QString& projectId) {
  if (operation == "pin") return ViRoZedi::pinNote(QStringLiteral("hello"), projectId);
  if (operation == "save")
    return ViRoZedi::saveNoteDirect(
        QStringLiteral("n/1"), QStringLiteral("T"),
        {NoteItem{QStringLiteral("L"), QStringLiteral("v"), false, true}, NoteItem{std::nullopt, "w", true, false}},
        {QStringLiteral("a")}, projectId);
  return ViRoZedi::updateNote(QStringLiteral("n/1"), QStringLiteral("shorter"), projectId);
}

struct NotesApiShape {
  QByteArray method;
  QByteArray rawPath;
  QString logName;
  QString body;  // without projectId
};

NotesApiShape notesApiShapeOf(const QString& operation) {
  if (operation == "pin") return {"POST", "/api/v1/note", "pinNote", R"({"content":"hello")"};
  if (operation == "save")
    return {"PATCH", "/api/v1/note/n%2F1", "saveNoteDirect(n/1)",
            R"({"title":"T","items":[{"label":"L","value":"v","obscured":false,"copyable":true},)"
            R"({"value":"w","obscured":true,"copyable":false}],"tags":["a"])"};
  return {"PUT", "/api/v1/note/n%2F1", "updateNote(n/1)", R"({"instruction":"shorter")"};
}

QString logOperation(const QString& operation) {
  return operation == "pin" ? "pinNote" : operation == "save" ? "saveNoteDirect" : "updateNote";
}

}  // namespace

class NotesApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  void routeWrites(const FakeResponse& response) {
    server_->canned("POST", "/api/v1/note", response);
    server_->canned("PATCH", "/api/v1/note/{id}", response);
    server_->canned("PUT", "/api/v1/note/{id}", response);
  }

 private slots:
  void init() {
    server_ = new FakeBackend(kToken, this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void getNotesRequestShape_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("no project: no query at all") << "" << QByteArray("/api/v1/note");
    QTest::newRow("project encoded") << "p 1&x+y" << QByteArray("/api/v1/note?projectId=p%201%26x%2By");
  }
  void getNotesRequestShape() {
    QFETCH(QString, projectId);
    QFETCH(QByteArray, target);
    server_->canned("GET", "/api/v1/note", FakeResponse::json(200, Json::array()));
    QVERIFY(await(ViRoZedi::getNotes(projectId)).isEmpty());
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.target, target);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kToken);
  }

  void getNotesReadsInReplyOrderWithoutNormalising() {
    Json raw = noteJson("b");
    raw["items"] = Json::array({Json{{"value", R"({"items":[{"value":"x"}]})"}}});
    server_->canned("GET", "/api/v1/note", FakeResponse::json(200, Json::array({raw, noteJson("a")})));
    const auto notes = await(ViRoZedi::getNotes());
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].noteId, QStringLiteral("b"));
    QCOMPARE(notes[0].items.front().value, QStringLiteral(R"({"items":[{"value":"x"}]})"));
    QCOMPARE(notes[1].noteId, QStringLiteral("a"));
    QCOMPARE(notes[1].createdAt.toMSecsSinceEpoch(), 5LL);
  }

  void getNotesFailures_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");  // "*" when only non-empty is checked
    QTest::newRow("wrong status") << "500"
                                  << "Failed to load notes (HTTP 500)" << 500 << R"({"message":"boom"})";
    QTest::newRow("createdAt as text fails the list") << "textTime"
                                                      << "Network error" << 0 << "*";
    QTest::newRow("object instead of list") << "object"
                                            << "Network error" << 0 << "*";
    QTest::newRow("connection dropped") << "drop"
                                        << "Network error" << 0 << "*";
    QTest::newRow("no token") << "noToken"
                              << "Network error" << 0 << "Token not set";
  }
  void getNotesFailures() {
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(QString, body);
    if (scenario == "500") server_->canned("GET", "/api/v1/note", FakeResponse::text(500, R"({"message":"boom"})"));
    if (scenario == "textTime") {
      Json note = noteJson("a");
      note["createdAt"] = "5";
      server_->canned("GET", "/api/v1/note", FakeResponse::json(200, Json::array({noteJson("b"), note})));
    }
    if (scenario == "object") server_->canned("GET", "/api/v1/note", FakeResponse::json(200, Json::object()));
    if (scenario == "drop") server_->canned("GET", "/api/v1/note", FakeResponse::drop());
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    try {
      (void)await(ViRoZedi::getNotes());
      QFAIL("expected ApiException");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), message);
      QCOMPARE(e.status(), status);
      if (body == "*")
        QVERIFY(!e.body().isEmpty());
      else
        QCOMPARE(e.body(), body);
    }
  }

  void writeRequestShapes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("projectId");
    for (const char* op : {"pin", "save", "update"}) {
      QTest::addRow("%s without project", op) << op << "";
      QTest::addRow("%s with project", op) << op << "p1";
    }
  }
  void writeRequestShapes() {
    QFETCH(QString, operation);
    QFETCH(QString, projectId);
    routeWrites(FakeResponse::json(200, Json{{"note", noteJson("n/1")}}));
    LogCapture logs;
    const auto note = await(runWrite(operation, projectId));
    QVERIFY(note.has_value());
    QCOMPARE(note->noteId, QStringLiteral("n/1"));
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    const NotesApiShape shape = notesApiShapeOf(operation);
    QCOMPARE(r.method, shape.method);
    QCOMPARE(r.rawPath, shape.rawPath);
    QCOMPARE(r.target, shape.rawPath);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kToken);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    const QString projectPart = projectId.isEmpty() ? QString() : ",\"projectId\":\"" + projectId + "\"";
    const QString expected = shape.body + projectPart + "}";
    QCOMPARE(bodyText(r), expected);
    QVERIFY(logs.contains("[API] " + shape.logName + " → 200"));
  }

  void writeFailuresGiveNone_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("logLine");  // "status" or "error"
    for (const char* op : {"pin", "save", "update"}) {
      QTest::addRow("%s: wrong status", op) << op << "500"
                                            << "status";
      QTest::addRow("%s: 200 without note", op) << op << "noNote"
                                                << "status";
      QTest::addRow("%s: 200 not JSON", op) << op << "html"
                                            << "error";
      QTest::addRow("%s: note of wrong kind", op) << op << "badNote"
                                                  << "error";
      QTest::addRow("%s: connection dropped", op) << op << "drop"
                                                  << "error";
    }
  }
  void writeFailuresGiveNone() {
    QFETCH(QString, operation);
    QFETCH(QString, scenario);
    QFETCH(QString, logLine);
    if (scenario == "500") routeWrites(FakeResponse::json(500, Json{{"note", noteJson("x")}}));
    if (scenario == "noNote") routeWrites(FakeResponse::json(200, Json::object()));
    if (scenario == "html") routeWrites(FakeResponse::text(200, "<html></html>", "text/html"));
    if (scenario == "badNote") routeWrites(FakeResponse::json(200, Json{{"note", Json{{"title", 3}}}}));
    if (scenario == "drop") routeWrites(FakeResponse::drop());
    LogCapture logs;
    QVERIFY(!await(runWrite(operation, {})).has_value());
    const NotesApiShape shape = notesApiShapeOf(operation);
    if (logLine == "status")
      QVERIFY(logs.contains("[API] " + shape.logName + " → " + (scenario == "500" ? "500" : "200")));
    else
      QVERIFY(logs.contains("[API] " + logOperation(operation) + " error: "));
  }

  void summariseRequestShapeAndSuccess() {
    server_->canned("POST", "/api/v1/note/{id}/summarise", FakeResponse::json(200, Json{{"note", noteJson("a b")}}));
    LogCapture logs;
    const NoteRecord note = await(ViRoZedi::summariseNote(QStringLiteral("a b")));
    QCOMPARE(note.noteId, QStringLiteral("a b"));
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.rawPath, QByteArray("/api/v1/note/a%20b/summarise"));
    QVERIFY(r.body.isEmpty());
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kToken);
    QVERIFY(logs.contains("[API] summariseNote(a b) → 200"));
  }

  void summariseFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString http = QStringLiteral("The server could not summarise this note (HTTP %1).");
    QTest::newRow("500 with error text") << 500 << QByteArray(R"({"error":"Model busy"})") << "Model busy";
    QTest::newRow("502 not JSON") << 502 << QByteArray("<html>bad gateway</html>") << http.arg(502);
    QTest::newRow("200 without note") << 200 << QByteArray("{}") << http.arg(200);
    QTest::newRow("200 note not an object") << 200 << QByteArray(R"({"note":"x"})") << http.arg(200);
    QTest::newRow("200 error without note") << 200 << QByteArray(R"({"error":"odd"})") << "odd";
    QTest::newRow("error not text") << 500 << QByteArray(R"({"error":5})") << http.arg(500);
    QTest::newRow("JSON list") << 500 << QByteArray(R"([{"error":"x"}])") << http.arg(500);
    QTest::newRow("empty body") << 404 << QByteArray() << http.arg(404);
  }
  void summariseFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    server_->canned("POST", "/api/v1/note/{id}/summarise", FakeResponse::text(status, body, "application/json"));
    try {
      (void)await(ViRoZedi::summariseNote(QStringLiteral("n1")));
      QFAIL("expected a failure");
    } catch (const ApiException&) {
      QFAIL("a plain error was expected, not ApiException");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), message);
    }
  }

  void summariseTransportFailurePassesUnchanged() {
    server_->canned("POST", "/api/v1/note/{id}/summarise", FakeResponse::drop());
    QVERIFY_THROWS_EXCEPTION(TransportError, (void)await(ViRoZedi::summariseNote(QStringLiteral("n1"))));
  }

  void deleteNeverFails_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("204") << "204"
                         << "[API] deleteNote(n/1) → 204";
    QTest::newRow("404 completes") << "404"
                                   << "[API] deleteNote(n/1) → 404";
    QTest::newRow("dropped") << "drop"
                             << "[API] deleteNote error: ";
    QTest::newRow("no token") << "noToken"
                              << "[API] deleteNote error: Token not set";
  }
  void deleteNeverFails() {
    QFETCH(QString, scenario);
    QFETCH(QString, logLine);
    if (scenario == "204") server_->canned("DELETE", "/api/v1/note/{id}", FakeResponse::empty(204));
    if (scenario == "404") server_->canned("DELETE", "/api/v1/note/{id}", FakeResponse::json(404, Json::object()));
    if (scenario == "drop") server_->canned("DELETE", "/api/v1/note/{id}", FakeResponse::drop());
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    LogCapture logs;
    await(ViRoZedi::deleteNote(QStringLiteral("n/1")));
    QVERIFY2(logs.contains(logLine), qPrintable(logs.all().join('\n')));
    if (scenario != "noToken") QCOMPARE(server_->requests().first().rawPath, QByteArray("/api/v1/note/n%2F1"));
  }

  void idsThatWouldClimbThePathAreNeverSent() {
    routeWrites(FakeResponse::json(200, Json{{"note", noteJson("x")}}));
    QVERIFY(!await(ViRoZedi::updateNote(QStringLiteral(".."), QStringLiteral("i"))).has_value());
    QVERIFY(!await(ViRoZedi::saveNoteDirect(QString(), QStringLiteral("t"), {}, {})).has_value());
    await(ViRoZedi::deleteNote(QStringLiteral(".")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)await(ViRoZedi::summariseNote(QStringLiteral(".."))));
    QVERIFY(server_->requests().isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(NotesApiTest)
#include "test_notes_api.moc"
