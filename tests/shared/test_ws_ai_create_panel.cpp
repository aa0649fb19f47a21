// The AI create panel: trimming and the empty description; the messages of failures with
// and without their type labels; closing while busy (onClose at once, the late outcome
// ignored); and a new submit clearing the old error.
#include "api/api_exception.h"
#include "gallery.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "test_gate.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// The caller's side: what onSubmit received, how often onClose ran, and a creation that
/// the test finishes by hand.
struct Caller {
  QStringList submitted;
  int closes = 0;
  std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
  std::function<void()> failWith;  ///< throws the failure to report; empty means success

  WsAiCreatePanelConfig config() {
    return {.hint = QStringLiteral("A todo app with tags and due dates"),
            .submitLabel = QStringLiteral("Create Project"),
            .subtitle = QStringLiteral("Describe your project — AI will set up name, tech stack, and goals."),
            .onSubmit = [this](QString text) -> QCoro::Task<void> {
              submitted << text;
              std::shared_ptr<TestGate> g = gate;
              co_await qCoro(g.get(), &TestGate::opened);
              if (failWith) failWith();
            },
            .onClose = [this] { ++closes; }};
  }
  void finish() { gate->open(); }
};

}  // namespace

class WsAiCreatePanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }

  void handsOverTheTrimmedDescription_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("handed");  // empty: refused
    QTest::newRow("spaces and line breaks only") << QStringLiteral("  \n \n\t ") << QString();
    QTest::newRow("nothing") << QString() << QString();
    QTest::newRow("leading spaces, trailing break")
        << QStringLiteral("   A CRM for bakeries\n") << QStringLiteral("A CRM for bakeries");
    QTest::newRow("inner breaks kept") << QStringLiteral("\nline one\n\nline two  ")
                                       << QStringLiteral("line one\n\nline two");
  }
  void handsOverTheTrimmedDescription() {
    QFETCH(QString, typed);
    QFETCH(QString, handed);
    Caller caller;
    WsAiCreatePanel panel(caller.config());
    panel.field()->setPlainText(typed);
    panel.submitButton()->click();
    if (handed.isEmpty()) {
      QVERIFY(caller.submitted.isEmpty());
      QCOMPARE(panel.error(), std::optional(QStringLiteral("Please describe what you want to create.")));
      QVERIFY(!panel.isBusy());
      return;
    }
    QCOMPARE(caller.submitted, QStringList{handed});
    QVERIFY(panel.isBusy());
    QVERIFY(!panel.submitButton()->isEnabled() && !panel.cancelButton()->isEnabled());
    caller.finish();
    QTRY_COMPARE(caller.closes, 1);
    QVERIFY(panel.isBusy());  // the caller removes it now
  }

  void showsTheFailureWithoutItsTypeLabel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain error") << 0 << QStringLiteral("Name already taken");
    QTest::newRow("service error with status") << 1 << QStringLiteral("Quota exceeded (Status: 429)");
    QTest::newRow("neither label") << 2 << QStringLiteral("Something broke: Exception: inside");
  }
  void showsTheFailureWithoutItsTypeLabel() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    Caller caller;
    caller.failWith = [kind] {
      if (kind == 0) throw std::runtime_error("Exception: Name already taken");
      if (kind == 1) throw ApiException(QStringLiteral("Quota exceeded"), 429);
      throw std::runtime_error("Something broke: Exception: inside");
    };
    WsAiCreatePanel panel(caller.config());
    panel.field()->setPlainText(QStringLiteral("A shop"));
    panel.submitButton()->click();
    caller.finish();
    QTRY_VERIFY(!panel.isBusy());
    QCOMPARE(panel.error(), std::optional(shown));
    QCOMPARE(caller.closes, 0);
    QCOMPARE(panel.field()->toPlainText(), QStringLiteral("A shop"));  // kept for another try
    QVERIFY(panel.submitButton()->isEnabled() && panel.cancelButton()->isEnabled());
  }

  void closingWhileBusyClosesAtOnceAndIgnoresTheOutcome_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("late success") << false;
    QTest::newRow("late failure") << true;
  }
  void closingWhileBusyClosesAtOnceAndIgnoresTheOutcome() {
    QFETCH(bool, fails);
    Caller caller;
    if (fails) caller.failWith = [] { throw std::runtime_error("Exception: too late"); };
    auto panel = std::make_unique<WsAiCreatePanel>(caller.config());
    QPointer<WsAiCreatePanel> watch = panel.get();
    panel->field()->setPlainText(QStringLiteral("A game"));
    panel->submitButton()->click();
    QVERIFY(panel->isBusy());
    QVERIFY(panel->closeButton()->isEnabled());
    panel->closeButton()->click();
    QCOMPARE(caller.closes, 1);
    caller.finish();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(caller.closes, 1);
    QVERIFY(!panel->error());
    // Removed before the outcome: nothing reaches the gone panel.
    caller.gate = std::make_shared<TestGate>();
    panel->closeButton()->click();
    QCOMPARE(caller.closes, 2);
  }

  void anOutcomeAfterThePanelIsGoneIsDropped() {
    Caller caller;
    caller.failWith = [] { throw std::runtime_error("Exception: gone"); };
    auto panel = std::make_unique<WsAiCreatePanel>(caller.config());
    panel->field()->setPlainText(QStringLiteral("A game"));
    panel->submitButton()->click();
    panel.reset();
    caller.finish();
    QCoreApplication::processEvents();
    QCOMPARE(caller.closes, 0);
  }

  void aNewSubmitClearsTheOldError() {
    Caller caller;
    caller.failWith = [] { throw std::runtime_error("Exception: first try failed"); };
    WsAiCreatePanel panel(caller.config());
    panel.field()->setPlainText(QStringLiteral("A blog"));
    panel.submitButton()->click();
    caller.finish();
    QTRY_VERIFY(panel.error().has_value());
    caller.failWith = {};
    panel.submitButton()->click();
    QVERIFY(panel.isBusy());
    QVERIFY(!panel.error());
    caller.finish();
    QTRY_COMPARE(caller.closes, 1);
  }

  void ctrlEnterSubmitsAndEnterBreaksTheLine() {
    Caller caller;
    WsAiCreatePanel panel(caller.config());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(panel.field()->hasFocus());
    QTest::keyClicks(panel.field(), QStringLiteral("one"));
    QTest::keyClick(panel.field(), Qt::Key_Return);
    QTest::keyClicks(panel.field(), QStringLiteral("two"));
    QVERIFY(caller.submitted.isEmpty());
    QTest::keyClick(panel.field(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(caller.submitted, QStringList{QStringLiteral("one\ntwo")});
    caller.finish();  // the creation ends before the panel does
    QTRY_COMPARE(caller.closes, 1);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    Caller caller;
    caller.failWith = [] { throw ApiException(QStringLiteral("Project limit reached"), 403); };
    WsAiCreatePanel panel(caller.config());
    panel.resize(520, 420);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(saveRender(&panel, QStringLiteral("shared-gallery"), QStringLiteral("create-panel") + suffix));
    panel.field()->setPlainText(QStringLiteral("A recipe planner that builds a weekly shopping list."));
    panel.submitButton()->click();
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, QStringLiteral("shared-gallery"), QStringLiteral("create-panel-busy") + suffix));
    caller.finish();
    QTRY_VERIFY(panel.error().has_value());
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, QStringLiteral("shared-gallery"), QStringLiteral("create-panel-error") + suffix));
  }
};

HV_TEST_MAIN(WsAiCreatePanelTest)
#include "test_ws_ai_create_panel.moc"
