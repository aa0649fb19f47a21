// The canvas's gates against the fake server: the bar's buttons (a double click sends one
// approve; buttons come back when their request ends), the reject and ask dialogs that
// keep their error line until the user types, refused starts and freezes in the issues
// dialog, the decisions dialog while loading, failed and empty, the minimise toggle, the
// unattended switch, and the discussion lane (its controls, a failed send that gives the
// text back, and the interactions that pin the stream).
#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/ui/autopilot_canvas_panel.h"
#include "autopilot/ui/canvas_action_bar.h"
#include "autopilot/ui/canvas_gate_dialogs.h"
#include "autopilot/ui/canvas_stream_view.h"
#include "autopilot/ui/discussion_lane.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "platform/clock.h"
#include "shared/ui/switch_button.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kCanvas = QStringLiteral("/api/v1/projects/p1");
const QString kProject = QStringLiteral("/api/v1/project/p1");

Json meeting(const char* status, int turns) {
  Json m{{"meetingId", "m1"}, {"topic", "═══\nHow do we ship?"}, {"groupName", "Advisory board"}, {"status", status}};
  Json transcript = Json::array();
  for (int i = 0; i < turns; ++i)
    transcript.push_back(Json{{"meetingId", "m1"},
                              {"agentName", "cto"},
                              {"roleLabel", "CTO"},
                              {"round", 1},
                              {"timestamp", 1000 + i},
                              {"content", i == 0 ? std::string(500, 'x') : "short turn " + std::to_string(i)}});
  m["transcript"] = transcript;
  m["artifacts"] = Json::array();
  return m;
}

/// The widget Tab moves to from `w`.
QWidget* nextTab(QWidget* w) {
  for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
    if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(w->window()) && n->isEnabled()) return n;
  return nullptr;
}

template <typename T>
T* waitForDialog() {
  T* found = nullptr;
  [[maybe_unused]] const bool appeared = QTest::qWaitFor(
      [&] {
        const auto open = openDialogs<T>();
        found = open.isEmpty() ? nullptr : open.last();
        return found != nullptr;
      },
      5000);
  return found;
}

}  // namespace

class CanvasGatesTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<ManualClock> clock_;
  Json snapshot_;
  std::unique_ptr<AutopilotCanvasPanel> panel_;
  QList<std::shared_ptr<DeferredReply>> held_;

  AutopilotCanvasPanelDeps deps() {
    AutopilotCanvasPanelDeps d;
    d.makeCubit = [this](QString id) {
      AutopilotCanvasDeps c;
      c.clock = clock_.get();
      c.snapshot = [this](QString) -> QCoro::Task<std::optional<Json>> { co_return snapshot_; };
      c.openStream = [](QString, std::int64_t) -> QCoro::Task<std::unique_ptr<CanvasEventStream>> {
        throw std::runtime_error("no stream here");
        co_return std::unique_ptr<CanvasEventStream>();
      };
      return std::make_unique<AutopilotCanvasCubit>(id, std::move(c));
    };
    d.isAdmin = [](QString) -> QCoro::Task<bool> { co_return false; };
    d.mermaid = [](QString, QString, QString, QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    return d;
  }

  void show() {
    panel_ = std::make_unique<AutopilotCanvasPanel>(QStringLiteral("p1"), false, deps());
    panel_->resize(760, 640);
    panel_->show();
    panel_->activateWindow();
    QTRY_COMPARE(panel_->pageName(), QStringLiteral("main"));
    QCoreApplication::processEvents();
  }
  [[nodiscard]] CanvasActionBar* bar() const { return panel_->actionBar(); }
  [[nodiscard]] const AutopilotCanvasState& state() const { return panel_->cubit()->state(); }
  [[nodiscard]] int posts(const QString& path) const { return int(server_->requestsTo(path).size()); }
  /// The JSON text of `key` in the first request's body to `path`.
  [[nodiscard]] QString sent(const QString& path, const char* key) const {
    const auto requests = server_->requestsTo(path);
    return requests.isEmpty() ? QString() : QString::fromUtf8(json::dump(json::parse(requests.first().body)[key]));
  }
  /// A route that holds its answers until the test releases them.
  void hold(const QByteArray& method, const QString& path) {
    server_->route(method, path, [this](const FakeRequest&) {
      return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> reply) { held_.push_back(reply); });
    });
  }
  void releaseAll(const FakeResponse& response) {
    for (auto& r : held_) r->send(response);
    held_.clear();
  }
  [[nodiscard]] QWidget* laneHead() const { return panel_->stream()->rowWidget(QStringLiteral("lane")); }
  [[nodiscard]] QLineEdit* laneField() const {
    QWidget* head = laneHead();
    return head ? head->findChild<QLineEdit*>() : nullptr;
  }
  [[nodiscard]] QPushButton* laneButton(const QString& label) const {
    if (QWidget* head = laneHead())
      for (auto* b : head->findChildren<QPushButton*>())
        if (b->text() == label) return b;
    return nullptr;
  }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    clock_ = std::make_unique<ManualClock>();
    snapshot_ = json::parse(R"({"projectName":"Shop","lastEventId":0,"stage":"build","iterationNumber":2,
                                "status":"awaiting_approval"})");
    held_.clear();
    for (const char* tail : {"/ceo/approve", "/ceo/reject", "/ceo/asks", "/ceo/retry", "/ceo/unattended", "/ceo/start"})
      server_->canned("POST", kCanvas + QLatin1String(tail), FakeResponse::json(200, Json{{"ok", true}}));
    server_->canned("POST", kProject + "/spine/freeze", FakeResponse::json(200, Json{{"ok", true}}));
    server_->canned("GET", kCanvas + "/ceo/decisions", FakeResponse::json(200, Json::object()));
  }
  void cleanup() {
    closeOpenDialogs();
    releaseAll(FakeResponse::json(200, Json::object()));
    panel_.reset();
    QCoreApplication::processEvents();
    server_.reset();
  }

  void doubleClickSendsOneApprove() {
    hold("POST", kCanvas + "/ceo/approve");
    show();
    QCOMPARE(bar()->title(), QStringLiteral("Needs you — approve iteration 2"));
    QPushButton* approve = bar()->button(QStringLiteral("Approve"));
    QVERIFY(approve && approve->isEnabled());
    approve->setFocus();
    QTRY_VERIFY(approve->hasFocus());
    QTest::keyClick(approve, Qt::Key_Space);
    // The bar holds the keyboard while the button waits (no other control takes it).
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar()));
    QTest::mouseClick(approve, Qt::LeftButton);
    QTest::mouseClick(approve, Qt::LeftButton);
    QTest::mouseDClick(approve, Qt::LeftButton);
    QTRY_COMPARE(posts(kCanvas + "/ceo/approve"), 1);
    QVERIFY(!approve->isEnabled());
    // The other button is not held by this action.
    QVERIFY(bar()->button(QStringLiteral("Reject with notes…"))->isEnabled());
    QTest::qWait(50);
    QCOMPARE(posts(kCanvas + "/ceo/approve"), 1);
    QVERIFY(state().following);
    releaseAll(FakeResponse::json(200, Json{{"ok", true}}));
    QTRY_VERIFY(approve->isEnabled());
    QVERIFY(approve->hasFocus());
    QTest::mouseClick(approve, Qt::LeftButton);
    QTRY_COMPARE(posts(kCanvas + "/ceo/approve"), 2);
  }

  void keyboardReachesTheGateAfterTheTabs() {
    show();
    // Header toggle, then the tabs; after the last tab the gate's toggle and buttons.
    QCOMPARE(nextTab(panel_->unattendedToggle()->label()), panel_->unattendedToggle()->toggle());
    QCOMPARE(nextTab(panel_->unattendedToggle()->toggle()), panel_->tabButton(CanvasTab::timeline));
    QWidget* define = panel_->tabButton(CanvasTab::define);
    QCOMPARE(nextTab(define), static_cast<QWidget*>(bar()->minimiseButton()));
    QCOMPARE(nextTab(bar()->minimiseButton()), bar()->button(QStringLiteral("Approve")));
    // A new gate keeps the place.
    snapshot_["status"] = "failed";
    [[maybe_unused]] auto t = panel_->cubit()->_resync();
    QTRY_COMPARE(bar()->title(), QStringLiteral("Stopped"));
    QTRY_COMPARE(nextTab(define), static_cast<QWidget*>(bar()->minimiseButton()));
    QCOMPARE(nextTab(bar()->minimiseButton()), bar()->button(QStringLiteral("Retry")));
    // The focused button of a gate that goes hands the keyboard to the next gate's first
    // button, and to the anchor once no gate is left (never to a row of the stream).
    bar()->button(QStringLiteral("Retry"))->setFocus();
    QTRY_VERIFY(bar()->button(QStringLiteral("Retry"))->hasFocus());
    snapshot_["status"] = "awaiting_approval";
    [[maybe_unused]] auto t2 = panel_->cubit()->_resync();
    QTRY_VERIFY(bar()->button(QStringLiteral("Approve")));
    QTRY_VERIFY(bar()->button(QStringLiteral("Approve"))->hasFocus());
    snapshot_["status"] = "running";
    [[maybe_unused]] auto t3 = panel_->cubit()->_resync();
    QTRY_COMPARE(bar()->kind(), CanvasBar::none);
    QTRY_VERIFY(define->hasFocus());
    QVERIFY(state().following);
  }

  void livePillStaysAboveABarThatAppears() {
    snapshot_["status"] = "running";
    show();
    panel_->cubit()->pin();
    CanvasEvent e;
    e.event = QStringLiteral("step");
    e.data = Json{{"logId", "s1"}, {"logType", "TASK_COMPLETED"}, {"content", "arrived"}, {"state", "ok"}};
    panel_->cubit()->_fold(e);
    QPushButton* pill = panel_->livePill();
    QTRY_VERIFY(pill->isVisible());
    snapshot_["status"] = "awaiting_approval";
    snapshot_["awaitingSpineApproval"] = true;
    snapshot_["milestones"] = Json::array({Json{{"milestoneId", "m1"}, {"title", "Foundations"}}});
    [[maybe_unused]] auto t = panel_->cubit()->_resync();
    QTRY_COMPARE(bar()->kind(), CanvasBar::action);
    QTRY_VERIFY(pill->geometry().bottom() < pill->parentWidget()->height());
  }

  void failedActionEnablesAgainAndShowsTheBanner() {
    server_->canned("POST", kCanvas + "/ceo/approve", FakeResponse::json(409, Json{{"message", "Too late"}}));
    show();
    QPushButton* approve = bar()->button(QStringLiteral("Approve"));
    approve->click();
    QTRY_COMPARE(state().error.value_or(QString()), QStringLiteral("Too late"));
    QTRY_VERIFY(bar()->button(QStringLiteral("Approve"))->isEnabled());
    // Only the freeze and the start open the issues dialog.
    QVERIFY(openDialogs<IssuesDialog>().isEmpty());
  }

  void rejectKeepsTheDialogWithItsLine() {
    show();
    bar()->button(QStringLiteral("Reject with notes…"))->click();
    auto* dialog = waitForDialog<GateNoteDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->field()->hasFocus());
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    dialog->submitButton()->click();
    QCOMPARE(dialog->errorLine(), QStringLiteral("Add a note so the plans can be amended."));
    QVERIFY(dialog->isVisible());
    QTest::keyClicks(dialog->field(), QStringLiteral("x"));
    QCOMPARE(dialog->errorLine(), QString());
    dialog->field()->setPlainText(QStringLiteral("  Use the test gateway  "));
    dialog->submitButton()->click();
    QTRY_COMPARE(posts(kCanvas + "/ceo/reject"), 1);
    QCOMPARE(sent(kCanvas + "/ceo/reject", "notes"), QStringLiteral("\"Use the test gateway\""));
    QTRY_VERIFY(openDialogs<GateNoteDialog>().isEmpty());
  }

  void askOnceDelivered() {
    snapshot_["status"] = "completed";
    snapshot_["milestones"] = Json::array({Json{{"milestoneId", "m1"}, {"title", "Launch"}}});
    show();
    QCOMPARE(bar()->kind(), CanvasBar::delivered);
    QCOMPARE(bar()->buttonLabels(), (QStringList{"Ask for more…", "Review what was built"}));
    bar()->button(QStringLiteral("Ask for more…"))->click();
    auto* dialog = waitForDialog<GateNoteDialog>();
    QVERIFY(dialog);
    dialog->submit();
    QCOMPARE(dialog->errorLine(), QStringLiteral("Describe what you want built next."));
    QTest::keyClicks(dialog->field(), QStringLiteral("Push notifications"));
    QCOMPARE(dialog->errorLine(), QString());
    dialog->submit();
    QTRY_COMPARE(posts(kCanvas + "/ceo/asks"), 1);
    QCOMPARE(sent(kCanvas + "/ceo/asks", "ask"), QStringLiteral("\"Push notifications\""));
    // "Review what was built" focuses the milestones.
    bar()->button(QStringLiteral("Review what was built"))->click();
    QCOMPARE(panel_->focus(), std::optional<CanvasStage>(CanvasStage::spine));
    QVERIFY(!state().following);
  }

  void refusalsOpenTheIssuesDialog_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("freeze with issues")
        << "freeze" << 422 << R"({"message":"The spine cannot be frozen","issues":["no board","m2 empty"]})"
        << "The spine cannot be frozen" << QStringList{"— no board", "— m2 empty"};
    QTest::newRow("freeze without a reason") << "freeze" << 409 << ""
                                             << "Request failed (409)" << QStringList{"The server did not say why."};
    QTest::newRow("start without issues") << "start" << 409 << R"({"message":"A run is already going"})"
                                          << "A run is already going" << QStringList{"The server did not say why."};
  }
  void refusalsOpenTheIssuesDialog() {
    QFETCH(QString, which);
    QFETCH(int, status);
    QFETCH(QString, body);
    const bool freeze = which == QLatin1String("freeze");
    const QString path = freeze ? kProject + "/spine/freeze" : kCanvas + "/ceo/start";
    server_->canned(
        "POST", path,
        body.isEmpty() ? FakeResponse::empty(status) : FakeResponse::json(status, json::parse(body.toUtf8())));
    if (freeze) {
      snapshot_["awaitingSpineApproval"] = true;
      snapshot_["milestones"] = Json::array({Json{{"milestoneId", "m1"}, {"title", "Foundations"}}});
    } else {
      snapshot_["status"] = "idle";
    }
    show();
    if (freeze) {
      QPushButton* button = bar()->button(QStringLiteral("Freeze spine & start iteration 3"));
      QVERIFY(button);
      button->click();
      QVERIFY(!button->isEnabled());
    } else {
      panel_->startRun();
    }
    auto* dialog = waitForDialog<IssuesDialog>();
    QVERIFY(dialog);
    QTEST(dialog->title(), "title");
    QTEST(dialog->lines(), "lines");
    QCOMPARE(posts(kCanvas + "/ceo/approve"), 0);  // a failed freeze approves nothing
    QVERIFY(press(dialog, QStringLiteral("Close")));
    QTRY_VERIFY(openDialogs<IssuesDialog>().isEmpty());
  }

  void decisionsDialog_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text");
    QTest::newRow("failed") << "failed"
                            << "Could not load decisions: Could not load decisions (500)";
    QTest::newRow("empty") << "empty"
                           << "No decisions yet. With unattended mode on";
    QTest::newRow("loaded") << "loaded"
                            << "1 thing(s) it built past — for you to look at";
  }
  void decisionsDialog() {
    QFETCH(QString, outcome);
    hold("GET", kCanvas + "/ceo/decisions");
    show();
    panel_->unattendedToggle()->label()->click();
    auto* dialog = waitForDialog<DecisionsDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->phase(), DecisionsDialog::Phase::loading);
    QTRY_COMPARE(held_.size(), 1);
    if (outcome == QLatin1String("failed")) {
      releaseAll(FakeResponse::json(500, Json{{"message", "down"}}));
    } else if (outcome == QLatin1String("empty")) {
      releaseAll(FakeResponse::json(200, Json::object()));
    } else {
      releaseAll(FakeResponse::json(
          200, json::parse(R"({"decisions":[{"content":"Went on","metadata":{"action":"approve","outcome":"taken"}}],
                                "concerns":[{"text":"no e2e test"}]})")));
    }
    QTRY_VERIFY(dialog->phase() != DecisionsDialog::Phase::loading);
    QFETCH(QString, text);
    QVERIFY2(dialog->shownText().contains(text), qPrintable(dialog->shownText()));
    QCOMPARE(dialog->phase() == DecisionsDialog::Phase::failed, outcome == QLatin1String("failed"));
  }

  void minimisedBarOutlivesStatusChanges() {
    snapshot_["awaitingSpineApproval"] = true;
    snapshot_["milestones"] = Json::array({Json{{"milestoneId", "m1"}, {"title", "Foundations"}}});
    show();
    QVERIFY(bar()->shownText().contains(QStringLiteral("The spine — 1 milestone")));
    auto* toggle = bar()->minimiseButton();
    QCOMPARE(toggle->toolTip(), QStringLiteral("Minimise"));
    toggle->click();
    QTRY_VERIFY(panel_->barMinimised());
    QCOMPARE(bar()->buttonLabels(), (QStringList{"Freeze spine & start iteration 3", "Review milestones"}));
    QVERIFY(!bar()->shownText().contains(QStringLiteral("The spine")));
    QCOMPARE(bar()->minimiseButton()->toolTip(), QStringLiteral("Restore"));
    // A new status keeps the flag.
    snapshot_["awaitingSpineApproval"] = false;
    snapshot_["status"] = "failed";
    [[maybe_unused]] auto t = panel_->cubit()->_resync();
    QTRY_COMPARE(bar()->title(), QStringLiteral("Stopped"));
    QVERIFY(panel_->barMinimised());
    QCOMPARE(bar()->buttonLabels(), QStringList{"Retry"});
  }

  void unattendedSwitchPostsAndFollowsTheRun() {
    show();
    auto* toggle = panel_->unattendedToggle();
    QCOMPARE(toggle->label()->text(), QStringLiteral("Unattended"));
    QVERIFY(toggle->label()->toolTip().startsWith(QStringLiteral("Unattended: let autopilot answer")));
    snapshot_["unattended"] = true;
    snapshot_["unattendedDecisions"] = 2;
    toggle->toggle()->click();
    QTRY_COMPARE(posts(kCanvas + "/ceo/unattended"), 1);
    QCOMPARE(sent(kCanvas + "/ceo/unattended", "on"), QStringLiteral("true"));
    QTRY_COMPARE(toggle->label()->text(), QStringLiteral("Unattended · 2"));
    QVERIFY(toggle->toggle()->isChecked());
    // Refused: the switch goes back to the run's value.
    server_->canned("POST", kCanvas + "/ceo/unattended", FakeResponse::json(403, Json{{"message", "No"}}));
    toggle->toggle()->click();
    QVERIFY(!toggle->toggle()->isChecked());
    QTRY_COMPARE(state().error.value_or(QString()), QStringLiteral("No"));
    QTRY_VERIFY(toggle->toggle()->isChecked());
  }

  // ---- The discussion lane ---------------------------------------------------------

  void laneControlWaitsForItsRequest() {
    snapshot_["status"] = "running";
    snapshot_["meeting"] = meeting("running", 2);
    hold("POST", kProject + "/board-meetings/m1/pause");
    show();
    QTRY_VERIFY(laneButton(QStringLiteral("Pause")));
    QPushButton* pause = laneButton(QStringLiteral("Pause"));
    pause->setFocus();
    QTRY_VERIFY(pause->hasFocus());
    QTest::keyClick(pause, Qt::Key_Space);
    pause->click();
    QTRY_COMPARE(posts(kProject + "/board-meetings/m1/pause"), 1);
    QVERIFY(!pause->isEnabled());
    QVERIFY(laneButton(QStringLiteral("Stop"))->isEnabled());
    QCOMPARE(QApplication::focusWidget(), pause->parentWidget());
    releaseAll(FakeResponse::json(200, Json{{"ok", true}}));
    QTRY_VERIFY(pause->isEnabled());
    QVERIFY(pause->hasFocus());
    QCOMPARE(posts(kProject + "/board-meetings/m1/pause"), 1);
  }

  void failedSendGivesTheTextBack_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("typedMeanwhile");
    QTest::addColumn<QString>("after");
    QTest::newRow("sent") << 200 << QString() << QString();
    QTest::newRow("failed, field still empty") << 500 << QString() << "Ship the beta first";
    QTest::newRow("failed, the user wrote again") << 500 << "second thought"
                                                  << "second thought";
  }
  void failedSendGivesTheTextBack() {
    QFETCH(int, status);
    QFETCH(QString, typedMeanwhile);
    snapshot_["status"] = "running";
    snapshot_["meeting"] = meeting("running", 1);
    hold("POST", kProject + "/board-meetings/m1/message");
    show();
    QTRY_VERIFY(laneField());
    QLineEdit* field = laneField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("  Ship the beta first "));
    QTest::keyClick(field, Qt::Key_Return);
    // Emptied at once, not after the reply.
    QCOMPARE(field->text(), QString());
    QTRY_COMPARE(held_.size(), 1);
    QCOMPARE(sent(kProject + "/board-meetings/m1/message", "message"), QStringLiteral("\"Ship the beta first\""));
    if (!typedMeanwhile.isEmpty()) QTest::keyClicks(field, typedMeanwhile);
    releaseAll(status == 200 ? FakeResponse::json(200, Json{{"ok", true}})
                             : FakeResponse::json(status, Json{{"message", "Meeting is over"}}));
    QFETCH(QString, after);
    if (status != 200) QTRY_COMPARE(state().error.value_or(QString()), QStringLiteral("Meeting is over"));
    QTRY_COMPARE(laneField()->text(), after);
    QCOMPARE(panel_->lane()->draft(), after);
  }

  void blankSubmitSendsNothing() {
    snapshot_["status"] = "running";
    snapshot_["meeting"] = meeting("completed", 1);
    show();
    QTRY_VERIFY(laneField());
    QCOMPARE(laneButton(QStringLiteral("Pause")), nullptr);  // an ended meeting keeps only the field
    QTest::keyClicks(laneField(), QStringLiteral("   "));
    QTest::keyClick(laneField(), Qt::Key_Return);
    QCOMPARE(laneField()->text(), QStringLiteral("   "));
    QTest::qWait(20);
    QCOMPARE(posts(kProject + "/board-meetings/m1/message"), 0);
  }

  void everyLaneInteractionPins_data() {
    QTest::addColumn<QString>("interaction");
    QTest::newRow("header") << "header";
    QTest::newRow("field") << "field";
    QTest::newRow("long turn") << "turn";
  }
  void everyLaneInteractionPins() {
    QFETCH(QString, interaction);
    snapshot_["status"] = "running";
    snapshot_["meeting"] = meeting("running", 3);
    show();
    QTRY_VERIFY(laneHead());
    QVERIFY(state().following);
    const QString longKey = panel_->streamRows()[3]->key;  // head, then turns newest first
    QVERIFY(panel_->streamRows()[3]->laneTurn->isLong);
    if (interaction == QLatin1String("header")) {
      QWidget* header = nullptr;
      for (auto* w : laneHead()->findChildren<QWidget*>())
        if (w->accessibleDescription() == QStringLiteral("Folds the discussion")) header = w;
      QVERIFY(header);
      QTest::mouseClick(header, Qt::LeftButton);
      QVERIFY(panel_->lane()->view().collapsed);
      QTRY_COMPARE(panel_->streamRows().size(), 1);
    } else if (interaction == QLatin1String("field")) {
      QTest::mouseClick(laneField(), Qt::LeftButton);
    } else {
      QWidget* tile = nullptr;
      QTRY_VERIFY((tile = panel_->stream()->rowWidget(longKey)));
      QTest::mouseClick(tile, Qt::LeftButton);
      QTRY_VERIFY(panel_->streamRows()[3]->laneTurn->expanded);
      QCOMPARE(panel_->lane()->view().expanded.size(), 1);
    }
    QVERIFY(!state().following);
  }

  void laneMovesAndStartsAfresh() {
    snapshot_["status"] = "running";
    snapshot_["meeting"] = meeting("running", 3);
    show();
    QTRY_VERIFY(laneHead());
    panel_->lane()->toggleCollapsed();
    QVERIFY(panel_->lane()->view().collapsed);
    // The meeting ends: the lane moves below the timeline and opens again.
    snapshot_["meeting"] = meeting("completed", 3);
    [[maybe_unused]] auto t = panel_->cubit()->_resync();
    QTRY_COMPARE(panel_->streamRows().first()->kind, StreamRow::Kind::laneEnded);
    QVERIFY(!panel_->lane()->view().collapsed);
    QCOMPARE(panel_->streamRows().size(), 4);
    QCOMPARE(panel_->streamRows().first()->laneHead->counts, QStringLiteral("3 turns · 0 artifacts"));
  }
};

HV_TEST_MAIN(CanvasGatesTest)
#include "test_gates.moc"
