#include "chat/canvas_cubit.h"
#include "notes/note_change_notifier.h"
#include "projects/home_cubit.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

class HomeStateTest : public QObject {
  Q_OBJECT
 private slots:
  void homeRecordIsAValue() {
    auto first = std::make_shared<const HomeRepository>();
    HomeCubit home(first);
    QSignalSpy spy(&home, &CubitBase::changed);
    home.setActiveProject(std::nullopt, std::nullopt);  // equal: nobody is told
    home.initHome();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(home.state().repository.get(), first.get());

    home.setActiveProject(QStringLiteral("p1"), QStringLiteral("Atlas"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(home.repository().activeProjectId.value_or(""), QStringLiteral("p1"));
    QCOMPARE(home.repository().activeProjectName.value_or(""), QStringLiteral("Atlas"));
    QVERIFY(!first->activeProjectId);  // a published record never changes
    home.setActiveProject(QStringLiteral("p1"), QStringLiteral("Atlas"));
    QCOMPARE(spy.count(), 1);

    // Asking for the chat view, or choosing an agent, always reaches the listeners.
    home.chatWindow();
    home.chatWindow();
    home.selectAgent("anything");
    QCOMPARE(spy.count(), 4);

    home.reset();
    QVERIFY(!home.repository().activeProjectId && !home.repository().activeProjectName);
    QCOMPARE(spy.count(), 5);
  }

  void canvasKeepsTheTwentyNewest() {
    CanvasCubit canvas;
    QSignalSpy spy(&canvas, &CubitBase::changed);
    canvas.clear();
    QCOMPARE(canvas.state().entries.size(), size_t(0));
    for (int i = 0; i < 21; ++i) canvas.push(Json{{"n", i}});
    QCOMPARE(canvas.state().entries.size(), size_t(CanvasCubit::kMaxEntries));
    QCOMPARE((*canvas.state().entries.front().payload)["n"].get<int>(), 20);
    QCOMPARE((*canvas.state().entries.back().payload)["n"].get<int>(), 1);  // 0 dropped
    QCOMPARE(spy.count(), 22);
  }

  void noteNoticesAreAsynchronousAndNotReplayed() {
    auto& notifier = NoteChangeNotifier::instance();
    notifier.notify();  // nobody listens yet: lost
    QCoreApplication::processEvents();
    QSignalSpy spy(&notifier, &NoteChangeNotifier::onChanged);
    notifier.notify();
    notifier.notify();
    QCOMPARE(spy.count(), 0);  // delivered from the event loop
    QTRY_COMPARE(spy.count(), 2);
  }
};

HV_TEST_GUILESS_MAIN(HomeStateTest)
#include "test_home_state.moc"
