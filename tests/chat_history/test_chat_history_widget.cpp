// The history screen against the fake server: its four views, infinite scroll over
// 5,000 sessions that never loads them all, open and delete from a row; and PNGs of it
// in light and dark for a look.
#include "api/vi_ro_zedi.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_delegate.h"
#include "chat_history/ui/chat_history_list_model.h"
#include "chat_history/ui/chat_history_widget.h"
#include "fake_backend.h"
#include "fake_session_service.h"
#include "platform/clock.h"
#include "projects/home_cubit.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QWidget* shownPage(const ChatHistoryWidget& w) { return w.findChild<QStackedWidget*>()->currentWidget(); }

bool showsText(const ChatHistoryWidget& w, const QString& text) {
  QWidget* page = shownPage(w);
  if (auto* label = qobject_cast<QLabel*>(page)) return label->text() == text;
  for (auto* label : page->findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}

QString shotDir() {
  const QString dir = hv::test::buildDir() + QStringLiteral("/shots");
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

class ChatHistoryWidgetTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  HomeCubit* home_ = nullptr;
  // Fixed so relative times and clock labels in the pictures stay the same.
  ManualClock clock_{QDateTime(QDate(2026, 12, 14), QTime(15, 30)).toMSecsSinceEpoch()};

  int listRequests() const { return server_->requestsTo(QStringLiteral("/api/v1/chat/session")).size(); }

 private slots:
  void initTestCase() {
    AppTheme::applyVariant(QStringLiteral("studio"));
    AppTheme::apply(AppTheme::light());
  }
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok"), this);
    QVERIFY(server_->isListening());
    home_ = new HomeCubit(std::make_shared<HomeRepository>(), this);
  }
  void cleanup() {
    delete home_;
    delete server_;
    AppTheme::apply(AppTheme::light());
  }

  void loadingThenListThenEmptyAfterDeletes() {
    std::shared_ptr<DeferredReply> held;
    auto service = FakeSessionService::make(1, clock_.now());
    server_->route("GET", "/api/v1/chat/session", [&held](const FakeRequest&) {
      return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> reply) { held = std::move(reply); });
    });
    server_->route("DELETE", "/api/v1/chat/session/{id}", [](const FakeRequest&) { return FakeResponse::empty(204); });
    ChatHistoryCubit cubit(*home_);
    ChatHistoryWidget widget(cubit, clock_);
    widget.resize(420, 300);
    widget.show();
    QVERIFY(showsText(widget, QStringLiteral("Fetching your messages..")));
    QVERIFY(shownPage(widget)->findChild<QProgressBar*>());
    QTRY_VERIFY(held);
    held->send(FakeResponse::json(200, Json{{"content", service->sessions}, {"last", true}}));
    QTRY_VERIFY(showsText(widget, QStringLiteral("Chat History")));
    QCOMPARE(widget.model()->rowCount(), 1);

    QSignalSpy published(&cubit, &CubitBase::changed);
    const QRect row = widget.listView()->visualRect(widget.model()->index(0));
    QTest::mouseClick(widget.listView()->viewport(), Qt::LeftButton, {},
                      ChatHistoryDelegate::deleteButtonRect(row).center());
    QVERIFY(published.wait());
    QCOMPARE(server_->requests().last().path, QStringLiteral("/api/v1/chat/session/s0"));
    QVERIFY(showsText(widget, QStringLiteral("No chat history available")));
  }

  void views_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("404: empty, not loading for ever") << 404 << "No chat history available";
    QTest::newRow("500: error") << 500 << "Error loading chat history";
  }
  void views() {
    QFETCH(int, status);
    QFETCH(QString, text);
    server_->canned("GET", "/api/v1/chat/session", FakeResponse::json(status, Json::object()));
    ChatHistoryCubit cubit(*home_);
    ChatHistoryWidget widget(cubit, clock_);
    widget.show();
    QTRY_VERIFY(showsText(widget, text));
    if (status == 500) {
      auto* label = qobject_cast<QLabel*>(shownPage(widget));
      QVERIFY(label->styleSheet().contains(TextStyle{.color = AppTheme::current().colorScheme.error}.css()));
    }
  }

  void fiveThousandSessionsScrollPageByPage() {
    FakeSessionService::install(*server_, FakeSessionService::make(5000, clock_.now()));
    ChatHistoryCubit cubit(*home_);
    ChatHistoryWidget widget(cubit, clock_);
    widget.resize(420, 600);
    widget.show();
    QTRY_COMPARE(widget.model()->rowCount(), 20);
    QCOMPARE(listRequests(), 1);

    QScrollBar* bar = widget.listView()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    for (int pageCount = 2; pageCount <= 6; ++pageCount) {
      // Part way loads nothing (the request count below would show it); the end loads a page.
      bar->setValue(bar->maximum() / 2);
      bar->setValue(bar->maximum());
      QTRY_COMPARE(widget.model()->rowCount(), 20 * pageCount);
    }
    QCOMPARE(listRequests(), 6);
    QCOMPARE(cubit.repository().page, 6);
    // The view kept its place: appending rows does not jump to the top.
    QVERIFY(bar->value() > 0);
    QVERIFY(widget.model()->rowCount() < 5000);
  }

  void clickOpensTheSession() {
    FakeSessionService::install(*server_, FakeSessionService::make(3, clock_.now()));
    ChatHistoryCubit cubit(*home_);
    ChatHistoryWidget widget(cubit, clock_);
    widget.resize(420, 400);
    widget.show();
    QTRY_COMPARE(widget.model()->rowCount(), 3);
    QSignalSpy opened(&widget, &ChatHistoryWidget::sessionOpenRequested);
    const QRect row = widget.listView()->visualRect(widget.model()->index(1));
    QTest::mouseClick(widget.listView()->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(30, 10));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().value(0).toString(), QStringLiteral("s1"));
    QCOMPARE(opened.first().value(1).toString(), QStringLiteral("writer"));
    QCOMPARE(opened.first().value(2).toString(), QStringLiteral("Session 1"));
    QCOMPARE(server_->requests().size(), 1);  // no delete
  }

  void arrowsAndReturnOpenDeleteDeletes() {
    FakeSessionService::install(*server_, FakeSessionService::make(3, clock_.now()));
    server_->route("DELETE", "/api/v1/chat/session/{id}", [](const FakeRequest&) { return FakeResponse::empty(204); });
    ChatHistoryCubit cubit(*home_);
    ChatHistoryWidget widget(cubit, clock_);
    widget.resize(420, 400);
    widget.show();
    QTRY_COMPARE(widget.model()->rowCount(), 3);
    QListView* list = widget.listView();
    QVERIFY(list->focusPolicy() & Qt::TabFocus);
    QCOMPARE(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().section(',', 0, 0),
             list->model()->index(0, 0).data(Qt::DisplayRole).toString());
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->currentIndex().row(), 0);  // focus lands on the first row
    QSignalSpy opened(&widget, &ChatHistoryWidget::sessionOpenRequested);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().value(0).toString(), QStringLiteral("s1"));
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_COMPARE(server_->requestsTo(QStringLiteral("/api/v1/chat/session/s1")).size(), 1);
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictures() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    auto service = FakeSessionService::make(8, clock_.now());
    // Some variety: no title, no end time, old sessions, a long title.
    service->sessions[1]["title"] = "";
    service->sessions[2].erase("endTime");
    service->sessions[3]["endTime"] = clock_.now().addSecs(-3 * 3600).toMSecsSinceEpoch();
    service->sessions[4]["endTime"] = clock_.now().addDays(-1).addSecs(-7200).toMSecsSinceEpoch();
    service->sessions[5]["endTime"] = clock_.now().addDays(-9).toMSecsSinceEpoch();
    service->sessions[6]["title"] =
        "A very long title about refactoring the payment module and its many tests that will not fit";
    service->sessions[7]["endTime"] = clock_.now().addDays(-200).toMSecsSinceEpoch();
    FakeSessionService::install(*server_, service);
    ChatHistoryCubit cubit(*home_);
    ChatHistoryWidget widget(cubit, clock_);
    widget.resize(460, 640);
    widget.setAutoFillBackground(true);
    widget.show();
    QTRY_COMPARE(widget.model()->rowCount(), 8);
    const QString name = QStringLiteral("%1/chat_history_%2.png").arg(shotDir(), dark ? "dark" : "light");
    QVERIFY(widget.grab().save(name));

    std::shared_ptr<DeferredReply> held;
    server_->canned("GET", "/api/v1/chat/session",
                    FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> reply) { held = std::move(reply); }));
    ChatHistoryCubit loadingCubit(*home_);
    ChatHistoryWidget loading(loadingCubit, clock_);
    loading.resize(460, 300);
    loading.setAutoFillBackground(true);
    loading.show();
    QVERIFY(
        loading.grab().save(QStringLiteral("%1/chat_history_loading_%2.png").arg(shotDir(), dark ? "dark" : "light")));
    // The held list is answered, so the request ends before the screen does.
    QTRY_VERIFY(held);
    held->send(FakeResponse::json(200, Json{{"content", Json::array()}, {"last", true}}));
    QTRY_VERIFY(showsText(loading, QStringLiteral("No chat history available")));
  }
};

HV_TEST_MAIN(ChatHistoryWidgetTest)
#include "test_chat_history_widget.moc"
