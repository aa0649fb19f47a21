// The file ticket: lazy renewal near expiry, one fetch in flight, and no retry within
// 30 s of the last attempt (drivable clock, real fake backend).
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "services/sandbox_file_ticket.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class SandboxFileTicketTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  ManualClock* clock_ = nullptr;

  qint64 nowSeconds() const { return clock_->nowMs() / 1000; }
  int fetches() const { return server_->requestsTo("/api/v1/chat/files-ticket").size(); }
  void answerWith(const QString& ticket, double expiresAt) {
    server_->canned("GET", "/api/v1/chat/files-ticket",
                    FakeResponse::json(200, Json{{"ticket", ticket.toStdString()}, {"expiresAt", expiresAt}}));
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("bearer-1"), this);
    QVERIFY(server_->isListening());
    clock_ = new ManualClock();
  }
  void cleanup() {
    delete server_;
    delete clock_;
  }

  void firstUseStartsTheFetchAndLaterUsesSign() {
    SandboxFileTicket ticket(*clock_);
    answerWith("tk 1/+", nowSeconds() + 3600.9);
    QCOMPARE(ticket.signUrl("https://x/f.png"), QStringLiteral("https://x/f.png"));  // none yet
    QVERIFY(ticket.isRefreshing());
    await(ticket.refresh());  // joins the fetch in flight
    QCOMPARE(fetches(), 1);
    QCOMPARE(ticket.expiry(), nowSeconds() + 3600);  // fraction dropped
    QCOMPARE(server_->requests().first().header("Authorization"), QByteArray("Bearer bearer-1"));
    QCOMPARE(ticket.signUrl("https://x/f.png"), QStringLiteral("https://x/f.png?t=tk%201%2F%2B"));
    QCOMPARE(ticket.signUrl("https://x/f.png?download=1"), QStringLiteral("https://x/f.png?download=1&t=tk%201%2F%2B"));
    QCOMPARE(fetches(), 1);
  }

  void renewsWithinTenMinutesOfExpiry() {
    SandboxFileTicket ticket(*clock_);
    answerWith("old", nowSeconds() + 700);
    (void)ticket.current();
    await(ticket.refresh());
    clock_->advance(99'000);  // 601 s left: no renewal
    QCOMPARE(ticket.current().value_or(""), QStringLiteral("old"));
    QVERIFY(!ticket.isRefreshing());
    clock_->advance(1'000);  // exactly 600 s left: still no renewal
    QCOMPARE(ticket.current().value_or(""), QStringLiteral("old"));
    QVERIFY(!ticket.isRefreshing());
    clock_->advance(1'000);  // 599 s left: renew, and meanwhile keep handing out the old one
    answerWith("new", nowSeconds() + 3600);
    QCOMPARE(ticket.current().value_or(""), QStringLiteral("old"));
    QVERIFY(ticket.isRefreshing());
    await(ticket.refresh());
    QCOMPARE(ticket.current().value_or(""), QStringLiteral("new"));
    QCOMPARE(fetches(), 2);
  }

  void expiredTicketIsNotHandedOut() {
    SandboxFileTicket ticket(*clock_);
    answerWith("short", nowSeconds() + 40);
    (void)ticket.current();
    await(ticket.refresh());
    QCOMPARE(ticket.current().value_or(""), QStringLiteral("short"));  // renewing, still valid
    server_->canned("GET", "/api/v1/chat/files-ticket", FakeResponse::json(503, Json::object()));
    clock_->advance(40'000);
    QVERIFY(!ticket.current());
  }

  void oneFetchInFlight() {
    SandboxFileTicket ticket(*clock_);
    std::shared_ptr<DeferredReply> pending;
    server_->route("GET", "/api/v1/chat/files-ticket", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { pending = std::move(r); });
    });
    (void)ticket.current();
    (void)ticket.current();
    auto a = ticket.refresh();
    auto b = ticket.refresh();
    QTRY_VERIFY(pending);
    clock_->advance(10'000);  // later callers share the fetch in flight too
    (void)ticket.current();
    auto c = ticket.refresh();
    pending->send(FakeResponse::json(200, Json{{"ticket", "shared"}, {"expiresAt", nowSeconds() + 3600}}));
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    QCOMPARE(fetches(), 1);
    QCOMPARE(ticket.current().value_or(""), QStringLiteral("shared"));
  }

  void noRetryWithinThirtySecondsOfAFailure_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << 500 << QByteArray(R"({"ticket":"x","expiresAt":1})");
    QTest::newRow("not an object") << 200 << QByteArray("[1,2]");
    QTest::newRow("empty ticket") << 200 << QByteArray(R"({"ticket":"","expiresAt":99999999999})");
  }
  void noRetryWithinThirtySecondsOfAFailure() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    server_->canned("GET", "/api/v1/chat/files-ticket", FakeResponse::text(status, body, "application/json"));
    SandboxFileTicket ticket(*clock_);
    QVERIFY(!ticket.current());
    await(ticket.refresh());
    QCOMPARE(fetches(), 1);
    clock_->advance(29'999);
    QVERIFY(!ticket.current());
    QVERIFY(!ticket.isRefreshing());
    await(ticket.refresh());
    QCOMPARE(fetches(), 1);
    clock_->advance(1);
    QVERIFY(!ticket.current());
    QVERIFY(ticket.isRefreshing());
    await(ticket.refresh());
    QCOMPARE(fetches(), 2);
  }

  void withoutSignInNothingIsFetched() {
    ViRoZedi::resetForTesting();
    SandboxFileTicket ticket(*clock_);
    QVERIFY(!ticket.current());
    await(ticket.refresh());
    QCOMPARE(fetches(), 0);
    QVERIFY(!ticket.current());
  }

  void expiryZeroIsStoredButNeverHandedOut() {
    server_->canned("GET", "/api/v1/chat/files-ticket", FakeResponse::json(200, Json{{"ticket", "no-expiry"}}));
    SandboxFileTicket ticket(*clock_);
    (void)ticket.current();
    await(ticket.refresh());
    QCOMPARE(fetches(), 1);
    QCOMPARE(ticket.expiry(), 0);
    QVERIFY(!ticket.current());
  }
};

HV_TEST_GUILESS_MAIN(SandboxFileTicketTest)
#include "test_sandbox_file_ticket.moc"
