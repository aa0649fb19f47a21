// The interim home: the composer over the chat's messages, the answer growing in place
// as it streams, the title and status following the chat, the past-sessions pane and
// the sign-out intent; and renders of a conversation in light and dark
// (build/home-gallery/) for people to look at.
#include "../chat/chat_test_fixture.h"
#include "agents/agents_cubit.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/floating_chat_input.h"
#include "chat/ui/floating_input_switch.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_widget.h"
#include "chat_window/transcript_model.h"
#include "gallery.h"
#include "home/ui/interim_home_widget.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

QCoro::Task<PaginatedResponse<ChatSession>> onePage(int page, QString) {
  PaginatedResponse<ChatSession> response;
  ChatSession session;
  session.id = QStringLiteral("s-old");
  session.title = QStringLiteral("Importer bug");
  response.content = {{session.id, session}};
  response.last = true;
  response.page = page;
  co_return response;
}

struct Home {
  ChatFixture f;
  AgentsCubit agents{&token};
  int pagesAsked = 0;
  ChatHistoryCubit history{f.home, ChatHistoryBackend{.idToken = &token,
                                                      .getChatSessions =
                                                          [this](int page, QString project) {
                                                            ++pagesAsked;
                                                            return onePage(page, std::move(project));
                                                          },
                                                      .deleteChatSession = {},
                                                      .deleteManyChatSessions = {}}};
  InterimHomeWidget widget{{*f.chat, agents, history, f.home}};
};

void send(InterimHomeWidget& home, const QString& text) {
  home.composer()->textBox()->setPlainText(text);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(home.composer()->textBox(), &enter);
}

/// The model's change signals as short lines ("+0-1", "-0-3", "~1-1", "reset").
struct ModelLog {
  QStringList lines;
  explicit ModelLog(const QAbstractItemModel* model) {
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int a, int b) { lines << QStringLiteral("+%1-%2").arg(a).arg(b); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int a, int b) { lines << QStringLiteral("-%1-%2").arg(a).arg(b); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
      lines << QStringLiteral("~%1-%2").arg(a.row()).arg(b.row());
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, [this] { lines << QStringLiteral("reset"); });
  }
  QStringList take() { return std::exchange(lines, {}); }
};

/// Lets one frame of streamed text reach the chat's state, then reads a transcript row.
QString afterFrame(Home& h, int row) {
  h.f.clock.advance(ChatCubit::kStreamFrameMs);
  return h.widget.transcriptModel()->index(row).data().toString();
}

}  // namespace

class InterimHomeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void theAnswerGrowsInPlaceAsItStreams() {
    Home h;
    QAbstractItemModelTester tester(h.widget.transcriptModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::shared_ptr<StreamWriter> writer;
    h.f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> w) { writer = w; }, "text/event-stream");
    });
    QSignalSpy inserted(h.widget.transcriptModel(), &QAbstractItemModel::rowsInserted);
    send(h.widget, QStringLiteral("What is a monad?"));
    QTRY_VERIFY(writer);
    const TranscriptModel& model = *h.widget.transcriptModel();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("What is a monad?"));

    writer->write("[STREAM_ID]st-1\nA monad \n");
    QTRY_COMPARE(afterFrame(h, 1), QStringLiteral("A monad "));
    const int insertsSoFar = inserted.count();
    writer->write("is a monoid\n");
    QTRY_COMPARE(afterFrame(h, 1), QStringLiteral("A monad is a monoid"));
    QCOMPARE(inserted.count(), insertsSoFar);  // the same row, updated
    writer->write("[DONE]{\"sessionId\":\"s1\"}\n");
    writer->finish();
    QTRY_VERIFY(!h.f.chat->getStateRepo().displayIndicator);
    QCOMPARE(model.rowCount(), 2);
  }

  void eachChangeSignalsExactlyItsRows() {
    Home h;
    QAbstractItemModelTester tester(h.widget.transcriptModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(h.widget.transcriptModel());
    QList<std::shared_ptr<StreamWriter>> writers;
    h.f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> w) { writers << w; }, "text/event-stream");
    });
    send(h.widget, QStringLiteral("first"));
    QTRY_COMPARE(writers.size(), 1);
    QCOMPARE(log.take(), QStringList({"+0-1"}));  // question and empty answer, one insert

    // Many chunks in one frame: one change of the answer's row only.
    writers[0]->write("[STREAM_ID]st-1\na\nb\nc\n");
    QTRY_COMPARE(afterFrame(h, 1), QStringLiteral("abc"));
    QCOMPARE(log.take(), QStringList({"~1-1"}));

    send(h.widget, QStringLiteral("second"));
    QTRY_COMPARE(writers.size(), 2);
    QCOMPARE(log.take(), QStringList({"+2-3"}));
    writers[1]->write("[STREAM_ID]st-2\nx\n");
    QTRY_COMPARE(afterFrame(h, 3), QStringLiteral("x"));
    QCOMPARE(log.take(), QStringList({"~3-3"}));
    writers[0]->write("d\n");
    QTRY_COMPARE(afterFrame(h, 1), QStringLiteral("abcd"));
    QCOMPARE(log.take(), QStringList({"~1-1"}));

    h.f.chat->newChat();
    QCOMPARE(log.take(), QStringList({"-0-3"}));
    QCOMPARE(h.widget.transcriptModel()->rowCount(), 0);
    // The left-behind sends no longer write here.
    writers[0]->write("late\n");
    QTest::qWait(20);
    h.f.clock.advance(ChatCubit::kStreamFrameMs);
    QCOMPARE(log.take(), QStringList());
    QVERIFY(!h.f.chat->getStateRepo().displayIndicator);
  }

  void aSilentReloadReplacesOnlyWhatDiffers() {
    Home h;
    QAbstractItemModelTester tester(h.widget.transcriptModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    h.f.server.canned(
        "GET", "/api/v1/chat/session/{id}/messages",
        FakeResponse::json(
            200, Json{{"content", Json::array({Json{{"id", "q"}, {"content", "first"}, {"timestamp", 1}},
                                               Json{{"id", "a"}, {"content", "Answer"}, {"timestamp", 2}}})}}));
    h.f.answerWith({"Answer", "[DONE]{\"sessionId\":\"s1\"}"});
    ModelLog log(h.widget.transcriptModel());
    send(h.widget, QStringLiteral("first"));
    QTRY_COMPARE(h.f.chat->getStateRepo().messages->keys(), QStringList({"q", "a"}));
    // Inserted, answered in place, then the service's own two rows replace the local ones.
    QCOMPARE(log.lines.first(), QStringLiteral("+0-1"));
    QCOMPARE(log.lines.last(), QStringLiteral("+0-1"));
    QVERIFY(log.lines.contains(QStringLiteral("-0-1")));
    QVERIFY(!log.lines.contains(QStringLiteral("reset")));
    QCOMPARE(h.widget.transcriptModel()->index(1).data().toString(), QStringLiteral("Answer"));
  }

  void historyPaneOpensAndSignOutIsAnIntent() {
    Home h;
    QVERIFY(!h.widget.historyPane());
    h.widget.historyButton()->click();
    QVERIFY(h.widget.historyPane());
    QTRY_COMPARE(h.pagesAsked, 1);
    h.widget.historyButton()->click();  // closes
    h.widget.historyButton()->click();  // opens and starts over
    QTRY_COMPARE(h.pagesAsked, 2);

    QSignalSpy signOut(&h.widget, &InterimHomeWidget::signOutRequested);
    h.widget.signOutButton()->click();
    QCOMPARE(signOut.count(), 1);
  }

  // Floating-input mode puts the docked composer away and floats the card over the
  // messages; text put into the composer prefill then lands in the card, not in the
  // hidden composer.
  void floatingInputModeFloatsTheComposer() {
    ChatFixture f;
    AgentsCubit agents{&token};
    ChatHistoryCubit history{
        f.home,
        ChatHistoryBackend{
            .idToken = &token, .getChatSessions = &onePage, .deleteChatSession = {}, .deleteManyChatSessions = {}}};
    InterimHomeWidget home{{.chat = *f.chat,
                            .agents = agents,
                            .history = history,
                            .home = f.home,
                            .settings = f.settings.get(),
                            .userId = [] { return QStringLiteral("u1"); }}};
    home.resize(900, 700);
    home.show();
    QVERIFY(home.floatingSwitch());
    QVERIFY(!home.floatingSwitch()->floatingInput());
    QVERIFY(!home.composer()->isHidden());

    f.settings->toggleFloatingInputMode();
    QTRY_VERIFY(home.floatingSwitch()->floatingInput());
    QVERIFY(home.composer()->isHidden());
    FloatingChatInput* card = home.floatingSwitch()->floatingInput();
    QCOMPARE(card->parentWidget(), home.transcript());

    f.chat->composerPrefill.set(QStringLiteral("Summarise the plan"));
    QCOMPARE(card->composer()->textBox()->toPlainText(), QStringLiteral("Summarise the plan"));
    QCOMPARE(home.composer()->textBox()->toPlainText(), QString());

    f.settings->toggleFloatingInputMode();
    QTRY_VERIFY(!home.floatingSwitch()->floatingInput());
    QVERIFY(!home.composer()->isHidden());
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Home h;
    // The stream carries the answer's line breaks as U+2028 inside its lines.
    const QString br(QChar(0x2028));
    h.f.answerWith({"[STREAM_ID]st-1", "Here is the **short** version:" + br + br,
                    "1. Read the file line by line." + br + "2. Stop at the first empty line.",
                    "[DONE]{\"sessionId\":\"s1\",\"contextUsed\":5300,\"contextWindow\":128000}"});
    h.widget.resize(980, 640);
    h.widget.show();
    send(h.widget, QStringLiteral("How should the importer read the header?"));
    QTRY_VERIFY(!h.f.chat->getStateRepo().displayIndicator);
    h.widget.composer()->textBox()->setPlainText(QStringLiteral("And the footer?"));
    QCoreApplication::processEvents();

    const QString dir = QStringLiteral(HV_TEST_BINARY_DIR "/home-gallery");
    QDir().mkpath(dir);
    const QImage image = h.widget.grab().toImage();
    QVERIFY(image.save(QStringLiteral("%1/conversation-%2.png").arg(dir, dark ? "dark" : "light")));
    QCOMPARE(h.widget.transcriptModel()->rowCount(), 2);
  }
};

QTEST_MAIN(InterimHomeTest)
#include "test_interim_home.moc"
