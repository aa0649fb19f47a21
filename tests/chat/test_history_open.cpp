// A click on a history row reopens that session in the chat and brings the chat back
// into view.
#include "../chat_history/fake_session_service.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_list_model.h"
#include "chat_history/ui/chat_history_widget.h"
#include "chat_test_fixture.h"
#include "window/chat_history_open.h"

#include <QListView>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class HistoryOpenTest : public QObject {
  Q_OBJECT
 private slots:
  void clickLoadsTheSessionAndShowsTheChat() {
    ChatFixture f;
    FakeSessionService::install(f.server, FakeSessionService::make(3, QDateTime::currentDateTime()));
    f.server.route("GET", "/api/v1/chat/session/{id}/messages", [](const FakeRequest& r) {
      return FakeResponse::json(
          200,
          Json{{"content",
                Json::array({Json{{"id", "m1"}, {"content", "hello from " + r.params.value("id").toStdString()}}})}});
    });
    ChatHistoryCubit history(f.home);
    ChatHistoryWidget widget(history, f.clock);
    connectHistoryToChat(widget, *f.chat, f.home);
    widget.resize(420, 400);
    widget.show();
    QTRY_COMPARE(widget.model()->rowCount(), 3);

    QSignalSpy homeChanged(&f.home, &CubitBase::changed);
    const QRect row = widget.listView()->visualRect(widget.model()->index(1));
    QTest::mouseClick(widget.listView()->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(30, 10));
    QCOMPARE(homeChanged.size(), 1);  // at once, while the messages load
    QTRY_COMPARE(f.chat->getStateRepo().sessionId.value_or(QString()), QStringLiteral("s1"));
    const auto& repo = f.chat->getStateRepo();
    QCOMPARE(repo.title.value_or(QString()), QStringLiteral("Session 1"));
    QCOMPARE(repo.selectedAgentName.value_or(QString()), QStringLiteral("writer"));
    QCOMPARE(repo.messages->keys(), QStringList({"m1"}));
  }
};

HV_TEST_MAIN(HistoryOpenTest)
#include "test_history_open.moc"
