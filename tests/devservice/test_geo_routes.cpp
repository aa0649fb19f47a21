// The development service's geolocation stand-ins answer in the three forms the client reads.
#include "api/http.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "services/client_context_service.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "test_main.h"

using namespace hv;

class GeoRoutesTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  QString base_;
  QNetworkAccessManager nam_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    base_ = service_.baseUrl();
  }

  void eachFormIsAccepted_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("form");
    QTest::newRow("a") << "/geo/a" << int(GeoAnswerForm::statusWithLatLon);
    QTest::newRow("b") << "/geo/b" << int(GeoAnswerForm::locText);
    QTest::newRow("c") << "/geo/c" << int(GeoAnswerForm::countryName);
  }

  void eachFormIsAccepted() {
    QFETCH(QString, path);
    QFETCH(int, form);
    const auto r = test::await(Http::get(nam_, QUrl(base_ + path)));
    QCOMPARE(r.status, 200);
    const auto loc = readGeoAnswer(GeoAnswerForm(form), json::parseObject(r.body));
    QVERIFY(loc);
    QCOMPARE(loc->city, QStringLiteral("Lisbon"));
    QCOMPARE(loc->countryCode, QStringLiteral("PT"));
    QCOMPARE(loc->latitude, QStringLiteral("38.7223"));
    QCOMPARE(loc->longitude, QStringLiteral("-9.1393"));
  }
};

HV_TEST_GUILESS_MAIN(GeoRoutesTest)
#include "test_geo_routes.moc"
