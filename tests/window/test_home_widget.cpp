// The signed-in home's chat: the composer over the chat's messages, the answer growing
// in place as it streams, the past-sessions surface and the sign-out intent; and renders
// of a conversation in the whole window in light and dark (build/home-gallery/) for
// people to look at.
#include "agents/agents_cubit.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/floating_chat_input.h"
#include "chat/ui/floating_input_switch.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_widget.h"
#include "chat_window/chat_widget.h"
#include "chat_window/transcript_model.h"
#include "desktop_home_rig.h"
#include "dialog_driver.h"
#include "gallery.h"
#include "settings/ui/settings_page.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "window/ui/chat_agents_panel.h"
#include "window/ui/chat_history_surface.h"
#include "window/ui/title_bar.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

struct HomeWidgetHome {
  DesktopHomeRig rig;
  ChatFixture& f = rig.f;
  HomeWidget& widget;
  HomeWidgetHome() : widget(make(rig)) {}
  static HomeWidget& make(DesktopHomeRig& rig) {
    rig.widget = std::make_unique<HomeWidget>(rig.containers(), rig.services());
    return *rig.widget;
  }
};

ChatWidget* chatOf(HomeWidget& home) { return home.layout()->chatPanel()->chatSurface()->chatWidget(); }
ChatInputField* composerOf(HomeWidget& home) { return chatOf(home)->composer(); }
TranscriptModel* modelOf(HomeWidget& home) { return chatOf(home)->transcriptModel(); }

void homeWidgetSend(HomeWidget& home, const QString& text) {
  composerOf(home)->textBox()->setPlainText(text);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(composerOf(home)->textBox(), &enter);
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
QString afterFrame(HomeWidgetHome& h, int row) {
  h.f.clock.advance(ChatCubit::kStreamFrameMs);
  return modelOf(h.widget)->index(row).data().toString();
}

}  // namespace

class HomeWidgetTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void theAnswerGrowsInPlaceAsItStreams() {
    HomeWidgetHome h;
    QAbstractItemModelTester tester(modelOf(h.widget), QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::shared_ptr<StreamWriter> writer;
    h.f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> w) { writer = w; }, "text/event-stream");
    });
    QSignalSpy inserted(modelOf(h.widget), &QAbstractItemModel::rowsInserted);
    homeWidgetSend(h.widget, QStringLiteral("What is a monad?"));
    QTRY_VERIFY(writer);
    const TranscriptModel& model = *modelOf(h.widget);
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
    HomeWidgetHome h;
    QAbstractItemModelTester tester(modelOf(h.widget), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(modelOf(h.widget));
    QList<std::shared_ptr<StreamWriter>> writers;
    h.f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> w) { writers << w; }, "text/event-stream");
    });
    homeWidgetSend(h.widget, QStringLiteral("first"));
    QTRY_COMPARE(writers.size(), 1);
    QCOMPARE(log.take(), QStringList({"+0-1"}));  // question and empty answer, one insert

    // Many chunks in one frame: one change of the answer's row only.
    writers[0]->write("[STREAM_ID]st-1\na\nb\nc\n");
    QTRY_COMPARE(afterFrame(h, 1), QStringLiteral("abc"));
    QCOMPARE(log.take(), QStringList({"~1-1"}));

    homeWidgetSend(h.widget, QStringLiteral("second"));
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
    QCOMPARE(modelOf(h.widget)->rowCount(), 0);
    // The left-behind sends no longer write here.
    writers[0]->write("late\n");
    QTest::qWait(20);
    h.f.clock.advance(ChatCubit::kStreamFrameMs);
    QCOMPARE(log.take(), QStringList());
    QVERIFY(!h.f.chat->getStateRepo().displayIndicator);
  }

  void aSilentReloadReplacesOnlyWhatDiffers() {
    HomeWidgetHome h;
    QAbstractItemModelTester tester(modelOf(h.widget), QAbstractItemModelTester::FailureReportingMode::QtTest);
    h.f.server.canned(
        "GET", "/api/v1/chat/session/{id}/messages",
        FakeResponse::json(
            200, Json{{"content", Json::array({Json{{"id", "q"}, {"content", "first"}, {"timestamp", 1}},
                                               Json{{"id", "a"}, {"content", "Answer"}, {"timestamp", 2}}})}}));
    h.f.answerWith({"Answer", "[DONE]{\"sessionId\":\"s1\"}"});
    ModelLog log(modelOf(h.widget));
    homeWidgetSend(h.widget, QStringLiteral("first"));
    QTRY_COMPARE(h.f.chat->getStateRepo().messages->keys(), QStringList({"q", "a"}));
    // Inserted, answered in place, then the service's own two rows replace the local ones.
    QCOMPARE(log.lines.first(), QStringLiteral("+0-1"));
    QCOMPARE(log.lines.last(), QStringLiteral("+0-1"));
    QVERIFY(log.lines.contains(QStringLiteral("-0-1")));
    QVERIFY(!log.lines.contains(QStringLiteral("reset")));
    QCOMPARE(modelOf(h.widget)->index(1).data().toString(), QStringLiteral("Answer"));
  }

  void historyOpensFromTheRailAndSignOutIsAnIntent() {
    HomeWidgetHome h;
    h.widget.show();
    ChatAgentsPanel* panel = h.widget.layout()->chatPanel();
    QTRY_COMPARE(h.rig.pagesAsked, 1);  // the window starts the history once
    QVERIFY(!panel->historySurface());
    panel->railIcon(1)->click();
    QVERIFY(panel->historySurface());
    QTRY_COMPARE(h.rig.pagesAsked, 2);  // brought forward: its first page again
    panel->railIcon(0)->click();
    QCOMPARE(panel->mode(), 0);

    // Sign out sits on the settings page.
    QSignalSpy signOut(&h.widget, &HomeWidget::signOutRequested);
    h.widget.layout()->titleBar()->settingsButton()->click();
    QVERIFY(h.widget.layout()->settingsPage());
    h.widget.layout()->settingsPage()->signOutButton()->click();
    // It asks first: Cancel leaves the user signed in, Sign out signs out.
    ChoiceDialog* confirm = waitForChoice(QStringLiteral("Sign out?"));
    QVERIFY(confirm);
    QVERIFY(press(confirm, QStringLiteral("Cancel")));
    QTRY_VERIFY(openDialogs<ChoiceDialog>().isEmpty());
    QCOMPARE(signOut.count(), 0);
    h.widget.layout()->settingsPage()->signOutButton()->click();
    confirm = waitForChoice(QStringLiteral("Sign out?"));
    QVERIFY(confirm);
    QVERIFY(press(confirm, QStringLiteral("Sign out")));
    QTRY_COMPARE(signOut.count(), 1);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    HomeWidgetHome h;
    // The stream carries the answer's line breaks as U+2028 inside its lines.
    const QString br(QChar(0x2028));
    h.f.answerWith({"[STREAM_ID]st-1", "Here is the **short** version:" + br + br,
                    "1. Read the file line by line." + br + "2. Stop at the first empty line.",
                    "[DONE]{\"sessionId\":\"s1\",\"contextUsed\":5300,\"contextWindow\":128000}"});
    h.widget.resize(1180, 680);
    h.widget.show();
    homeWidgetSend(h.widget, QStringLiteral("How should the importer read the header?"));
    QTRY_VERIFY(!h.f.chat->getStateRepo().displayIndicator);
    composerOf(h.widget)->textBox()->setPlainText(QStringLiteral("And the footer?"));
    QCoreApplication::processEvents();

    const QString dir = hv::test::buildDir() + QStringLiteral("/home-gallery");
    QDir().mkpath(dir);
    const QImage image = h.widget.grab().toImage();
    QVERIFY(image.save(QStringLiteral("%1/conversation-%2.png").arg(dir, dark ? "dark" : "light")));
    QCOMPARE(modelOf(h.widget)->rowCount(), 2);
  }
};

HV_TEST_MAIN(HomeWidgetTest)
#include "test_home_widget.moc"
