#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "platform/clock.h"
#include "services/client_context_service.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(hv::ClientContext)
Q_DECLARE_METATYPE(hv::test::FakeResponse)

namespace {

QString dumped(const Json& j) { return QString::fromUtf8(json::dump(j)); }

QCoro::Task<void> captureInto(QCoro::Task<ClientContext> task, std::optional<ClientContext>* out) {
  *out = co_await std::move(task);
}

const QRegularExpression kOffsetForm(QStringLiteral(R"(^UTC[+-]\d\d:\d\d$)"));

}  // namespace

class ClientContextTest : public QObject {
  Q_OBJECT
  FakeHttpServer* server_ = nullptr;
  QTemporaryDir dir_;

  void pointAtFakes() {
    const QString b = server_->baseUrl();
    Env::overrideForTesting("geolocationUrls", b + "/a/json/;" + b + "/b/json;" + b + "/c/json/");
  }

  ClientContextOptions options(Clock* clock, const QString& timezoneFile = {}) {
    ClientContextOptions o;
    o.clock = clock;
    o.timezoneFile = timezoneFile.isEmpty() ? dir_.filePath("no-such-timezone") : timezoneFile;
    return o;
  }

 private slots:
  void init() {
    server_ = new FakeHttpServer(this);
    QVERIFY(server_->listen());
    pointAtFakes();
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
    Env::overrideForTesting("geolocationUrls", {});
  }

  void contextJson_data() {
    QTest::addColumn<ClientContext>("context");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only planMode false") << ClientContext{.planMode = false} << R"({"planMode":"false"})";
    QTest::newRow("empty context") << ClientContext{} << "{}";
    QTest::newRow("empty pinned path removes the key")
        << ClientContext{.platform = "linux", .pinnedHostPath = "/home/u/p"}.withPinnedHostPath(QString())
        << R"({"platform":"linux"})";
    QTest::newRow("pinned path kept") << ClientContext{}.withPinnedHostPath(QStringLiteral("/srv/x"))
                                      << R"({"pinnedHostPath":"/srv/x"})";
    QTest::newRow("table order, booleans as text")
        << ClientContext{.thinkingEnabled = true}
               .withLearnMode(false)
               .withPlanMode(true)
               .withProject(QStringLiteral("p1"), QStringLiteral("Demo"))
               .withPinnedHostPath(QStringLiteral("/w"))
        << R"({"projectId":"p1","projectName":"Demo","pinnedHostPath":"/w","planMode":"true","learnMode":"false","thinkingEnabled":"true"})";
    QTest::newRow("location with empty code")
        << ClientContext{.city = "Lisbon",
                         .country = "Portugal",
                         .countryCode = "",
                         .timezone = "UTC+00:00",
                         .locale = "en-US",
                         .latitude = "",
                         .longitude = "",
                         .platform = "linux",
                         .appVersion = "0.7.32",
                         .connectedTools = "File System, VS Code"}
        << R"({"city":"Lisbon","country":"Portugal","countryCode":"","timezone":"UTC+00:00","locale":"en-US","latitude":"","longitude":"","platform":"linux","appVersion":"0.7.32","connectedTools":"File System, VS Code"})";
  }

  void contextJson() {
    QFETCH(ClientContext, context);
    QFETCH(QString, expected);
    QCOMPARE(dumped(context.toJson()), expected);
  }

  void textFormLeavesOutCoordinatesAndProject() {
    const ClientContext c{.city = "Oslo", .latitude = "59.9", .platform = "linux", .projectId = "p", .planMode = true};
    QCOMPARE(c.toString(), QStringLiteral("ClientContext(city: Oslo, country: null, timezone: null, locale: null, "
                                          "platform: linux, connectedTools: null, planMode: true, learnMode: null, "
                                          "desktopRead: null, desktopWrite: null, desktopExec: null, "
                                          "desktopAccess: null)"));
  }

