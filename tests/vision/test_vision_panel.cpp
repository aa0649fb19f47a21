// The vision view's cards over a container fed by a fake backend: what each read's
// answer shows (card, empty state, or its failure with Retry and Edit disabled), the
// references items drag into the chat, the milestones card with its rows, checklist and
// add form, and the spine freeze; keyboard reach and light and dark renders.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "models/project_context_ref.h"
#include "theme/app_theme.h"
#include "vision/ui/milestones_card.h"
#include "vision/ui/vision_cards.h"
#include "vision/ui/vision_edit_sheets.h"
#include "vision/ui/vision_views.h"
#include "vision/vision_cubit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kPanelBase = QStringLiteral("/api/v1/project/p1");

Json panelMilestone(const std::string& id, const std::string& status, bool frozen) {
  Json m{{"milestoneId", id},
         {"title", "Milestone " + id},
         {"status", status},
         {"priority", "High"},
         {"weight", 3},
         {"acceptanceCriteria", Json::array({"It works"})},
         {"checklistItems", Json::array({Json{{"id", id + "-c1"}, {"text", "first"}, {"done", false}},
                                         Json{{"id", id + "-c2"}, {"text", "second"}, {"done", true}}})}};
  if (frozen) m["frozenAt"] = 1'750'000'000'000;
  return m;
}

Json panelScope(int in) {
  Json items = Json::array();
  for (int i = 0; i < in; ++i)
    items.push_back(Json{{"id", "s" + std::to_string(i)}, {"description", "item " + std::to_string(i)}});
  return Json{{"inScope", items},
              {"outOfScope", Json::array({Json{{"description", "Payments"}}})},
              {"openQuestions", Json::array({"Which maps?"})}};
}

FakeResponse panelAnswer(int status, const Json& body) {
  return status == 200 ? FakeResponse::json(200, body) : FakeResponse::json(status, Json{{"message", "nope"}});
}

}  // namespace

class VisionPanelTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  void serve(int status, const Json& milestones = Json::array({panelMilestone("a", "completed", true),
                                                               panelMilestone("b", "in-progress", false),
                                                               panelMilestone("c", "planned", false)})) {
    server_->canned("GET", kPanelBase + "/vision",
                    panelAnswer(status, Json{{"visionStatement", "Field maps that work without a signal"},
                                             {"problemStatement", "Rangers lose signal"},
                                             {"targetUsers", Json::array({"Rangers", "Hikers"})},
                                             {"successMetrics", Json::array({"1k users", "4.5 stars"})},
                                             {"constraints", Json::array({"Offline"})}}));
    server_->canned("GET", kPanelBase + "/scope", panelAnswer(status, panelScope(2)));
    server_->canned(
        "GET", kPanelBase + "/tech-stack",
        panelAnswer(status, Json{{"techStackJson", R"({"Language":"Kotlin","DB":"SQLite"})"}, {"frozenAt", 1}}));
    server_->canned("GET", kPanelBase + "/milestones", panelAnswer(status, milestones));
  }

  [[nodiscard]] int count(const QByteArray& method, const QString& path) const {
    int n = 0;
    for (const FakeRequest& r : server_->requests()) n += (r.method == method && r.path == path) ? 1 : 0;
    return n;
  }

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-panel"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  // Each card per read outcome: 200 shows the record, 404 the empty state, anything else
  // the failure with Retry, and Edit only over a record that was read.
  void readOutcomes_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shows");  // "data", "empty" or "failure"
    QTest::addColumn<bool>("editEnabled");
    for (const char* section : {"vision", "scope", "tech", "milestones"}) {
      QTest::addRow("%s 200", section) << QString(section) << 200 << "data" << true;
      QTest::addRow("%s 404", section) << QString(section) << 404 << "empty" << true;
      QTest::addRow("%s 500", section) << QString(section) << 500 << "failure" << false;
    }
  }
  void readOutcomes() {
    QFETCH(QString, section);
    QFETCH(int, status);
    QFETCH(QString, shows);
    QFETCH(bool, editEnabled);
    serve(status);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, section, &cubit);
    QVERIFY(panel.card());
    QCOMPARE(panel.card()->findChild<_ReadFailure*>() != nullptr, shows == "failure");
    QCOMPARE(panel.card()->findChild<_AgentEmptyState*>() != nullptr, shows == "empty");
    QPushButton* edit = nullptr;
    for (auto* b : panel.card()->findChildren<QPushButton*>())
      if (b->accessibleName() == "Edit") edit = b;
    if (section == "milestones") {
      QVERIFY(!edit);  // milestones have no Edit; a failed list has no add form either
      QCOMPARE(panel.milestonesCard()->addMilestoneButton() != nullptr, shows != "failure");
    } else {
      QVERIFY(edit);
      QCOMPARE(edit->isEnabled(), editEnabled);
    }
    if (shows == "failure") {
      // Not even a direct ask opens a sheet over a record that could not be read.
      if (section == "vision") panel._showVisionEditSheet();
      if (section == "scope") panel._showScopeEditSheet();
      if (section == "tech") panel._showTechStackEditSheet();
      for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<_VisionSheetFrame*>(w) || !w->isVisible());
      // Retry reads all four again.
      panel.card()->findChild<_ReadFailure*>()->retryButton()->click();
      QTRY_COMPARE(count("GET", kPanelBase + "/milestones"), 2);
    }
  }

  void failedLoadShowsRetry() {
    VisionCubit cubit("p1", [](QString) -> QCoro::Task<VisionLoaded> {
      throw std::runtime_error("decoder broke");
      co_return VisionLoaded{};
    });
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "vision", &cubit);
    QCOMPARE(panel.statusText(), QStringLiteral("Failed to load vision data: decoder broke"));
    QVERIFY(!panel.card());
  }

  void dragPayloads_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("vision") << "vision" << true << "VISION"
                            << "p1"
                            << "North";
    QTest::newRow("vision untitled") << "vision" << false << "VISION"
                                     << "p1"
                                     << "Vision";
    QTest::newRow("scope") << "scope" << true << "SCOPE"
                           << "p1"
                           << "North";
    QTest::newRow("scope untitled") << "scope" << false << "SCOPE"
                                    << "p1"
                                    << "Scope";
    QTest::newRow("milestone") << "milestone" << true << "MILESTONE"
                               << "m9"
                               << "North";
    QTest::newRow("milestone untitled") << "milestone" << false << "MILESTONE"
                                        << "m9"
                                        << "Milestone";
  }
  void dragPayloads() {
    QFETCH(QString, kind);
    QFETCH(bool, titled);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, title);
    const std::optional<QString> text = titled ? std::optional<QString>("North") : std::nullopt;
    ProjectContextRef ref;
    if (kind == "vision") ref = visionContextRef("p1", ProjectVision{.visionStatement = text});
    if (kind == "scope") ref = scopeContextRef("p1", ScopeItem{.id = "s1", .description = text});
    if (kind == "milestone") {
      ProjectMilestone m;
      m.milestoneId = "m9";
      m.title = text;
      ref = milestoneContextRef(m);
    }
    // What the chat reads back from the drag.
    QMimeData data;
    setContextRefPayload(data, ref);
    const auto back = contextRefPayload(&data);
    QVERIFY(back);
    QCOMPARE(back->type, type);
    QCOMPARE(back->id, id);
    QCOMPARE(back->title, title);
  }

  void scopeShowsFiveOfSeven() {
    serve(200);
    server_->canned("GET", kPanelBase + "/scope", FakeResponse::json(200, panelScope(7)));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "scope", &cubit);
    QStringList headings;
    for (auto* l : panel.card()->findChildren<QLabel*>()) headings << l->text();
    QVERIFY(headings.contains("IN SCOPE (7)"));
    QVERIFY(headings.contains("OUT OF SCOPE (1)"));
    QVERIFY(headings.contains("Open questions (1)"));
    const auto lines = panel.card()->findChildren<_DraggableLine*>();
    QCOMPARE(lines.size(), 5 + 1);
    QCOMPARE(lines[0]->ref(), (ProjectContextRef{"SCOPE", "p1", "item 0"}));
  }

  void visionCardRows() {
    serve(200);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "vision", &cubit);
    auto* chip = panel.card()->findChild<_DraggableLine*>("visionChip");
    QVERIFY(chip);
    QCOMPARE(chip->text(), QStringLiteral("Field maps that work without a signal"));
    QStringList names;
    for (auto* w : panel.card()->findChildren<QWidget*>()) names << w->accessibleName();
    QVERIFY(names.contains("Problem: Rangers lose signal"));
    QVERIFY(names.contains("Users: Rangers, Hikers"));
    QVERIFY(names.contains("Success: 1k users · 4.5 stars"));
    QVERIFY(names.contains("Constraints: Offline"));
  }

  void milestonesCard() {
    serve(200);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "milestones", &cubit);
    _MilestonesCard* card = panel.milestonesCard();
    QCOMPARE(card->subtitle(), QStringLiteral("1/3 complete"));
    auto* bar = card->findChild<QProgressBar*>("milestoneProgress");
    QCOMPARE(bar->value() * 3, bar->maximum());
    QCOMPARE(card->rows().size(), 3);
    QCOMPARE(card->rows()[0]->header()->countText(), QStringLiteral("[1/2]"));
    QVERIFY(!card->findChild<QLabel*>("spineFrozen"));
    // A completed milestone offers no "Mark complete".
    QVERIFY(!card->rows()[0]->completeButton());
    QVERIFY(card->rows()[1]->completeButton());
  }

  void allFrozenAndDone() {
    serve(200, Json::array({panelMilestone("a", "completed", true), panelMilestone("b", "completed", true)}));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "milestones", &cubit);
    QCOMPARE(panel.milestonesCard()->subtitle(), QStringLiteral("🔒 2/2 complete"));
    QVERIFY(panel.milestonesCard()->findChild<QLabel*>("spineFrozen"));
    auto* bar = panel.milestonesCard()->findChild<QProgressBar*>("milestoneProgress");
    QCOMPARE(bar->property("hvFill").value<QColor>(), AppTheme::success(false));
  }

  void statusIcons_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("icon");
    QTest::newRow("completed") << "completed"
                               << "✅";
    QTest::newRow("in-progress") << "in-progress"
                                 << "🔄";
    QTest::newRow("overdue") << "overdue"
                             << "⚠️";
    QTest::newRow("other") << "Completed"
                           << "⏳";
    QTest::newRow("none") << QString() << "⏳";
  }
  void statusIcons() {
    QFETCH(QString, status);
    QFETCH(QString, icon);
    QCOMPARE(milestoneStatusIcon(status.isNull() ? std::nullopt : std::optional<QString>(status)), icon);
  }

  void priorityBadges_data() {
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("tone");
    QTest::newRow("High") << "High"
                          << "H"
                          << "danger";
    QTest::newRow("MEDIUM") << "MEDIUM"
                            << "M"
                            << "warning";
    QTest::newRow("low") << "low"
                         << "l"
                         << "muted";
  }
  void priorityBadges() {
    QFETCH(QString, priority);
    QFETCH(QString, letter);
    QFETCH(QString, tone);
    _PriorityBadge badge(priority);
    QCOMPARE(badge.letter(), letter);
    const QColor expected = tone == "danger"    ? AppTheme::danger(false)
                            : tone == "warning" ? AppTheme::warning(false)
                                                : AppTheme::muted(false);
    QCOMPARE(badge.color(), expected);
  }

  // A tick moves the box at once, saves the whole checklist, and keeps the row open.
  void tickKeepsRowOpen() {
    serve(200);
    server_->canned("PUT", kPanelBase + "/milestones/b", FakeResponse::json(200, panelMilestone("b", "x", false)));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "milestones", &cubit);
    panel.milestonesCard()->rows()[1]->header()->click();
    QVERIFY(panel.milestonesCard()->rows()[1]->isExpanded());
    panel.milestonesCard()->rows()[1]->checklist()[0]->box()->click();
    QTRY_COMPARE(count("PUT", kPanelBase + "/milestones/b"), 1);
    QCOMPARE(server_->requests().at(4).json()["checklistItems"][0]["done"].dump(), std::string("true"));
    QVERIFY(panel.milestonesCard()->rows()[1]->isExpanded());
    QVERIFY(panel.milestonesCard()->rows()[1]->checklist()[0]->box()->isChecked());
    QCOMPARE(panel.milestonesCard()->rows()[1]->header()->countText(), QStringLiteral("[2/2]"));
  }

  void markComplete() {
    serve(200);
    server_->canned("PUT", kPanelBase + "/milestones/b", FakeResponse::json(200, panelMilestone("b", "x", false)));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "milestones", &cubit);
    panel.milestonesCard()->rows()[1]->setExpanded(true);
    panel.milestonesCard()->rows()[1]->completeButton()->click();
    QTRY_COMPARE(count("GET", kPanelBase + "/milestones"), 2);
    QCOMPARE(server_->requests().at(4).json().dump(), Json({{"status", "completed"}}).dump());
  }

  void addForm_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");     // empty: nothing sent
    QTest::addColumn<QString>("message");  // empty: none
    QTest::newRow("blank title") << "   "
                                 << "d"
                                 << "HIGH" << 201 << ""
                                 << "";
    QTest::newRow("title only") << "  Beta  "
                                << ""
                                << "MEDIUM" << 201 << R"({"title":"Beta","priority":"MEDIUM"})"
                                << "";
    QTest::newRow("spaces description") << "Beta"
                                        << "   "
                                        << "LOW" << 201 << R"({"title":"Beta","description":"","priority":"LOW"})"
                                        << "";
    QTest::newRow("refused") << "Beta"
                             << "Soon"
                             << "HIGH" << 500 << R"({"title":"Beta","description":"Soon","priority":"HIGH"})"
                             << "Failed to create milestone: ApiException: nope (Status: 500)";
  }
  void addForm() {
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, priority);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, message);
    serve(200);
    server_->canned("POST", kPanelBase + "/milestones",
                    panelAnswer(status == 201 ? 200 : status, panelMilestone("new", "planned", false)));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "milestones", &cubit);
    _MilestonesCard* card = panel.milestonesCard();
    QSignalSpy messages(card, &_MilestonesCard::messageShown);
    card->addMilestoneButton()->click();
    QVERIFY(card->form()->isVisibleTo(card));
    card->form()->titleField()->setText(title);
    card->form()->descriptionField()->setText(description);
    for (auto* chip : card->form()->findChildren<QPushButton*>())
      if (chip->text() == priority) chip->click();
    await(card->saveMilestone());
    QCOMPARE(count("POST", kPanelBase + "/milestones"), body.isEmpty() ? 0 : 1);
    if (!body.isEmpty()) QCOMPARE(QString::fromUtf8(server_->requests().at(4).body), body);
    if (message.isEmpty()) {
      QCOMPARE(messages.count(), 0);
      if (!body.isEmpty()) QTRY_COMPARE(count("GET", kPanelBase + "/milestones"), 2);
    } else {
      QCOMPARE(messages.value(0).value(0).toString(), message);
      QVERIFY(card->form()->isVisibleTo(card));
      QCOMPARE(card->form()->titleField()->text(), title);
    }
  }

  void addIgnoresSecondPress() {
    serve(200);
    std::shared_ptr<DeferredReply> held;
    server_->route("POST", kPanelBase + "/milestones", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { held = std::move(r); });
    });
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", false, "milestones", &cubit);
    _MilestonesCard* card = panel.milestonesCard();
    card->setShowAddForm(true);
    card->form()->titleField()->setText("Once");
    card->form()->addButton()->click();
    QTRY_VERIFY(held);
    // Return in the field is another way to press Add.
    QTest::keyClick(card->form()->titleField(), Qt::Key_Return);
    (void)card->saveMilestone();
    held->send(FakeResponse::json(200, panelMilestone("new", "planned", false)));
    QTRY_COMPARE(count("GET", kPanelBase + "/milestones"), 2);
    QCOMPARE(count("POST", kPanelBase + "/milestones"), 1);
  }

  void freeze_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("frozen") << 200 << "";
    QTest::newRow("refused") << 409 << "Failed to freeze spine: ApiException: nope (Status: 409)";
  }
  void freeze() {
    QFETCH(int, status);
    QFETCH(QString, message);
    serve(200);
    std::shared_ptr<DeferredReply> held;
    server_->route("POST", kPanelBase + "/spine/freeze", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { held = std::move(r); });
    });
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    SpineFreezeButton button("p1", true, &cubit);
    QSignalSpy messages(&button, &SpineFreezeButton::messageShown);
    button.click();
    QTRY_VERIFY(held);
    QVERIFY(button.isBusy());
    QVERIFY(!button.isEnabled());
    (void)button.freeze();  // a second press while busy
    held->send(panelAnswer(status, Json::object()));
    QTRY_VERIFY(!button.isBusy());
    QVERIFY(button.isEnabled());
    QCOMPARE(count("POST", kPanelBase + "/spine/freeze"), 1);
    if (message.isEmpty()) {
      QTRY_COMPARE(count("GET", kPanelBase + "/milestones"), 2);
      QCOMPARE(messages.count(), 0);
    } else {
      QCOMPARE(messages.value(0).value(0).toString(), message);
      QCOMPARE(count("GET", kPanelBase + "/milestones"), 1);
    }
  }

  void keyboard_data() {
    QTest::addColumn<QString>("section");
    for (const char* s : {"vision", "scope", "tech", "milestones"}) QTest::newRow(s) << QString(s);
  }
  void keyboard() {
    QFETCH(QString, section);
    serve(200);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    QWidget window;
    auto* panel = new VisionWorkspacePanel("p1", false, section, &cubit, &window);
    panel->resize(560, 640);
    window.resize(560, 640);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (section == "milestones") panel->milestonesCard()->rows()[1]->setExpanded(true);
    const auto findings = auditKeyboard(panel);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    if (section == "milestones") {
      // Return on a header opens the row; Escape closes the add form.
      _MilestoneRow* row = panel->milestonesCard()->rows()[0];
      row->header()->setFocus();
      QTest::keyClick(row->header(), Qt::Key_Return);
      QTRY_VERIFY(row->isExpanded());
      panel->milestonesCard()->addMilestoneButton()->click();
      QTRY_VERIFY(panel->milestonesCard()->form()->titleField()->hasFocus());
      QTest::keyClick(panel->milestonesCard()->form()->titleField(), Qt::Key_Escape);
      QVERIFY(!panel->milestonesCard()->form()->isVisibleTo(panel));
    }
  }

  void renders_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("status");
    for (const bool dark : {false, true})
      for (const char* s : {"vision", "scope", "tech", "milestones"}) {
        QTest::addRow("%s %s", s, dark ? "dark" : "light") << dark << QString(s) << 200;
        QTest::addRow("%s %s empty", s, dark ? "dark" : "light") << dark << QString(s) << 404;
        QTest::addRow("%s %s failed", s, dark ? "dark" : "light") << dark << QString(s) << 500;
      }
  }
  void renders() {
    QFETCH(bool, dark);
    QFETCH(QString, section);
    QFETCH(int, status);
    AppTheme::apply(AppTheme::build(dark));
    serve(status);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    VisionWorkspacePanel panel("p1", dark, section, &cubit);
    panel.resize(560, section == "milestones" ? 620 : 420);
    if (section == "milestones" && status == 200) {
      panel.milestonesCard()->rows()[1]->setExpanded(true);
      panel.milestonesCard()->setShowAddForm(true);
    }
    panel.show();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();  // the nested layouts settle before the grab
    const QString kind = status == 200 ? "" : status == 404 ? "_empty" : "_failed";
    QVERIFY(saveRender(&panel, "screenshots/vision",
                       QStringLiteral("%1%2_%3").arg(section, kind, dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_MAIN(VisionPanelTest)
#include "test_vision_panel.moc"
