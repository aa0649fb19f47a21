// The pane switchboard: the agent-picker toggle with and without a chat surface that
// acts on requests, and the navigation stream.
#include "chat/focus_nav.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

// Acts on requests the way the chat surface does: reset to none, open or close, report.
struct PickerSurface : QObject {
  explicit PickerSurface(FocusNav& nav) {
    connect(&nav.agentPickerRequest, &ObservableBase::changed, this, [&nav] {
      const std::optional<bool> request = nav.agentPickerRequest.value();
      if (!request) return;
      nav.agentPickerRequest.set(std::nullopt);
      nav.agentPickerOpen.set(*request);
    });
  }
};

}  // namespace

class FocusNavTest : public QObject {
  Q_OBJECT
 private slots:
  void startsIdle() {
    FocusNav nav;
    QCOMPARE(nav.agentPickerRequest.value(), std::nullopt);
    QVERIFY(!nav.agentPickerOpen.value());
    QVERIFY(!nav.historyPaneActive.value());
    QCOMPARE(&FocusNav::instance(), &FocusNav::instance());
  }

  void toggleWithASurfaceOpensThenCloses() {
    FocusNav nav;
    PickerSurface surface(nav);
    QStringList targets;
    nav.onNav().listen(this, [&targets](const QString& t) { targets << t; });

    nav.toggleAgentPicker();
    QVERIFY(nav.agentPickerOpen.value());
    QCOMPARE(nav.agentPickerRequest.value(), std::nullopt);
    QCOMPARE(targets, QStringList{"chat"});

    nav.toggleAgentPicker();
    QVERIFY(!nav.agentPickerOpen.value());
    QCOMPARE(nav.agentPickerRequest.value(), std::nullopt);
    // Closing does not navigate.
    QCOMPARE(targets, QStringList{"chat"});
  }

  void toggleWithoutASurfaceNotifiesOnce() {
    FocusNav nav;
    QSignalSpy requests(&nav.agentPickerRequest, &ObservableBase::changed);
    nav.toggleAgentPicker();
    QCOMPARE(nav.agentPickerRequest.value(), std::optional<bool>(true));
    nav.toggleAgentPicker();
    QCOMPARE(nav.agentPickerRequest.value(), std::optional<bool>(true));
    QCOMPARE(requests.size(), 1);
  }

  void goReachesListenersAndIsDroppedWithout() {
    FocusNav nav;
    nav.go(QStringLiteral("history"));  // nobody listens: dropped, not queued
    QStringList targets;
    {
      QObject context;
      nav.onNav().listen(&context, [&targets](const QString& t) { targets << t; });
      nav.go(QStringLiteral("chat"));
      nav.go(QStringLiteral("history"));
    }
    nav.go(QStringLiteral("chat"));  // the listener's context is gone
    QCOMPARE(targets, (QStringList{"chat", "history"}));
  }
};

HV_TEST_GUILESS_MAIN(FocusNavTest)
#include "test_focus_nav.moc"
