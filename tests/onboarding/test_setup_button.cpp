// The setup button and its "Optional setup" sheet over scripted services: when the
// button shows, its badge and tooltip, the rows of the sheet, a setup that succeeds
// (the sheet closes and the button checks again) and one that fails (the sheet stays
// with its snack bar), including the sandbox row after the engine install was declined.
#include "dialog_driver.h"
#include "fake_setup_services.h"
#include "onboarding/engine_setup_gate.h"
#include "onboarding/ui/setup_button.h"
#include "onboarding/ui/setup_sheet.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "test_gate.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// An action the test finishes by hand.
struct HeldAction {
  int calls = 0;
  std::shared_ptr<TestGate> trigger = std::make_shared<TestGate>();
  SetupAction action() {
    return [this](QWidget*) -> QCoro::Task<bool> {
      ++calls;
      const std::shared_ptr<TestGate> gate = trigger;
      const bool ok = co_await qCoro(gate.get(), &TestGate::opened);
      co_return ok;
    };
  }
  void finish(bool ok) { trigger->open(ok); }
};

/// The row of `id` on show (rows replaced by a re-render linger hidden until deleted).
QWidget* rowOf(SetupSheet* sheet, const QString& id) {
  for (QWidget* row : sheet->findChildren<QWidget*>("SetupRow_" + id)) {
    if (row->isVisibleTo(sheet)) return row;
  }
  return nullptr;
}

QPushButton* setUpButtonOf(SetupSheet* sheet, const QString& id) {
  QWidget* row = rowOf(sheet, id);
  return row ? row->findChild<QPushButton*>("SetupRowButton") : nullptr;
}

}  // namespace

class SetupButtonTest : public QObject {
  Q_OBJECT
  QTemporaryDir cache_;
  std::unique_ptr<FakeCoderTools> coder_;
  std::unique_ptr<FakeEngine> engine_;

  std::unique_ptr<SetupButton> button(SetupAction coderAction = {}, SetupAction sandboxAction = {},
                                      QWidget* parent = nullptr) {
    SetupRegistryOptions options{.coderTools = coder_.get(), .engine = engine_.get()};
    if (coderAction) options.coderToolsAction = coderAction;
    if (sandboxAction) options.sandboxAction = sandboxAction;
    auto b = std::make_unique<SetupButton>(SetupButtonOptions{.registry = SetupRegistry(options)}, parent);
    QSignalSpy refreshed(b.get(), &SetupButton::refreshed);
    refreshed.wait(5000);
    return b;
  }

  /// Opens the sheet of `b` and presses "Set up" on the code-intelligence row (pending
  /// when the test has not said otherwise).
  SetupSheet* startCodeIntelligenceSetup(SetupButton& b) {
    b.show();
    b.click();
    SetupSheet* sheet = b.sheet();
    setUpButtonOf(sheet, "coder-tools")->click();
    return sheet;
  }

 private slots:
  void initTestCase() { AppFonts::load(); }
  void init() {
    coder_ = std::make_unique<FakeCoderTools>(cache_.path());
    coder_->state = CoderToolsState::notInstalled;
    engine_ = std::make_unique<FakeEngine>();
    EngineSetupGate::resetForTesting();
  }
  void cleanup() { closeOpenDialogs(); }

  void hiddenWhenNothingIsPending_data() {
    QTest::addColumn<CoderToolsState>("coder");
    QTest::addColumn<EngineState>("engine");
    QTest::newRow("all set up") << CoderToolsState::ready << EngineState::ready;
    QTest::newRow("sandbox down, code intelligence ready") << CoderToolsState::ready << EngineState::sandboxMissing;
    QTest::newRow("only unavailable items") << CoderToolsState::noLanguageServer << EngineState::unsupported;
  }
  void hiddenWhenNothingIsPending() {
    QFETCH(CoderToolsState, coder);
    QFETCH(EngineState, engine);
    coder_->state = coder;
    engine_->checks = {engine};
    QWidget bar;
    auto* row = new QHBoxLayout(&bar);
    auto b = button({}, {}, &bar);
    row->addWidget(b.get());
    bar.show();
    QCOMPARE(b->pending(), 0);
    QVERIFY(!b->isVisible());
  }

