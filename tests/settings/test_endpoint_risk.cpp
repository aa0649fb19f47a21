// The inference URL's risk class: every edge case of the check, IPv6 literals by range and
// numeric single-label hosts as the addresses they are.
#include "settings/endpoint_risk_check.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(hv::EndpointRisk)

class TestEndpointRisk : public QObject {
  Q_OBJECT

 private slots:
  void assess_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<EndpointRisk>("risk");
    const auto S = EndpointRisk::secure, L = EndpointRisk::loopback, P = EndpointRisk::privateNetwork,
               I = EndpointRisk::publicInternet;
    struct Row {
      const char* name;
      const char* url;
      EndpointRisk risk;
    };
    const Row rows[] = {
        {"empty", "", S},
        {"blank", "   ", S},
        {"no scheme", "example.com/v1", S},
        {"https", "https://api.example.com/v1", S},
        {"https to a private address", "https://192.168.1.20:8443", S},
        {"other scheme", "ftp://10.0.0.1/", S},
        {"no host", "http://", S},
        {"localhost", "http://localhost:11434/v1", L},
        {"localhost in capitals", "HTTP://LocalHost:8080", L},
        {"127.0.0.1", "http://127.0.0.1:1234", L},
        {"ipv6 loopback", "http://[::1]:8000/v1", L},
        {"under .localhost", "http://models.localhost/", L},
        {"192.168", "http://192.168.1.20:8000", P},
        {"172.16", "http://172.16.0.1", P},
        {"172.31", "http://172.31.255.255", P},
        {"link-local", "http://169.254.1.1", P},
        {"carrier-grade", "http://100.64.0.1", P},
        {"10/8", "http://10.1.2.3", P},
        {"machine name with port", "http://gpu-box:8000", P},
        {"home.arpa", "http://nas.home.arpa/v1", P},
        {".local", "http://studio.local", P},
        {".internal", "http://llm.internal", P},
        {".lan", "http://box.lan", P},
        {"172.32", "http://172.32.0.1", I},
        {"100.128", "http://100.128.0.1", I},
        {"public address", "http://203.0.113.7", I},
        {"public name", "http://api.example.com", I},
        {"0.0.0.0", "http://0.0.0.0:8000", I},
        {"part above 255", "http://1.2.3.256", I},
        {"user information is not the host", "http://10.0.0.1@203.0.113.7/", I},
        // IPv6 literals by their range.
        {"ipv6 link-local", "http://[fe80::1]:8000", P},
        {"ipv6 unique-local", "http://[fd12:3456::1]/", P},
        {"ipv6 site-local", "http://[fec0::1]/", P},
        {"ipv6 global", "http://[2001:db8::1]/", I},
        {"ipv6 mapped private", "http://[::ffff:192.168.1.2]/", P},
        {"ipv6 mapped public", "http://[::ffff:203.0.113.7]/", I},
        {"ipv6 mapped loopback", "http://[::ffff:127.0.0.1]/", L},
        // A number for a host is an IPv4 address.
        {"numeric loopback", "http://2130706433/", L},
        {"numeric public", "http://3405803783/", I},
        {"numeric private", "http://167772161/", P},
    };
    for (const Row& r : rows) QTest::newRow(r.name) << QString::fromUtf8(r.url) << r.risk;
  }
  void assess() {
    QFETCH(QString, url);
    QFETCH(EndpointRisk, risk);
    QCOMPARE(int(EndpointRiskCheck::assess(url)), int(risk));
  }

  void ipv4() {
    QCOMPARE(EndpointRiskCheck::_ipv4("192.168.0.1"), (std::optional<std::array<int, 4>>{{192, 168, 0, 1}}));
    QVERIFY(!EndpointRiskCheck::_ipv4("1.2.3"));
    QVERIFY(!EndpointRiskCheck::_ipv4("1.2.3.256"));
    QVERIFY(!EndpointRiskCheck::_ipv4("1.2.3.x"));
    QVERIFY(!EndpointRiskCheck::_ipv4("1..3.4"));
  }
};

HV_TEST_MAIN(TestEndpointRisk)
#include "test_endpoint_risk.moc"