  void utcOffsetForm_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("minus three and a half hours") << -12600 << "UTC-03:30";
    QTest::newRow("minus three hours") << -10800 << "UTC-03:00";
    QTest::newRow("zero") << 0 << "UTC+00:00";
    QTest::newRow("plus five thirty") << 19800 << "UTC+05:30";
    QTest::newRow("plus twelve forty-five") << 45900 << "UTC+12:45";
    QTest::newRow("minus eleven") << -39600 << "UTC-11:00";
  }

  void utcOffsetForm() {
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(formatUtcOffset(seconds), expected);
  }

  void geolocationAnswerForms_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");  // "city|country|code|lat|lon" or "none"
    const int first = int(GeoAnswerForm::statusWithLatLon);
    const int second = int(GeoAnswerForm::locText);
    const int third = int(GeoAnswerForm::countryName);
    QTest::newRow("first, four decimals")
        << first
        << R"({"status":"success","country":"India","countryCode":"IN","city":"Bengaluru","lat":12.97,"lon":-0.5})"
        << "Bengaluru|India|IN|12.9700|-0.5000";
    QTest::newRow("first, integer coordinates")
        << first << R"({"status":"success","country":"X","city":"","lat":3,"lon":0})"
        << "|X||3.0000|0.0000";
    QTest::newRow("first, status fail with a city")
        << first << R"({"status":"fail","city":"Bengaluru","country":"India"})"
        << "none";
    QTest::newRow("first, no status") << first << R"({"city":"Bengaluru"})"
                                      << "none";
    QTest::newRow("first, missing coordinates") << first << R"({"status":"success","city":"Rome"})"
                                                << "Rome||||";
    QTest::newRow("second, loc split and trimmed")
        << second << R"({"city":"Oslo","country":"NO","country_code":"NO","loc":" 59.91 , 10.75 "})"
        << "Oslo|NO|NO|59.91|10.75";
    QTest::newRow("second, loc without comma") << second << R"({"city":"Oslo","country":"NO","loc":"59.91"})"
                                               << "Oslo|NO|||";
    QTest::newRow("second, loc with three parts") << second << R"({"country":"NO","loc":"1,2,3"})"
                                                  << "|NO|||";
    QTest::newRow("second, neither city nor country") << second << R"({"loc":"1,2","country_code":"NO"})"
                                                      << "none";
    QTest::newRow("third, country_name")
        << third
        << R"({"city":"Lima","country_name":"Peru","country_code":"PE","latitude":-12.0464,"longitude":-77.04281})"
        << "Lima|Peru|PE|-12.0464|-77.0428";
    QTest::newRow("third, country key ignored") << third << R"({"country":"Peru"})"
                                                << "none";
  }

  void geolocationAnswerForms() {
    QFETCH(int, form);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    const auto loc = readGeoAnswer(GeoAnswerForm(form), json::parse(body.toUtf8()));
    if (expected == QLatin1String("none")) {
      QVERIFY(!loc);
      return;
    }
    QVERIFY(loc);
    QCOMPARE(QStringList({loc->city, loc->country, loc->countryCode, loc->latitude, loc->longitude}).join('|'),
             expected);
  }

  void geolocationAnswersOfTheWrongShapeFail_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("body");
    QTest::newRow("city a number") << int(GeoAnswerForm::statusWithLatLon) << R"({"status":"success","city":5})";
    QTest::newRow("lat as text") << int(GeoAnswerForm::statusWithLatLon) << R"({"status":"success","lat":"12.9"})";
    QTest::newRow("loc a list") << int(GeoAnswerForm::locText) << R"({"city":"A","loc":[1,2]})";
    QTest::newRow("latitude as text") << int(GeoAnswerForm::countryName) << R"({"city":"A","latitude":"1"})";
    QTest::newRow("not an object") << int(GeoAnswerForm::countryName) << R"(["Lima"])";
  }

  void geolocationAnswersOfTheWrongShapeFail() {
    QFETCH(int, form);
    QFETCH(QString, body);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)readGeoAnswer(GeoAnswerForm(form), json::parse(body.toUtf8())));
  }

  void servicesAreTriedInTurn_data() {
    QTest::addColumn<FakeResponse>("a");
    QTest::addColumn<FakeResponse>("b");
    QTest::addColumn<FakeResponse>("c");
    QTest::addColumn<QString>("expectedCity");  // "none": no location keys
    QTest::addColumn<int>("requests");
    const auto aOk = FakeResponse::json(200, Json{{"status", "success"}, {"city", "A-town"}, {"country", "A"}});
    const auto bOk = FakeResponse::json(200, Json{{"city", "B-town"}, {"country", "B"}, {"loc", "1,2"}});
    const auto cOk = FakeResponse::json(200, Json{{"city", "C-town"}, {"country_name", "C"}});
    const auto noData = FakeResponse::json(200, Json{{"city", ""}, {"country", ""}});
    QTest::newRow("first accepted") << aOk << bOk << cOk << "A-town" << 1;
    QTest::newRow("first says fail") << FakeResponse::json(200, Json{{"status", "fail"}, {"city", "A-town"}}) << bOk
                                     << cOk << "B-town" << 2;
    QTest::newRow("first not JSON") << FakeResponse::text(200, "<html>") << bOk << cOk << "B-town" << 2;
    QTest::newRow("first an array") << FakeResponse::json(200, Json::array({1})) << bOk << cOk << "B-town" << 2;
    QTest::newRow("first status 429") << FakeResponse::json(429, Json{{"status", "success"}, {"city", "A"}}) << bOk
                                      << cOk << "B-town" << 2;
    QTest::newRow("first dropped, second empty") << FakeResponse::drop() << noData << cOk << "C-town" << 3;
    QTest::newRow("wrong type in second")
        << noData << FakeResponse::json(200, Json{{"city", 1}}) << cOk << "C-town" << 3;
    QTest::newRow("all fail") << noData << noData << FakeResponse::drop() << "none" << 3;
  }

  void servicesAreTriedInTurn() {
    QFETCH(FakeResponse, a);
    QFETCH(FakeResponse, b);
    QFETCH(FakeResponse, c);
    QFETCH(QString, expectedCity);
    QFETCH(int, requests);
    server_->canned("GET", "/a/json/", a);
    server_->canned("GET", "/b/json", b);
    server_->canned("GET", "/c/json/", c);
    ManualClock clock;
    ClientContextService service(options(&clock));
    const ClientContext context = await(service.buildAndCacheContext());
    // (The HTTP client may retry a dropped GET once, so count the services asked.)
    QStringList asked;
    for (const auto& r : server_->requests())
      if (!asked.contains(r.path)) asked << r.path;
    QCOMPARE(asked.size(), requests);
    QVERIFY(service.cachedContext());
    QCOMPARE(*service.cachedContext(), context);
    const Json j = context.toJson();
    QCOMPARE(QString::fromStdString(j.value("platform", "")), QStringLiteral("linux"));
    QVERIFY(j.contains("timezone") && j.contains("locale") && j.contains("appVersion"));
    if (expectedCity == QLatin1String("none")) {
      for (const char* k : {"city", "country", "countryCode", "latitude", "longitude"}) QVERIFY(!j.contains(k));
    } else {
      QCOMPARE(context.city.value_or("?"), expectedCity);
      for (const char* k : {"country", "countryCode", "latitude", "longitude"}) QVERIFY(j.contains(k));
    }
  }

  void requestsCarryTheirQueryAndAgent() {
    server_->canned("GET", "/a/json/", FakeResponse::json(200, Json{{"status", "fail"}}));
    server_->canned("GET", "/b/json", FakeResponse::json(200, Json::object()));
    server_->canned("GET", "/c/json/", FakeResponse::json(200, Json::object()));
    ManualClock clock;
    ClientContextService service(options(&clock));
    (void)await(service.buildAndCacheContext());
    const auto& r = server_->requests();
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[0].target, QByteArray("/a/json/?fields=country,countryCode,city,lat,lon"));
    QCOMPARE(r[0].header("User-Agent"), QByteArray("Halvenor-Chat/1.0.0"));
    QCOMPARE(r[1].target, QByteArray("/b/json"));
    QCOMPARE(r[1].header("User-Agent"), QByteArray("Halvenor-Chat/1.0.0"));
    QCOMPARE(r[2].target, QByteArray("/c/json/"));
    QVERIFY(r[2].header("User-Agent") != QByteArray("Halvenor-Chat/1.0.0"));
  }

  void hangingServicesStillEndTheBuildWithinTenSeconds() {
    for (const char* path : {"/a/json/", "/b/json", "/c/json/"})
      server_->canned("GET", path, FakeResponse::deferred([](std::shared_ptr<DeferredReply>) {}));
    ManualClock clock;
    ClientContextService service(options(&clock));
    std::optional<ClientContext> result;
    QTest::ignoreMessage(QtDebugMsg, "[ClientContextService] Context build timed out, using defaults");
    auto running = captureInto(service.buildAndCacheContext(), &result);

    QSignalSpy requests(server_, &FakeHttpServer::requestReceived);
    QVERIFY(requests.wait());
    clock.advance(ClientContextService::kGeoRequestCapMs);  // the first service gives up; the second is asked
    QVERIFY(requests.wait());
    QCOMPARE(server_->requests().last().path, QStringLiteral("/b/json"));
    clock.advance(ClientContextService::kBuildCapMs - ClientContextService::kGeoRequestCapMs - 1);
    QVERIFY(!result);
    clock.advance(1);
    QVERIFY(result);
    QVERIFY(service.cachedContext());
    // What was found at once stays; only the location is missing.
    const Json j = result->toJson();
    QCOMPARE(QString::fromStdString(j.value("platform", "")), QStringLiteral("linux"));
    QVERIFY(!j.contains("city") && !j.contains("latitude"));
  }

  void aSlowFirstServiceGivesWayToTheSecond() {
    server_->canned("GET", "/a/json/", FakeResponse::deferred([](std::shared_ptr<DeferredReply>) {}));
    server_->canned("GET", "/b/json",
                    FakeResponse::json(200, Json{{"city", "Porto"}, {"country", "PT"}, {"loc", "41.15,-8.61"}}));
    ManualClock clock;
    ClientContextService service(options(&clock));
    std::optional<ClientContext> result;
    auto running = captureInto(service.buildAndCacheContext(), &result);
    QSignalSpy requests(server_, &FakeHttpServer::requestReceived);
    QVERIFY(requests.wait());
    clock.advance(ClientContextService::kGeoRequestCapMs - 1);
    QCOMPARE(server_->requests().size(), 1);
    clock.advance(1);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->city.value_or(""), QStringLiteral("Porto"));
    QCOMPARE(result->latitude.value_or(""), QStringLiteral("41.15"));
    QCOMPARE(result->longitude.value_or(""), QStringLiteral("-8.61"));
  }

  void noNetworkKeepsTheLocalFacts() {
    const QString closed = server_->baseUrl();
    delete server_;
    server_ = nullptr;
    Env::overrideForTesting("geolocationUrls", closed + "/a;" + closed + "/b;" + closed + "/c");
    ManualClock clock;
    ClientContextService service(options(&clock));
    const ClientContext c = await(service.buildAndCacheContext());
    QCOMPARE(c.platform.value_or(""), QStringLiteral("linux"));
    QVERIFY(c.timezone && c.locale && c.appVersion);
    QVERIFY(!c.locale->contains('_'));
    QVERIFY(!c.city && !c.country && !c.countryCode && !c.latitude && !c.longitude);
    server_ = new FakeHttpServer(this);  // for cleanup()
  }

  void timezoneComesFromTheFileElseTheOffset() {
    server_->canned("GET", "/a/json/", FakeResponse::json(200, Json{{"status", "success"}, {"city", "X"}}));
    const QString file = dir_.filePath("timezone");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("  Europe/Lisbon\n");
    f.close();
    ManualClock clock;
    ClientContextService fromFile(options(&clock, file));
    QCOMPARE(await(fromFile.buildAndCacheContext()).timezone.value_or(""), QStringLiteral("Europe/Lisbon"));

    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(" \n");  // blank: falls through to the offset
    f.close();
    ClientContextService blank(options(&clock, file));
    QVERIFY(kOffsetForm.match(await(blank.buildAndCacheContext()).timezone.value_or("")).hasMatch());

    ClientContextService missing(options(&clock));
    QVERIFY(kOffsetForm.match(await(missing.buildAndCacheContext()).timezone.value_or("")).hasMatch());
  }
};

HV_TEST_GUILESS_MAIN(ClientContextTest)
#include "test_client_context.moc"
