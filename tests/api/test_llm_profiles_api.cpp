// LLM profiles, the chat preference, transcription (checked part by part) and git
// credentials against the fake server; keys and passwords never reach a log line.
#include "api/vi_ro_zedi_git_credential.h"
#include "api/vi_ro_zedi_llm_profiles.h"
#include "api/vi_ro_zedi_preferences.h"
#include "async_test.h"
#include "fake_backend.h"
#include "log_capture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kApiKey = QStringLiteral("sk-live-SECRET-4242");
const QString kPassword = QStringLiteral("ghp_SECRET_PASSWORD");

struct Part {
  QMap<QByteArray, QByteArray> headers;  // names lower-cased
  QByteArray content;
};

// Splits a multipart/form-data body at its boundary, exactly: every part must be
// framed by CRLF and the body must end with the closing delimiter.
QList<Part> parseMultipart(const QByteArray& contentType, const QByteArray& body, bool* ok) {
  *ok = false;
  const int at = contentType.indexOf("boundary=");
  if (!contentType.startsWith("multipart/form-data;") || at < 0) return {};
  const QByteArray delimiter = "--" + contentType.mid(at + 9);
  if (!body.startsWith(delimiter + "\r\n") || !body.endsWith("\r\n" + delimiter + "--\r\n")) return {};
  QList<Part> parts;
  qsizetype pos = delimiter.size() + 2;
  const qsizetype end = body.size() - (delimiter.size() + 6);
  while (pos < end) {
    qsizetype next = body.indexOf("\r\n" + delimiter + "\r\n", pos);
    if (next < 0 || next > end) next = end;
    const QByteArray raw = body.mid(pos, next - pos);
    const qsizetype split = raw.indexOf("\r\n\r\n");
    if (split < 0) return {};
    Part part;
    for (const QByteArray& line : raw.left(split).split('\n')) {
      const QByteArray l = line.trimmed();
      const int colon = l.indexOf(':');
      if (colon > 0) part.headers.insert(l.left(colon).toLower(), l.mid(colon + 1).trimmed());
    }
    part.content = raw.mid(split + 4);
    parts.append(part);
    pos = next + delimiter.size() + 4;
  }
  *ok = true;
  return parts;
}

}  // namespace

class LlmProfilesApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-prof"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void saveProfileBody_data() {
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<QString>("selectedModel");
    QTest::addColumn<QString>("body");
    QTest::newRow("everything")
        << kApiKey << "m2"
        << R"({"displayName":"My AI","inferenceUrl":"https://ai.example/v1","apiKey":"sk-live-SECRET-4242",)"
           R"("modelsList":["m1","m2"],"selectedModel":"m2","active":true})";
    QTest::newRow("empty key and model left out, so the stored key stays")
        << ""
        << ""
        << R"({"displayName":"My AI","inferenceUrl":"https://ai.example/v1","modelsList":["m1","m2"],"active":true})";
  }
  void saveProfileBody() {
    QFETCH(QString, apiKey);
    QFETCH(QString, selectedModel);
    QFETCH(QString, body);
    server_->canned("PUT", "/api/v1/llm-profiles/{provider}", FakeResponse::json(200, Json::object()));
    QVERIFY(await(ViRoZedi::saveLlmProfile({.provider = QStringLiteral("open ai/x"),
                                            .displayName = QStringLiteral("My AI"),
                                            .inferenceUrl = QStringLiteral("https://ai.example/v1"),
                                            .apiKey = apiKey,
                                            .modelsList = {"m1", "m2"},
                                            .selectedModel = selectedModel})));
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("PUT"));
    QCOMPARE(r.target, QByteArray("/api/v1/llm-profiles/open%20ai%2Fx"));
    QCOMPARE(QString::fromUtf8(r.body), body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-prof"));
  }

  void selectionAndDeleteShapes() {
    server_->canned("PUT", "/api/v1/llm-profiles/{provider}/selection", FakeResponse::json(200, Json::object()));
    server_->canned("DELETE", "/api/v1/llm-profiles/{provider}", FakeResponse::empty(204));
    QVERIFY(await(ViRoZedi::saveLlmSelection(QStringLiteral("a/b"), QStringLiteral("m1"))));
    QVERIFY(await(ViRoZedi::deleteLlmProfile(QStringLiteral("a/b"))));
    const auto& reqs = server_->requests();
    QCOMPARE(reqs[0].target, QByteArray("/api/v1/llm-profiles/a%2Fb/selection"));
    QCOMPARE(QString::fromUtf8(reqs[0].body), QStringLiteral(R"({"selectedModel":"m1","active":true})"));
    QCOMPARE(reqs[1].method, QByteArray("DELETE"));
    QCOMPARE(reqs[1].target, QByteArray("/api/v1/llm-profiles/a%2Fb"));
  }

  void fetchProfilesInReplyOrder() {
    const Json list = Json::array({Json{{"provider", "z"}, {"maskedApiKey", "****1234"}}, Json{{"provider", "a"}}});
    server_->canned("GET", "/api/v1/llm-profiles", FakeResponse::json(200, list));
    const auto profiles = await(ViRoZedi::fetchLlmProfiles());
    QCOMPARE(profiles.size(), 2);
    QVERIFY(profiles[0] == list[0]);
    QVERIFY(profiles[1] == list[1]);
    QCOMPARE(server_->requests().first().target, QByteArray("/api/v1/llm-profiles"));
  }

  // Each profile operation answers false / empty and logs "[ViRoZedi] <op> error: "
  // for a failure; a wrong status only gives the empty value.
  void profileFailures_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("scenario");
    for (const char* op : {"fetch", "save", "selection", "delete"}) {
      QTest::addRow("%s: wrong status", op) << op << "status";
      QTest::addRow("%s: dropped", op) << op << "drop";
      QTest::addRow("%s: no token", op) << op << "noToken";
    }
    QTest::newRow("fetch: object instead of list") << "fetch"
                                                   << "object";
    QTest::newRow("save: 201 is not success") << "save"
                                              << "201";
    QTest::newRow("delete: 200 is not success") << "delete"
                                                << "200";
  }
  void profileFailures() {
    QFETCH(QString, operation);
    QFETCH(QString, scenario);
    FakeResponse response = FakeResponse::json(500, Json{{"error", "x"}});
    if (scenario == "drop") response = FakeResponse::drop();
    if (scenario == "object") response = FakeResponse::json(200, Json{{"provider", "a"}});
    if (scenario == "201") response = FakeResponse::json(201, Json::object());
    if (scenario == "200") response = FakeResponse::json(200, Json::object());
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    server_->setFallback([response](const FakeRequest&) { return response; });
    LogCapture logs;
    const char* name = nullptr;
    if (operation == "fetch") {
      QVERIFY(await(ViRoZedi::fetchLlmProfiles()).isEmpty());
      name = "fetchLlmProfiles";
    } else if (operation == "save") {
      ViRoZedi::LlmProfileUpdate profile;
      profile.provider = QStringLiteral("p");
      profile.apiKey = kApiKey;
      QVERIFY(!await(ViRoZedi::saveLlmProfile(profile)));
      name = "saveLlmProfile";
    } else if (operation == "selection") {
      QVERIFY(!await(ViRoZedi::saveLlmSelection("p", "m")));
      name = "saveLlmSelection";
    } else {
      QVERIFY(!await(ViRoZedi::deleteLlmProfile("p")));
      name = "deleteLlmProfile";
    }
    const bool failure = scenario == "drop" || scenario == "noToken" || scenario == "object";
    QCOMPARE(logs.contains(QStringLiteral("[ViRoZedi] %1 error: ").arg(name)), failure);
    QVERIFY(!logs.contains(kApiKey));
  }

  void updatePreferences_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("on") << true << "200"
                        << "[API] updatePreferences → 200";
    QTest::newRow("off, 500 only logged") << false << "500"
                                          << "[API] updatePreferences → 500";
    QTest::newRow("dropped") << true << "drop"
                             << "[API] updatePreferences failed (non-fatal): ";
  }
  void updatePreferences() {
    QFETCH(bool, enabled);
    QFETCH(QString, scenario);
    QFETCH(QString, logLine);
    server_->canned("PATCH", "/api/v1/chat/preferences",
                    scenario == "drop" ? FakeResponse::drop() : FakeResponse::json(scenario.toInt(), Json::object()));
    LogCapture logs;
    await(ViRoZedi::updatePreferences(enabled));
    QVERIFY(logs.contains(logLine));
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("PATCH"));
    QCOMPARE(r.target, QByteArray("/api/v1/chat/preferences"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(QString::fromUtf8(r.body), QStringLiteral(R"({"uiCanvasEnabled":%1})").arg(enabled ? "true" : "false"));
  }

  void transcriptionIsMultipartPartByPart_data() {
    QTest::addColumn<QString>("sessionId");
    QTest::newRow("with session") << "s-1";
    QTest::newRow("without session") << "";
  }
  void transcriptionIsMultipartPartByPart() {
    QFETCH(QString, sessionId);
    server_->canned("POST", "/api/v1/chat/transcribe",
                    FakeResponse::json(200, Json{{"transcribed", true}, {"text", "hello there"}}));
    // WAV bytes with line breaks and NULs inside: the part must carry them exactly.
    const QByteArray audio = QByteArray("RIFF\x10\0\0\0WAVE\r\n--x\r\n\0\xff", 22);
    QCOMPARE(await(ViRoZedi::transcribeAudio(audio, sessionId)), std::optional<QString>(QStringLiteral("hello there")));

    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.target, QByteArray("/api/v1/chat/transcribe"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-prof"));
    int contentTypes = 0;
    for (const auto& [name, value] : r.headers) contentTypes += name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    QCOMPARE(contentTypes, 1);
    bool ok = false;
    const QList<Part> parts = parseMultipart(r.header("Content-Type"), r.body, &ok);
    QVERIFY2(ok, r.header("Content-Type").constData());
    QCOMPARE(parts.size(), sessionId.isEmpty() ? 1 : 2);
    if (!sessionId.isEmpty()) {
      QCOMPARE(parts[0].headers.value("content-disposition"), QByteArray(R"(form-data; name="sessionId")"));
      QVERIFY(!parts[0].headers.contains("content-type"));
      QCOMPARE(parts[0].content, sessionId.toUtf8());
    }
    const Part& file = parts.last();
    QCOMPARE(file.headers.value("content-disposition"),
             QByteArray(R"(form-data; name="audio"; filename="recording.webm")"));
    QCOMPARE(file.headers.value("content-type"), QByteArray("audio/wav"));
    QCOMPARE(file.content, audio);
  }

  void transcriptionReplies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");   // "<none>" for none
    QTest::addColumn<QString>("message");  // ApiException message, empty when none is thrown
    QTest::addColumn<int>("errorStatus");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("not transcribed, with reason")
        << 200 << QByteArray(R"({"transcribed":false,"reason":"model has no audio"})") << "<none>"
        << "" << 0 << "[API] transcribeAudio: not transcribed (model has no audio)";
    QTest::newRow("no transcribed key") << 200 << QByteArray(R"({"text":"x"})") << "<none>"
                                        << "" << 0 << "[API] transcribeAudio: not transcribed (";
    QTest::newRow("transcribed as text is not true")
        << 200 << QByteArray(R"({"transcribed":"true","text":"x"})") << "<none>"
        << "" << 0 << "";
    QTest::newRow("transcribed without text") << 200 << QByteArray(R"({"transcribed":true})") << "<none>"
                                              << "" << 0 << "";
    QTest::newRow("413") << 413 << QByteArray(R"({"error":"too big"})") << ""
                         << "Failed to transcribe audio" << 413 << "";
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << ""
                                  << "Network error" << 0 << "";
  }
  void transcriptionReplies() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QFETCH(int, errorStatus);
    QFETCH(QString, logLine);
    server_->canned("POST", "/api/v1/chat/transcribe", FakeResponse::text(status, body, "application/json"));
    LogCapture logs;
    try {
      const auto text = await(ViRoZedi::transcribeAudio("RIFF"));
      QVERIFY2(message.isEmpty(), "expected ApiException");
      QCOMPARE(text.value_or(QStringLiteral("<none>")), result);
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), message);
      QCOMPARE(e.status(), errorStatus);
      if (errorStatus) QCOMPARE(e.body(), QString::fromUtf8(body));
    }
    if (!logLine.isEmpty()) QVERIFY(logs.contains(logLine));
  }

  void transcriptionTransportFailureIsNetworkError() {
    server_->canned("POST", "/api/v1/chat/transcribe", FakeResponse::drop());
    try {
      (void)await(ViRoZedi::transcribeAudio("RIFF", "s"));
      QFAIL("expected ApiException");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), QStringLiteral("Network error"));
      QCOMPARE(e.status(), 0);
    }
  }

  void gitCredentialRequest_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::newRow("host and protocol only") << ""
                                            << ""
                                            << R"({"host":"github.com","protocol":"https"})";
    QTest::newRow("path then project")
        << "p1"
        << "org/repo.git"
        << R"({"host":"github.com","protocol":"https","path":"org/repo.git","projectId":"p1"})";
  }
  void gitCredentialRequest() {
    QFETCH(QString, projectId);
    QFETCH(QString, path);
    QFETCH(QString, body);
    server_->canned("POST", "/api/v1/integration/git-credential",
                    FakeResponse::json(200, Json{{"username", "me"}, {"password", kPassword.toStdString()}}));
    LogCapture logs;
    const auto credential = await(ViRoZedi::getGitCredential("github.com", "https", projectId, path));
    QVERIFY(credential);
    QCOMPARE(credential->username, QStringLiteral("me"));
    QCOMPARE(credential->password, kPassword);
    QCOMPARE(QString::fromUtf8(json::dump(credential->toJson())),
             R"({"username":"me","password":")" + kPassword + R"("})");
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.target, QByteArray("/api/v1/integration/git-credential"));
    QCOMPARE(QString::fromUtf8(r.body), body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-prof"));
    QVERIFY(!logs.contains(kPassword));
  }

  void gitCredentialReplies_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("username");  // "<none>" when no credential
    QTest::newRow("no user name") << "" << 200 << QByteArray(R"({"password":"ghp_SECRET_PASSWORD"})")
                                  << "x-access-token";
    QTest::newRow("numbers turned into text") << "" << 200 << QByteArray(R"({"username":7,"password":12345})") << "7";
    QTest::newRow("empty password") << "" << 200 << QByteArray(R"({"username":"me","password":""})") << "<none>";
    QTest::newRow("no password") << "" << 200 << QByteArray(R"({"username":"me"})") << "<none>";
    QTest::newRow("empty body") << "" << 200 << QByteArray() << "<none>";
    QTest::newRow("not JSON") << "" << 200 << QByteArray("ghp_SECRET_PASSWORD") << "<none>";
    QTest::newRow("201") << "" << 201 << QByteArray(R"({"password":"ghp_SECRET_PASSWORD"})") << "<none>";
    QTest::newRow("404") << "" << 404 << QByteArray(R"({"error":"none"})") << "<none>";
    QTest::newRow("dropped") << "drop" << 0 << QByteArray() << "<none>";
    QTest::newRow("no token") << "noToken" << 0 << QByteArray() << "<none>";
  }
  void gitCredentialReplies() {
    QFETCH(QString, scenario);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, username);
    server_->canned("POST", "/api/v1/integration/git-credential",
                    scenario == "drop" ? FakeResponse::drop() : FakeResponse::text(status, body, "application/json"));
    if (scenario == "noToken") ViRoZedi::resetForTesting();
    LogCapture logs;
    const auto credential = await(ViRoZedi::getGitCredential("h", "https", {}));
    QCOMPARE(credential ? credential->username : QStringLiteral("<none>"), username);
    QVERIFY2(logs.all().isEmpty(), qPrintable(logs.all().join('\n')));
  }
};

HV_TEST_GUILESS_MAIN(LlmProfilesApiTest)
#include "test_llm_profiles_api.moc"
