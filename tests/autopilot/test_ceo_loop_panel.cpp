// The CEO-loop panel against a fake service: the view and refresh timer each status gets,
// the timer keeping its phase, stopping and going quiet with the panel; a refused start's
// "Project Not Ready" dialog; actions that ignore clicks while their request runs and
// report failures; the reject sheet; the running log following its end only while the
// reader is there; the blocked view's install card; keyboard use and screenshots.
#include "api/api_exception.h"
#include "autopilot/ui/autopilot_panel.h"
#include "autopilot/ui/ceo_loop_actions.h"
#include "autopilot/ui/ceo_loop_pieces.h"
#include "autopilot/ui/ceo_loop_views.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "async_test.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

constexpr qint64 kPanelStartMs = 1'700'000'000'000;

CardDialog* ceoPanelNotReadyDialog() {
  for (CardDialog* d : openDialogs<CardDialog>())
    if (d->objectName() == QLatin1String("ProjectNotReadyDialog")) return d;
  return nullptr;
}

_RejectSheet* ceoPanelSheet() {
  const auto sheets = openDialogs<_RejectSheet>();
  return sheets.isEmpty() ? nullptr : sheets.first();
}

Json ceoPanelLog(int i, const char* type = "CEO_REVIEW") {
  return Json{{"logId", "l" + std::to_string(i)},
              {"type", type},
              {"content", "Entry " + std::to_string(i) + " of the CEO loop, long enough to wrap across the list."},
              {"createdAt", kPanelStartMs + i * 1000}};
}

}  // namespace

class CeoLoopPanelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  MemoryPreferences prefs_;
  std::unique_ptr<ProjectRecentStore> recent_;
  std::unique_ptr<ProjectCubit> projects_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<ManualClock> clock_;
  Json status_;
  QList<Json> logs_;
  /// Answers of the action routes by their last path part; 200 {} when absent.
  std::map<QString, std::function<FakeResponse()>> replies_;
  std::shared_ptr<DeferredReply> pending_;

  FakeResponse deferred() {
    return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> r) { pending_ = std::move(r); });
  }

  int requests(const QString& path) const { return static_cast<int>(server_->requestsTo(path).size()); }

  AutopilotPanel* openPanel(const Json& status, bool hostPolls = false) {
    status_ = status;
    await(projects_->selectProject(QStringLiteral("p1")));
    return makePanel(hostPolls);
  }

  AutopilotPanel* makePanel(bool hostPolls = false) {
    window_ = std::make_unique<QWidget>();
    window_->resize(760, 720);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    Project project;
    project.projectId = QStringLiteral("p1");
    auto* panel = new AutopilotPanel(project, {}, AppTheme::current().isDark, projects_.get(), window_.get(),
                                     AutopilotPanelOptions{.clock = clock_.get(), .hostPollsActiveLoop = hostPolls});
    column->addWidget(panel);
    new SnackBarHost(window_.get());
    window_->show();
    return panel;
  }

  /// Serves a new status and refreshes the detail as a tick would.
  void serve(const Json& status) {
    status_ = status;
    await(projects_->refreshDetailSilent(QStringLiteral("p1")));
  }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    recent_ = std::make_unique<ProjectRecentStore>(&prefs_);
    projects_ = std::make_unique<ProjectCubit>(recent_.get());
    clock_ = std::make_unique<ManualClock>(kPanelStartMs);
    logs_.clear();
    replies_.clear();
    pending_.reset();
    server_->route("GET", "/api/v1/project/{id}", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"projectId", r.params.value("id").toStdString()}, {"name", "Demo"}});
    });
    server_->route("GET", "/api/v1/project/{id}/plans",
                   [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server_->route("GET", "/api/v1/project/{id}/logs",
                   [this](const FakeRequest&) { return FakeResponse::json(200, Json(logs_)); });
    server_->route("GET", "/api/v1/projects/{id}/ceo/status", [this](const FakeRequest&) {
      if (replies_.count("status")) return replies_["status"]();
      return FakeResponse::json(200, status_);
    });
    for (const char* path : {"start", "retry", "approve", "reject", "architecture/approve", "setup-env/approve"}) {
      const QString key = QString::fromLatin1(path);
      server_->route("POST", "/api/v1/projects/{id}/ceo/" + key, [this, key](const FakeRequest&) {
        if (replies_.count(key)) return replies_[key]();
        return FakeResponse::json(200, Json::object());
      });
    }
  }

  void cleanup() {
    closeOpenDialogs();
    window_.reset();
    projects_.reset();
    server_.reset();
    AppTheme::apply(AppTheme::build(false));
  }

  // ---- Status → view and timer ------------------------------------------------------------

  void viewAndTimerFollowStatus_data() {
    QTest::addColumn<QByteArray>("status");  // the ceo/status body; "" answers 404
    QTest::addColumn<QString>("viewClass");
    QTest::addColumn<bool>("banner");
    QTest::addColumn<std::optional<qint64>>("interval");
    const std::optional<qint64> none;
    QTest::newRow("never started") << QByteArray() << "hv::_IdleView" << false << std::optional<qint64>(30000);
    QTest::newRow("idle") << QByteArray(R"({"status":"idle"})") << "hv::_IdleView" << false
                          << std::optional<qint64>(30000);
    QTest::newRow("unknown") << QByteArray(R"({"status":"dreaming"})") << "hv::_IdleView" << false
                             << std::optional<qint64>(30000);
    QTest::newRow("status missing") << QByteArray(R"({"iterationNumber":2})") << "hv::_IdleView" << false
                                    << std::optional<qint64>(30000);
    QTest::newRow("running") << QByteArray(R"({"status":"running","iterationNumber":2})") << "hv::_RunningView" << false
                             << std::optional<qint64>(10000);
    QTest::newRow("executing") << QByteArray(R"({"status":"executing","iterationNumber":2})") << "hv::_RunningView"
                               << false << std::optional<qint64>(10000);
    QTest::newRow("awaiting") << QByteArray(R"({"status":"awaiting_approval","iterationNumber":3})")
                              << "hv::_AwaitingApprovalView" << true << std::optional<qint64>(10000);
    QTest::newRow("blocked") << QByteArray(R"({"status":"blocked"})") << "hv::_BlockedView" << false
                             << std::optional<qint64>(10000);
    QTest::newRow("completed") << QByteArray(R"({"status":"completed"})") << "hv::_CompletedView" << false << none;
    QTest::newRow("failed") << QByteArray(R"({"status":"failed"})") << "hv::_FailedView" << false << none;
  }
  void viewAndTimerFollowStatus() {
    QFETCH(QByteArray, status);
    QFETCH(QString, viewClass);
    QFETCH(bool, banner);
    QFETCH(std::optional<qint64>, interval);
    if (status.isEmpty()) {
      replies_["status"] = [] { return FakeResponse::json(404, Json{{"message", "no loop"}}); };
    }
    AutopilotPanel* panel = openPanel(status.isEmpty() ? Json::object() : json::parse(status));
    QVERIFY(panel->view());
    QCOMPARE(QString::fromLatin1(panel->view()->metaObject()->className()), viewClass);
    QCOMPARE(panel->banner() != nullptr, banner);
    QCOMPARE(panel->refreshIntervalMs(), interval);
    // A tick refreshes the detail; no timer, no refresh.
    const int before = requests("/api/v1/projects/p1/ceo/status");
    clock_->advance(30000);
    const int ticks = interval ? static_cast<int>(30000 / *interval) : 0;
    QTRY_COMPARE(requests("/api/v1/projects/p1/ceo/status"), before + ticks);
    // A refresh of our own lands after any the ticks started: none more came.
    await(projects_->refreshDetailSilent(QStringLiteral("p1")));
    QCOMPARE(requests("/api/v1/projects/p1/ceo/status"), before + ticks + 1);
  }

  void workspacePollCoversTheActiveLoop_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<std::optional<qint64>>("interval");
    QTest::newRow("running: the workspace polls") << QByteArray(R"({"status":"running"})") << std::optional<qint64>();
    QTest::newRow("awaiting: the workspace polls")
        << QByteArray(R"({"status":"awaiting_approval"})") << std::optional<qint64>();
    QTest::newRow("blocked: the panel polls") << QByteArray(R"({"status":"blocked"})") << std::optional<qint64>(10000);
    QTest::newRow("idle: the panel polls") << QByteArray(R"({"status":"idle"})") << std::optional<qint64>(30000);
  }
  void workspacePollCoversTheActiveLoop() {
    QFETCH(QByteArray, status);
    QFETCH(std::optional<qint64>, interval);
    AutopilotPanel* panel = openPanel(json::parse(status), true);
    QCOMPARE(panel->refreshIntervalMs(), interval);
  }

  void timerKeepsItsPhaseAndStops() {
    AutopilotPanel* panel = openPanel(Json{{"status", "running"}, {"iterationNumber", 1}});
    QCOMPARE(panel->refreshIntervalMs(), std::optional<qint64>(10000));
    const auto due = clock_->nextDue();
    QCOMPARE(due, std::optional<qint64>(kPanelStartMs + 10000));
    // Four seconds on, a refresh brings new entries with the same status: the timer is
    // not restarted, its next tick stays where it was.
    clock_->advance(4000);
    logs_ << ceoPanelLog(1);
    serve(Json{{"status", "running"}, {"iterationNumber", 2}});
    QTRY_COMPARE(qobject_cast<_RunningView*>(panel->view())->headline(), QStringLiteral("Iteration 2 in progress"));
    QCOMPARE(clock_->nextDue(), due);
    // Another interval: the timer moves to 30 s, starting from now.
    serve(Json{{"status", "idle"}});
    QCOMPARE(panel->refreshIntervalMs(), std::optional<qint64>(30000));
    QCOMPARE(clock_->nextDue(), std::optional<qint64>(kPanelStartMs + 4000 + 30000));
    // Completed: no timer, no more refreshes.
    serve(Json{{"status", "completed"}});
    QCOMPARE(panel->refreshIntervalMs(), std::optional<qint64>());
    QCOMPARE(clock_->pendingTimers(), 0);
    const int before = requests("/api/v1/projects/p1/ceo/status");
    clock_->advance(120000);
    await(projects_->refreshDetailSilent(QStringLiteral("p1")));
    QCOMPARE(requests("/api/v1/projects/p1/ceo/status"), before + 1);
  }

  void quietOnceThePanelIsGone() {
    AutopilotPanel* panel = openPanel(Json{{"status", "running"}});
    QCOMPARE(clock_->pendingTimers(), 1);
    clock_->advance(10000);
    QTRY_COMPARE(requests("/api/v1/projects/p1/ceo/status"), 2);  // the opening and one tick
    const int afterOneTick = 2;
    delete panel;
    QCOMPARE(clock_->pendingTimers(), 0);
    clock_->advance(60000);
    // A refresh of our own lands after any a tick would have started: none was.
    await(projects_->refreshDetailSilent(QStringLiteral("p1")));
    QCOMPARE(requests("/api/v1/projects/p1/ceo/status"), afterOneTick + 1);
  }

  void spinnerWhileNoDetail() {
    // The container has no project open: a spinner, the idle interval, ticks that refresh nothing.
    AutopilotPanel* panel = makePanel();
    QVERIFY(!panel->shownView());
    QVERIFY(!panel->view());
    QCOMPARE(panel->refreshIntervalMs(), std::optional<qint64>(30000));
    clock_->advance(30000);
    // Once the project opens, the panel shows its loop.
    status_ = Json{{"status", "failed"}, {"failureReason", "Tests failed"}};
    await(projects_->selectProject(QStringLiteral("p1")));
    QCOMPARE(requests("/api/v1/projects/p1/ceo/status"), 1);  // the opening only
    QCOMPARE(panel->shownView(), std::optional<CeoLoopView>(CeoLoopView::failed));
    QCOMPARE(qobject_cast<_FailedView*>(panel->view())->shownReason(), QStringLiteral("Tests failed"));
    QCOMPARE(panel->refreshIntervalMs(), std::optional<qint64>());
  }

  // ---- Start ------------------------------------------------------------------------------

  void refusedStartOpensNotReady_data() {
    QTest::addColumn<int>("status");  // 0: the connection drops
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("bullets");
    QTest::newRow("issues listed") << 400 << QByteArray(R"({"issues":["Define the vision",3]})") << true
                                   << QStringList{"• Define the vision", "• 3"};
    QTest::newRow("empty body") << 422 << QByteArray() << true << QStringList{};
    QTest::newRow("plain text") << 500 << QByteArray("Bad Gateway") << true << QStringList{};
    QTest::newRow("object without issues") << 409 << QByteArray(R"({"message":"Busy"})") << true << QStringList{};
    QTest::newRow("no answer: a snack bar") << 0 << QByteArray() << false << QStringList{};
  }
  void refusedStartOpensNotReady() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, dialog);
    QFETCH(QStringList, bullets);
    replies_["start"] = [status, body] {
      if (status == 0) return FakeResponse::drop();
      return FakeResponse::text(status, body, "application/json");
    };
    AutopilotPanel* panel = openPanel(Json{{"status", "idle"}});
    QSignalSpy notReady(panel, &AutopilotPanel::notReadyShown);
    QSignalSpy messages(panel, &AutopilotPanel::messageShown);
    auto* idle = qobject_cast<_IdleView*>(panel->view());
    QVERIFY(idle);
    idle->startButton()->click();
    QTRY_VERIFY(notReady.count() + messages.count() > 0);
    QTRY_VERIFY(!panel->actions()->isBusy(CeoAction::start));
    CardDialog* shown = ceoPanelNotReadyDialog();
    QCOMPARE(shown != nullptr, dialog);
    if (dialog) {
      const QStringList texts = labelTexts(shown);
      QVERIFY(texts.contains("Project Not Ready"));
      QVERIFY(texts.contains("Before starting the Autopilot, the following must be completed:"));
      QVERIFY(texts.contains("Use the Vision tab or ask the Project Planner agent to complete these steps."));
      QStringList shownBullets;
      for (const QString& t : texts)
        if (t.startsWith("• ")) shownBullets << t;
      QCOMPARE(shownBullets, bullets);
      QVERIFY(press(shown, "Got it"));
      QTRY_VERIFY(!ceoPanelNotReadyDialog());
      QCOMPARE(messages.count(), 0);
    } else {
      QCOMPARE(messages.count(), 1);
      QVERIFY(messages.first().first().toString().startsWith("Failed to start Autopilot: "));
    }
    QVERIFY(idle->startButton()->isEnabled());
  }

  // ---- Actions ignore clicks while they run and report failures ------------------------

  void actionsRunOnceAndReportFailure_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("lead");
    const QByteArray awaiting = R"({"status":"awaiting_approval","iterationNumber":4})";
    QTest::newRow("banner approve") << awaiting << "banner approve"
                                    << "approve"
                                    << "Failed to approve iteration: ApiException: ";
    QTest::newRow("view approve") << awaiting << "view approve"
                                  << "approve"
                                  << "Failed to approve iteration: ApiException: ";
    QTest::newRow("view reject") << awaiting << "view reject"
                                 << "reject"
                                 << "Failed to reject iteration: ApiException: ";
    QTest::newRow("banner reject") << awaiting << "banner reject"
                                   << "reject"
                                   << "Failed to reject iteration: ApiException: ";
    QTest::newRow("force retry") << QByteArray(R"({"status":"running"})") << "force retry"
                                 << "retry"
                                 << "Failed to retry Autopilot: ApiException: ";
    QTest::newRow("failed retry") << QByteArray(R"({"status":"failed"})") << "failed retry"
                                  << "retry"
                                  << "Failed to retry Autopilot: ApiException: ";
    QTest::newRow("blocked retry") << QByteArray(R"({"status":"blocked","blockKind":"env_setup"})") << "blocked retry"
                                   << "retry"
                                   << "Failed to retry Autopilot: ApiException: ";
    QTest::newRow("architecture")
        << QByteArray(R"({"status":"awaiting_approval","spineFrozen":true,"architectureDone":false})") << "architecture"
        << "architecture/approve"
        << "Failed to approve architecture: ApiException: ";
    QTest::newRow("setup")
        << QByteArray(R"({"status":"blocked","blockKind":"env_setup","pendingEnvSetup":{"installables":["node 20"]}})")
        << "setup"
        << "setup-env/approve"
        << "Could not start setup: ApiException: ";
  }
  void actionsRunOnceAndReportFailure() {
    QFETCH(QByteArray, status);
    QFETCH(QString, control);
    QFETCH(QString, route);
    QFETCH(QString, lead);
    replies_[route] = [this] { return deferred(); };
    AutopilotPanel* panel = openPanel(json::parse(status));
    QSignalSpy messages(panel, &AutopilotPanel::messageShown);
    const auto press = [&]() -> QAbstractButton* {
      _CeoStatusView* view = panel->view();
      if (control == "banner approve") return panel->banner()->approveButton();
      if (control == "view approve") return qobject_cast<_AwaitingApprovalView*>(view)->approveButton();
      if (control == "view reject") return qobject_cast<_AwaitingApprovalView*>(view)->rejectButton();
      if (control == "banner reject") return panel->banner()->rejectButton();
      if (control == "force retry") return qobject_cast<_RunningView*>(view)->forceRetryButton();
      if (control == "failed retry") return qobject_cast<_FailedView*>(view)->retryButton();
      if (control == "blocked retry") return qobject_cast<_BlockedView*>(view)->retryButton();
      if (control == "architecture")
        return qobject_cast<_AwaitingApprovalView*>(view)->architectureStrip()->approveButton();
      if (control == "setup") return qobject_cast<_BlockedView*>(view)->approveButton();
      return nullptr;
    };
    const bool sheet = control.endsWith("reject");
    QAbstractButton* button = press();
    QVERIFY(button);
    button->click();
    if (sheet) {
      QTRY_VERIFY(ceoPanelSheet());
      ceoPanelSheet()->rejectButton()->click();
    }
    const QString path = "/api/v1/projects/p1/ceo/" + route;
    QTRY_VERIFY(pending_);
    QCOMPARE(requests(path), 1);
    // A second click while the request runs does nothing: the button waits, and the
    // guard holds even for a click that reaches the action directly.
    QVERIFY(!button->isEnabled());
    button->click();
    QVERIFY(!ceoPanelSheet());
    const CeoAction action = route == "approve"                ? CeoAction::approve
                             : route == "reject"               ? CeoAction::reject
                             : route == "retry"                ? CeoAction::retry
                             : route == "architecture/approve" ? CeoAction::approveArchitecture
                                                               : CeoAction::approveSetup;
    QVERIFY(!panel->actions()->run(action, {}));
    pending_->send(FakeResponse::json(500, Json{{"message", "Service down"}}));
    QTRY_COMPARE(messages.count(), 1);
    const QString text = messages.first().first().toString();
    QVERIFY2(text.startsWith(lead + "Service down (Status: 500)"), qPrintable(text));
    QCOMPARE(SnackBarHost::of(panel)->currentText(), text);
    QCOMPARE(requests(path), 1);
    QVERIFY(button->isEnabled());
  }

  void setupApprovalSuccessIsAnnounced() {
    AutopilotPanel* panel = openPanel(Json{{"status", "blocked"},
                                           {"blockKind", "env_setup"},
                                           {"pendingEnvSetup", {{"installables", {"node 20"}}, {"etaMinutes", 4}}}});
    QSignalSpy messages(panel, &AutopilotPanel::messageShown);
    auto* blocked = qobject_cast<_BlockedView*>(panel->view());
    blocked->approveButton()->click();
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(),
             QStringLiteral("Installing toolchain — autopilot will resume when it's done."));
    QCOMPARE(requests("/api/v1/projects/p1/ceo/setup-env/approve"), 1);
  }

  void refreshNowWaitsForItself() {
    AutopilotPanel* panel = openPanel(Json{{"status", "running"}});
    replies_["status"] = [this] { return deferred(); };
    auto* running = qobject_cast<_RunningView*>(panel->view());
    const int before = requests("/api/v1/projects/p1/ceo/status");
    running->refreshButton()->click();
    QTRY_VERIFY(pending_);
    QVERIFY(!running->refreshButton()->isEnabled());
    QVERIFY(!panel->actions()->run(CeoAction::refresh));
    QCOMPARE(requests("/api/v1/projects/p1/ceo/status"), before + 1);
    pending_->send(FakeResponse::json(200, Json{{"status", "running"}}));
    QTRY_VERIFY(running->refreshButton()->isEnabled());
    QCOMPARE(requests("/api/v1/projects/p1/ceo/status"), before + 1);
  }

  // ---- Reject sheet ------------------------------------------------------------------------

  void rejectSheetNotes_data() {
    QTest::addColumn<QString>("opener");  // "view" or "banner"
    QTest::addColumn<QString>("typed");   // "<keep>": send the pre-filled notes
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<std::optional<QString>>("sent");  // none: nothing posted
    QTest::newRow("prefilled, sent as is") << "view"
                                           << "<keep>" << true << std::optional<QString>("Earlier notes");
    QTest::newRow("trimmed") << "view"
                             << "  Focus on scale  " << true << std::optional<QString>("Focus on scale");
    QTest::newRow("empty still sent") << "banner"
                                      << "" << true << std::optional<QString>("");
    QTest::newRow("cancel sends nothing") << "banner"
                                          << "Something" << false << std::optional<QString>();
    QTest::newRow("capped at 200") << "view" << QString(260, QLatin1Char('x')) << true
                                   << std::optional<QString>(QString(200, QLatin1Char('x')));
  }
  void rejectSheetNotes() {
    QFETCH(QString, opener);
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(std::optional<QString>, sent);
    AutopilotPanel* panel = openPanel(
        Json{{"status", "awaiting_approval"}, {"iterationNumber", 5}, {"lastRejectionNotes", "Earlier notes"}});
    if (opener == "view")
      qobject_cast<_AwaitingApprovalView*>(panel->view())->rejectButton()->click();
    else
      panel->banner()->rejectButton()->click();
    QTRY_VERIFY(ceoPanelSheet());
    _RejectSheet* sheet = ceoPanelSheet();
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Reject Iteration 5"));
    QCOMPARE(sheet->field()->toPlainText(), QStringLiteral("Earlier notes"));
    QCOMPARE(sheet->fieldLabel(),
             opener == "view" ? QStringLiteral("Notes / feedback (optional)") : QStringLiteral("Feedback (optional)"));
    QCOMPARE(labelTexts(sheet).contains("The Autopilot will amend the plans based on your feedback and re-present."),
             opener == "view");
    if (typed != "<keep>") {
      sheet->field()->clear();
      sheet->field()->insertPlainText(typed);
    }
    QVERIFY(sheet->field()->toPlainText().size() <= 200);
    QCOMPARE(sheet->counterText(), QStringLiteral("%1/200").arg(sheet->field()->toPlainText().size()));
    QPointer<_RejectSheet> gone(sheet);
    (confirm ? sheet->rejectButton() : sheet->cancelButton())->click();
    QTRY_VERIFY(!gone);  // closed and deleted, notes and all
    const QString path = "/api/v1/projects/p1/ceo/reject";
    if (sent) {
      QTRY_COMPARE(requests(path), 1);
      const Json body = server_->requestsTo(path).first().json();
      QVERIFY(body == (Json{{"notes", sent->toStdString()}}));
    } else {
      // The same press with Reject would have posted by the time the approve below answers.
      qobject_cast<_AwaitingApprovalView*>(panel->view())->approveButton()->click();
      QTRY_COMPARE(requests("/api/v1/projects/p1/ceo/approve"), 1);
      QCOMPARE(requests(path), 0);
    }
  }

  void rejectSheetByKeyboard() {
    AutopilotPanel* panel = openPanel(Json{{"status", "awaiting_approval"}, {"iterationNumber", 2}});
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* view = qobject_cast<_AwaitingApprovalView*>(panel->view());
    view->rejectButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->rejectButton(), Qt::Key_Space);
    QTRY_VERIFY(ceoPanelSheet());
    _RejectSheet* sheet = ceoPanelSheet();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->field()));
    QTest::keyClicks(QApplication::focusWidget(), "Too broad");
    QCOMPARE(sheet->field()->toPlainText(), QStringLiteral("Too broad"));
    QPointer<_RejectSheet> gone(sheet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!gone);
    view->approveButton()->click();
    QTRY_COMPARE(requests("/api/v1/projects/p1/ceo/approve"), 1);
    QCOMPARE(requests("/api/v1/projects/p1/ceo/reject"), 0);
  }

  void keyboardStaysInThePanelWhenTheViewChanges() {
    AutopilotPanel* panel = openPanel(Json{{"status", "awaiting_approval"}, {"iterationNumber", 2}});
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QPushButton* approve = panel->banner()->approveButton();
    approve->setFocus(Qt::TabFocusReason);

    status_ = Json{{"status", "executing"}, {"iterationNumber", 2}};
    QTest::keyClick(approve, Qt::Key_Space);
    // The banner goes with the status; the focus moves to the new view, not out of the panel.
    QTRY_VERIFY(!panel->banner());
    QTRY_VERIFY2(panel->view()->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget() ? describe(QApplication::focusWidget()) : QString("none")));
  }

  // ---- The running log follows its end only while the reader is there -------------------

  void runningLogFollowsOnlyAtTheEnd() {
    for (int i = 0; i < 40; ++i) logs_ << ceoPanelLog(i);
    window_.reset();
    AutopilotPanel* panel = openPanel(Json{{"status", "running"}, {"iterationNumber", 3}});
    window_->resize(600, 420);
    auto* running = qobject_cast<_RunningView*>(panel->view());
    CeoLogList* log = running->log();
    QTRY_VERIFY(log->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(log->isAtEnd());
    // The reader scrolls up: new entries leave them where they are.
    log->verticalScrollBar()->setValue(0);
    logs_ << ceoPanelLog(40);
    serve(Json{{"status", "running"}, {"iterationNumber", 3}});
    QCOMPARE(log->logModel()->rowCount(), 41);
    QCOMPARE(panel->view(), static_cast<_CeoStatusView*>(running));  // the same view, kept
    QCOMPARE(log->verticalScrollBar()->value(), 0);
    // Back at the end: following again.
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    logs_ << ceoPanelLog(41);
    serve(Json{{"status", "running"}, {"iterationNumber", 3}});
    QCOMPARE(log->logModel()->rowCount(), 42);
    QTRY_VERIFY(log->isAtEnd());
  }

  void runningViewPieces() {
    logs_ << ceoPanelLog(1, "TASK_STARTED");  // not a CEO kind, no iteration mark
    AutopilotPanel* panel = openPanel(Json{{"status", "executing"},
                                           {"iterationNumber", 6},
                                           {"currentTopic", "definition-of-done"},
                                           {"progressPercent", 0},
                                           {"topicsCovered", {"scope", "pricing"}}});
    auto* running = qobject_cast<_RunningView*>(panel->view());
    QCOMPARE(running->headline(), QStringLiteral("Iteration 6 — executing plans"));
    QCOMPARE(running->topicLine(), QStringLiteral("📋 Definition of Done"));
    QVERIFY(!running->forceRetryButton());
    QVERIFY(running->showsEmptyCanvas());
    QVERIFY(!running->progressBar()->isVisibleTo(running));
    QCOMPARE(running->topicsRow()->chips().size(), 6);
    // The indicator pulses only while shown.
    auto* indicator = running->findChild<_PulsingIndicator*>();
    QTRY_VERIFY(indicator->isAnimating());
    window_->hide();
    QVERIFY(!indicator->isAnimating());
  }

  // ---- The blocked view's install card lists exactly what would be installed -------------

  void blockedInstallCard_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("approveShown");
    QTest::addColumn<bool>("approveEnabled");
    QTest::newRow("two installables")
        << QByteArray(
               R"({"status":"blocked","blockKind":"env_setup","pendingEnvSetup":{"installables":["node 20","pnpm"],"etaMinutes":3}})")
        << QStringList{"node 20", "pnpm"} << true << true;
    QTest::newRow("empty proposal")
        << QByteArray(R"({"status":"blocked","blockKind":"env_setup","pendingEnvSetup":{"installables":[]}})")
        << QStringList{} << true << false;
    QTest::newRow("no proposal") << QByteArray(R"({"status":"blocked","blockKind":"env_setup"})") << QStringList{}
                                 << true << false;
    QTest::newRow("another block") << QByteArray(R"({"status":"blocked","blockKind":"quota","blockReason":"Quota"})")
                                   << QStringList{} << false << false;
  }
  void blockedInstallCard() {
    QFETCH(QByteArray, status);
    QFETCH(QStringList, listed);
    QFETCH(bool, approveShown);
    QFETCH(bool, approveEnabled);
    AutopilotPanel* panel = openPanel(json::parse(status));
    auto* blocked = qobject_cast<_BlockedView*>(panel->view());
    QCOMPARE(blocked->installCard() != nullptr, !listed.isEmpty());
    QStringList shown;
    for (QLabel* label : blocked->findChildren<QLabel*>(QStringLiteral("Installable"))) shown << label->text();
    QCOMPARE(shown, listed);
    QCOMPARE(blocked->approveButton() != nullptr, approveShown);
    if (blocked->approveButton()) {
      QCOMPARE(blocked->approveButton()->isEnabled(), approveEnabled);
      blocked->approveButton()->click();
      blocked->retryButton()->click();  // something that does post, to wait for
      QTRY_COMPARE(requests("/api/v1/projects/p1/ceo/retry"), approveEnabled ? 0 : 1);
      QTRY_COMPARE(requests("/api/v1/projects/p1/ceo/setup-env/approve"), approveEnabled ? 1 : 0);
    }
  }

  // ---- Keyboard and looks ------------------------------------------------------------------

  void viewsByKeyboardAndLooks_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("dark");
    const QList<std::tuple<const char*, QByteArray, QStringList>> views{
        {"idle", R"({"status":"idle"})", {"Start Autopilot"}},
        {"running",
         R"({"status":"running","iterationNumber":3,"currentTopic":"scope","progressPercent":40,"currentMilestoneId":"m2","completedMilestoneIds":["m1"],"topicsCovered":["architecture","scope"]})",
         {"Refresh now", "Force retry (use if stuck)"}},
        {"executing",
         R"({"status":"executing","iterationNumber":4,"spineFrozen":true,"progressPercent":65})",
         {"Refresh now"}},
        {"awaiting",
         R"({"status":"awaiting_approval","iterationNumber":5,"spineFrozen":true,"architectureDone":false,"progressPercent":30,"iterationSummary":"Chose a modular monolith with three milestones.","parkingLotCount":3,"topicsCovered":["architecture"]})",
         {"Approve", "Reject"}},
        {"completed",
         R"({"status":"completed","completedAt":1700000000000,"spineFrozen":true,"architectureDone":true,"progressPercent":100,"iterationSummary":"All five milestones shipped.","topicsCovered":["architecture","scope","dependencies","sequencing","definition-of-done"]})",
         {"Restart Autopilot"}},
        {"failed",
         R"({"status":"failed","failureReason":"The build failed three times in a row."})",
         {"Retry Autopilot"}},
        {"blocked",
         R"({"status":"blocked","blockKind":"env_setup","blockReason":"Node.js 20 is missing on this host.","pendingEnvSetup":{"installables":["node 20","pnpm 9"],"etaMinutes":5}})",
         {"Approve setup & resume", "I'll install it — Retry"}},
    };
    for (const auto& [name, status, order] : views) {
      for (bool dark : {false, true}) {
        QTest::newRow(qPrintable(QString::fromLatin1(name) + (dark ? " dark" : " light")))
            << status << QString::fromLatin1(name) << order << dark;
      }
    }
  }
  void viewsByKeyboardAndLooks() {
    QFETCH(QByteArray, status);
    QFETCH(QString, name);
    QFETCH(QStringList, order);
    QFETCH(bool, dark);
    AppTheme::apply(AppTheme::build(dark));
    for (int i = 0; i < 6; ++i)
      logs_ << ceoPanelLog(i, i == 0 ? "AUTOPILOT_STARTED" : i == 5 ? "CEO_APPROVED" : "CEO_REVIEW");
    AutopilotPanel* panel = openPanel(json::parse(status));
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const QString problems = screenProblems(panel, order);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(window_.get(), "screenshots/autopilot", "ceo_" + name + (dark ? "_dark" : "_light")));
    if (name == "awaiting") {
      qobject_cast<_AwaitingApprovalView*>(panel->view())->rejectButton()->click();
      QTRY_VERIFY(ceoPanelSheet());
      ceoPanelSheet()->field()->setPlainText("Focus more on scalability, and split the catalogue plan in two.");
      QVERIFY(saveRender(ceoPanelSheet(), "screenshots/autopilot",
                         QString("ceo_reject_sheet") + (dark ? "_dark" : "_light")));
    }
  }
};

HV_TEST_MAIN(CeoLoopPanelTest)
#include "test_ceo_loop_panel.moc"
