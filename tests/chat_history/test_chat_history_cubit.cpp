// The history container against the fake server: paging to the last page, merging a
// session that comes twice, the project filter, deletes and the failure configurations.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "chat_history/chat_history_cubit.h"
#include "fake_backend.h"
#include "fake_session_service.h"
#include "projects/home_cubit.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using chat_history::EditorStateConfig;

namespace {

Json session(const char* id, const char* title, qint64 start, std::optional<qint64> end = {}) {
  Json s = {{"id", id}, {"title", title}, {"userId", "u"}, {"startTime", start}};
  if (end) s["endTime"] = *end;
  return s;
}

Json page(Json content, bool last) { return Json{{"content", std::move(content)}, {"last", last}, {"totalPages", 2}}; }

QStringList ids(const ChatHistoryRepository& repo) {
  QStringList out;
  for (const auto& s : repo.sessions.list()) out << s.id;
  return out;
}

}  // namespace

class ChatHistoryCubitTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  HomeCubit* home_ = nullptr;

  QList<FakeRequest> listRequests() const { return server_->requestsTo(QStringLiteral("/api/v1/chat/session")); }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-history"), this);
    QVERIFY(server_->isListening());
    home_ = new HomeCubit(std::make_shared<HomeRepository>(), this);
  }
  void cleanup() {
    delete home_;
    delete server_;
  }

  void startsLoadingWithAFreshRecord() {
    ChatHistoryCubit cubit(*home_);
    const auto& repo = cubit.repository();
    QCOMPARE(repo.stateConfig, EditorStateConfig::LOADING);
    QVERIFY(repo.hasMore);
    QCOMPARE(repo.page, 0);
    QCOMPARE(repo.pageSize, 20);
    QVERIFY(repo.sessions.isEmpty());
  }

  void pagingStopsAtLast() {
    auto service = FakeSessionService::make(45, QDateTime::currentDateTime());
    FakeSessionService::install(*server_, service);
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    QCOMPARE(cubit.repository().stateConfig, EditorStateConfig::HOME);
    QCOMPARE(cubit.repository().sessions.size(), 20);
    await(cubit.fetchChatHistory());
    await(cubit.fetchChatHistory());
    QCOMPARE(cubit.repository().sessions.size(), 45);
    QVERIFY(!cubit.repository().hasMore);
    QCOMPARE(cubit.repository().page, 3);
    QCOMPARE(ids(cubit.repository()).first(), QStringLiteral("s0"));
    QCOMPARE(ids(cubit.repository()).last(), QStringLiteral("s44"));

    // The end: another fetch asks nothing and publishes nothing.
    QSignalSpy published(&cubit, &CubitBase::changed);
    await(cubit.fetchChatHistory());
    QCOMPARE(listRequests().size(), 3);
    QCOMPARE(published.size(), 0);
    const auto requests = listRequests();
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(requests[i].queryValue("page"), QString::number(i));
      QCOMPARE(requests[i].queryValue("size"), QStringLiteral("20"));
    }
  }

  void initStartsOverAtTheFirstPage() {
    FakeSessionService::install(*server_, FakeSessionService::make(25, QDateTime::currentDateTime()));
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    await(cubit.fetchChatHistory());
    QSignalSpy published(&cubit, &CubitBase::changed);
    auto again = cubit.initChatHistory();
    QCOMPARE(cubit.repository().stateConfig, EditorStateConfig::LOADING);  // shown while the page is awaited
    QVERIFY(cubit.repository().sessions.isEmpty());
    await(std::move(again));
    QCOMPARE(cubit.repository().sessions.size(), 20);
    QCOMPARE(published.size(), 2);
    QCOMPARE(listRequests().last().queryValue("page"), QStringLiteral("0"));
  }

  void sessionOnTwoPagesKeepsItsFirstPlaceWithTheLaterData() {
    server_->route("GET", "/api/v1/chat/session", [](const FakeRequest& r) {
      if (r.queryValue("page") == "0")
        return FakeResponse::json(200,
                                  page(Json::array({session("a", "A", 1000, 9000), session("b", "B old", 1000, 8000),
                                                    session("c", "C", 1000, 7000)}),
                                       false));
      return FakeResponse::json(
          200, page(Json::array({session("d", "D", 1000, 6000), session("b", "B new", 1000, 500)}), true));
    });
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    await(cubit.fetchChatHistory());
    QCOMPARE(ids(cubit.repository()), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(cubit.repository().sessions.find("b")->title, QStringLiteral("B new"));
  }

  void pageIsSortedByEndTimeElseStartTime() {
    server_->canned("GET", "/api/v1/chat/session",
                    FakeResponse::json(200, page(Json::array({session("old", "", 1000, 2000), session("open", "", 5000),
                                                              session("new", "", 1000, 9000)}),
                                                 true)));
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    QCOMPARE(ids(cubit.repository()), (QStringList{"new", "open", "old"}));
  }

  void filtersByTheActiveProject_data() {
    QTest::addColumn<std::optional<QString>>("project");
    QTest::addColumn<bool>("sent");
    QTest::newRow("no project") << std::optional<QString>() << false;
    QTest::newRow("empty project") << std::optional<QString>(QString()) << false;
    QTest::newRow("project") << std::optional<QString>(QStringLiteral("p 1")) << true;
  }
  void filtersByTheActiveProject() {
    QFETCH(std::optional<QString>, project);
    QFETCH(bool, sent);
    FakeSessionService::install(*server_, FakeSessionService::make(3, QDateTime::currentDateTime()));
    home_->setActiveProject(project, QStringLiteral("Name"));
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    const FakeRequest r = listRequests().first();
    QCOMPARE(r.query.hasQueryItem("projectId"), sent);
    if (sent) QCOMPARE(r.queryValue("projectId"), *project);
  }

  void freshTokenIsHandedToTheClient() {
    FakeSessionService::install(*server_, FakeSessionService::make(3, QDateTime::currentDateTime()));
    int asked = 0;
    ChatHistoryCubit cubit(*home_, ChatHistoryBackend{.idToken = [&asked]() -> QCoro::Task<QString> {
      ++asked;
      co_return QStringLiteral("fresh-%1").arg(asked);
    }});
    await(cubit.initChatHistory());
    await(cubit.deleteChatSession(QStringLiteral("s1")));
    QCOMPARE(asked, 2);
    QCOMPARE(listRequests().first().header("Authorization"), QByteArray("Bearer fresh-1"));
    QCOMPARE(server_->requests().last().header("Authorization"), QByteArray("Bearer fresh-2"));
  }

  void failures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<EditorStateConfig>("config");
    QTest::addColumn<bool>("hasMore");
    // A missing list is an empty one: the screen must not wait for ever.
    QTest::newRow("404 on the first page ends loading, empty") << 404 << EditorStateConfig::HOME << false;
    QTest::newRow("500 is an error") << 500 << EditorStateConfig::ERROR << true;
    QTest::newRow("401 is an error") << 401 << EditorStateConfig::ERROR << true;
  }
  void failures() {
    QFETCH(int, status);
    QFETCH(EditorStateConfig, config);
    QFETCH(bool, hasMore);
    server_->canned("GET", "/api/v1/chat/session", FakeResponse::json(status, Json{{"error", "x"}}));
    ChatHistoryCubit cubit(*home_);
    QSignalSpy published(&cubit, &CubitBase::changed);
    await(cubit.initChatHistory());
    QCOMPARE(cubit.repository().stateConfig, config);
    QCOMPARE(cubit.repository().hasMore, hasMore);
    QVERIFY(cubit.repository().sessions.isEmpty());
    // The fresh record equals the one a new history starts with: only the outcome is told.
    QCOMPARE(published.size(), 1);
  }

  void notFoundWhilePagingOnlyEndsPaging() {
    server_->route("GET", "/api/v1/chat/session", [](const FakeRequest& r) {
      if (r.queryValue("page") == "0")
        return FakeResponse::json(200, page(Json::array({session("a", "A", 1000, 9000)}), false));
      return FakeResponse::json(404, Json::object());
    });
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    await(cubit.fetchChatHistory());
    QCOMPARE(cubit.repository().stateConfig, EditorStateConfig::HOME);
    QVERIFY(!cubit.repository().hasMore);
    QCOMPARE(cubit.repository().sessions.size(), 1);
  }

  void refusedConnectionIsAnError() {
    server_->close();  // the client still points at this port, which now refuses
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    QCOMPARE(cubit.repository().stateConfig, EditorStateConfig::ERROR);
  }

  void deletes_data() {
    QTest::addColumn<bool>("many");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("removed");
    QTest::newRow("one, 204") << false << 204 << true;
    QTest::newRow("one, 200 is a refusal") << false << 200 << false;
    QTest::newRow("one, 500") << false << 500 << false;
    QTest::newRow("many, 200") << true << 200 << true;
    QTest::newRow("many, 204") << true << 204 << true;
    QTest::newRow("many, 403") << true << 403 << false;
  }
  void deletes() {
    QFETCH(bool, many);
    QFETCH(int, status);
    QFETCH(bool, removed);
    auto service = FakeSessionService::make(5, QDateTime::currentDateTime());
    service->deleteOneStatus = status;
    service->deleteManyStatus = status;
    FakeSessionService::install(*server_, service);
    ChatHistoryCubit cubit(*home_);
    await(cubit.initChatHistory());
    const QStringList before = ids(cubit.repository());
    QSignalSpy published(&cubit, &CubitBase::changed);
    if (many)
      await(cubit.deleteManyChatSessions({QStringLiteral("s1"), QStringLiteral("s3")}));
    else
      await(cubit.deleteChatSession(QStringLiteral("s1")));
    QCOMPARE(cubit.repository().stateConfig, EditorStateConfig::HOME);
    if (removed) {
      QStringList expected = before;
      expected.removeAll("s1");
      if (many) expected.removeAll("s3");
      QCOMPARE(ids(cubit.repository()), expected);
      QCOMPARE(published.size(), 1);
    } else {
      // A refusal changes nothing and shows nothing.
      QCOMPARE(ids(cubit.repository()), before);
      QCOMPARE(published.size(), 0);
    }
    const FakeRequest& r = server_->requests().last();
    QCOMPARE(r.method, QByteArray("DELETE"));
    if (many) QVERIFY(r.json()["sessionIds"] == Json::array({"s1", "s3"}));
  }

  void failedTokenOnDeleteIsAnError() {
    FakeSessionService::install(*server_, FakeSessionService::make(2, QDateTime::currentDateTime()));
    bool fail = false;
    ChatHistoryCubit cubit(*home_, ChatHistoryBackend{.idToken = [&fail]() -> QCoro::Task<QString> {
      if (fail) throw std::runtime_error("signed out");
      co_return QStringLiteral("t");
    }});
    await(cubit.initChatHistory());
    fail = true;
    await(cubit.deleteChatSession(QStringLiteral("s0")));
    QCOMPARE(cubit.repository().stateConfig, EditorStateConfig::ERROR);
    QCOMPARE(cubit.repository().sessions.size(), 2);
  }
};

HV_TEST_GUILESS_MAIN(ChatHistoryCubitTest)
#include "test_chat_history_cubit.moc"