  void badgeAndTooltip_data() {
    QTest::addColumn<CoderToolsState>("coder");
    QTest::addColumn<EngineState>("engine");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("one") << CoderToolsState::notInstalled << EngineState::ready << "1"
                         << "1 setup step available";
    QTest::newRow("two") << CoderToolsState::notInstalled << EngineState::rebootRequired << "2"
                         << "2 setup steps available";
  }
  void badgeAndTooltip() {
    QFETCH(CoderToolsState, coder);
    QFETCH(EngineState, engine);
    QFETCH(QString, badge);
    QFETCH(QString, tooltip);
    coder_->state = coder;
    engine_->checks = {engine};
    // In a bar, as in the window's title bar.
    QFrame bar;
    bar.setProperty("hvRole", "appBar");
    auto* row = new QHBoxLayout(&bar);
    row->addStretch(1);
    auto b = button({}, {}, &bar);
    row->addWidget(b.get());
    bar.resize(240, 44);
    bar.show();
    QVERIFY(b->isVisible());
    QCOMPARE(b->findChild<QLabel*>("SetupBadge")->text(), badge);
    QCOMPARE(b->toolTip(), tooltip);
    QVERIFY(labelTexts(b.get()).contains("Set up"));
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QCoreApplication::processEvents();
      const QString name = QString("/setup_button_%1-%2.png").arg(badge, dark ? "dark" : "light");
      QVERIFY(bar.grab().save(screenshotDir() + name));
    }
  }

  void sheetRowsFollowTheItems() {
    coder_->state = CoderToolsState::noLanguageServer;
    coder_->probes = {"gopls", "pylsp"};
    engine_->checks = {EngineState::engineMissing};
    auto b = button();
    b->show();
    b->click();
    SetupSheet* sheet = b->sheet();
    QVERIFY(sheet && sheet->isVisible());
    QVERIFY(labelTexts(sheet).contains("Optional setup"));
    QVERIFY(labelTexts(sheet).contains("Halvenor works without these. Add them when you want what they do."));
    // The unavailable row names what it looked for and offers no button.
    auto* status = rowOf(sheet, "coder-tools")->findChild<QLabel*>("SetupRowStatus");
    QVERIFY(status->text().contains("Looked for: gopls, pylsp."));
    QCOMPARE(setUpButtonOf(sheet, "coder-tools"), nullptr);
    QVERIFY(setUpButtonOf(sheet, "sandbox"));

    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QCoreApplication::processEvents();
      // At its own size: the test screen is smaller than a desktop's.
      sheet->resize(sheet->sizeHint());
      QCoreApplication::processEvents();
      QVERIFY(sheet->grab().save(screenshotDir() + "/setup_sheet-" + (dark ? "dark" : "light") + ".png"));
    }
  }

  // Tab in the open sheet goes from control to control in reading order (the rows'
  // buttons, then Close) and wraps; rows that fit are no stop of their own.
  void tabFollowsTheRowsThenClose() {
    engine_->checks = {EngineState::engineMissing};
    auto b = button();
    b->show();
    b->click();
    SetupSheet* sheet = b->sheet();
    QVERIFY(sheet && sheet->isVisible());
    QStringList stops;
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Tab);
      QWidget* focused = sheet->focusWidget();
      QVERIFY(focused && sheet->isAncestorOf(focused));
      auto* button = qobject_cast<QPushButton*>(focused);
      stops << (button ? button->text() : QString::fromLatin1(focused->metaObject()->className()));
    }
    const qsizetype close = stops.indexOf(QStringLiteral("Close"));
    QVERIFY2(close >= 0 && close + 3 < stops.size(), qPrintable(stops.join(" | ")));
    QCOMPARE(stops.mid(close, 4), QStringList({"Close", "Set up", "Set up", "Close"}));
  }

  void successClosesTheSheetAndChecksAgain() {
    HeldAction install;
    auto b = button(install.action());
    QPointer<SetupSheet> sheet = startCodeIntelligenceSetup(*b);
    QCOMPARE(install.calls, 1);
    QCOMPARE(sheet->runningId(), std::optional<QString>("coder-tools"));
    QVERIFY(QTest::qWaitFor([&] {
      QWidget* row = rowOf(sheet, "coder-tools");
      return row && row->findChild<ProgressRing*>("SetupRowSpinner") != nullptr;
    }));
    QCOMPARE(setUpButtonOf(sheet, "coder-tools"), nullptr);

    coder_->state = CoderToolsState::ready;
    QSignalSpy refreshed(b.get(), &SetupButton::refreshed);
    install.finish(true);
    QVERIFY(refreshed.wait(5000));
    QVERIFY(!sheet || !sheet->isVisible());
    QCOMPARE(b->pending(), 0);
    QVERIFY(!b->isVisible());
  }

  void failureKeepsTheSheetWithASnack() {
    HeldAction install;
    auto b = button(install.action());
    SetupSheet* sheet = startCodeIntelligenceSetup(*b);
    QSignalSpy ended(sheet, &SetupSheet::itemRunEnded);
    install.finish(false);
    QVERIFY(ended.wait(5000));
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->runningId(), std::nullopt);
    QCOMPARE(SnackBarHost::of(sheet)->currentText(), QString("Code intelligence was not set up."));
    QVERIFY(setUpButtonOf(sheet, "coder-tools"));  // it can be tried again
  }

  void declinedEngineInstallFailsAtOnceFromTheSheet() {
    coder_->state = CoderToolsState::ready;
    engine_->checks = {EngineState::engineMissing};
    // The button sits under the engine gate, as in the window's title bar.
    auto* home = new QWidget;
    auto* row = new QHBoxLayout(home);
    EngineSetupGate gate(home, {engine_.get()});
    QSignalSpy ended(&gate, &EngineSetupGate::startupCheckEnded);
    auto b = button({}, {}, home);
    row->addWidget(b.get());
    gate.show();
    QVERIFY(!ended.isEmpty() || ended.wait(5000));

    b->click();
    SetupSheet* sheet = b->sheet();
    QSignalSpy runs(sheet, &SetupSheet::itemRunEnded);
    setUpButtonOf(sheet, "sandbox")->click();
    QVERIFY(press(waitForChoice("Run your work on this computer"), "Not now"));
    QVERIFY(runs.wait(5000));
    QCOMPARE(SnackBarHost::of(sheet)->currentText(), QString("Run things on this computer was not set up."));

    // Declined once: the next try answers at once, with no dialog.
    SnackBarHost::of(sheet)->hideMessage();
    setUpButtonOf(sheet, "sandbox")->click();
    QVERIFY(runs.size() == 2 || runs.wait(5000));
    QCOMPARE(runs.last().at(1).toBool(), false);
    QCOMPARE(openChoiceTitles(), QStringList());
    QCOMPARE(SnackBarHost::of(sheet)->currentText(), QString("Run things on this computer was not set up."));
    QCOMPARE(engine_->installCalls, 0);
    b.release();  // owned by the gate's child from here on
  }

  void secondRunMovesTheSpinner() {
    coder_->state = CoderToolsState::notInstalled;
    engine_->checks = {EngineState::engineMissing};
    HeldAction coderInstall;
    HeldAction sandboxInstall;
    auto b = button(coderInstall.action(), sandboxInstall.action());
    b->show();
    b->click();
    SetupSheet* sheet = b->sheet();
    setUpButtonOf(sheet, "coder-tools")->click();
    QVERIFY(QTest::qWaitFor([&] { return setUpButtonOf(sheet, "sandbox") != nullptr; }));
    setUpButtonOf(sheet, "sandbox")->click();
    QCOMPARE(sheet->runningId(), std::optional<QString>("sandbox"));
    QCOMPARE(coderInstall.calls, 1);
    QCOMPARE(sandboxInstall.calls, 1);
    QSignalSpy ended(sheet, &SetupSheet::itemRunEnded);
    coderInstall.finish(false);
    QVERIFY(ended.wait(5000));
    sandboxInstall.finish(false);
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.size(), 2);
  }
};

HV_TEST_MAIN(SetupButtonTest)
#include "test_setup_button.moc"
