// What the user wrote, what the backend answered and where the user is stay out of
// the default log; with the private category switched on they are there, word for word.
#include "chat_test_fixture.h"
#include "log_capture.h"

#include "config/env.h"
#include "fake_http_server.h"
#include "services/client_context_service.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class PrivateLoggingTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QLoggingCategory::setFilterRules(QString()); }

  void privateTextOnlyWithThePrivateCategory_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    QTest::newRow("default logging") << QString() << false;
    QTest::newRow("private category on") << QStringLiteral("hv.private.debug=true") << true;
  }
  void privateTextOnlyWithThePrivateCategory() {
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    QLoggingCategory::setFilterRules(rules);
    LogCapture logs;

    // A sent message; sending creates a session first, whose answer body is logged.
    {
      ChatFixture f;
      f.server.canned("POST", "/api/v1/chat/session/new",
                      FakeResponse::json(200, Json{{"sessionId", "s-new"}, {"note", "body-marker-4711"}}));
      f.answerWith({"ok", "[DONE]{}"});
      await(f.chat->sendMessageToCloud("my private plan zq7"));
      QVERIFY(f.server.requestsTo("/api/v1/chat/session/new").size() == 1);
    }

    // The location found by IP geolocation.
    FakeHttpServer geo;
    QVERIFY(geo.listen());
    Env::overrideForTesting("geolocationUrls", geo.baseUrl() + "/a/json/");
    geo.canned(
        "GET", "/a/json/",
        FakeResponse::json(
            200,
            Json{
                {"status", "success"}, {"city", "Hiddenville"}, {"country", "Nowhere"}, {"lat", 12.5}, {"lon", 4.25}}));
    {
      QTemporaryDir dir;
      ManualClock clock;
      ClientContextOptions options;
      options.clock = &clock;
      options.timezoneFile = dir.filePath("none");
      ClientContextService service(options);
      const ClientContext context = await(service.buildAndCacheContext());
      QCOMPARE(context.city.value_or(QString()), QStringLiteral("Hiddenville"));
    }
    Env::overrideForTesting("geolocationUrls", {});

    QCOMPARE(logs.contains(QStringLiteral("[ChatCubit] Sending message: my private plan zq7")), shown);
    QCOMPARE(logs.contains(QStringLiteral("body-marker-4711")), shown);
    QCOMPARE(logs.contains(QStringLiteral("Hiddenville")), shown);
    QCOMPARE(logs.contains(QStringLiteral("12.5")), false);  // coordinates are never logged
    if (!shown) {
      for (const char* text : {"zq7", "body-marker", "Hiddenville", "Nowhere"})
        QVERIFY2(!logs.contains(QString::fromLatin1(text)), text);
      // The lines themselves are still there, without the private part.
      QVERIFY(logs.contains(QStringLiteral("[API] createNewChatSession → 200")));
    }
  }
};

HV_TEST_MAIN(PrivateLoggingTest)
#include "test_private_logging.moc"
