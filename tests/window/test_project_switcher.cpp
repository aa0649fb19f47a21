// The project switcher: which projects it lists and in what order, the note that stands
// in for an empty list, the chip's text in every project state, and the panel's rows and
// template entry over a project container fed by the fake service.
#include "async_test.h"
#include "dialog_driver.h"
#include "project_service_rig.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "test_gate.h"
#include "theme/app_theme.h"
#include "window/ui/project_switcher.h"
#include "window/ui/project_switcher_ranking.h"

#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <map>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kHome = QString::fromLatin1(kDefaultProjectId);

/// "id:name:updated:created:flags"; times in epoch ms, empty for none; flags "d" = default.
Project parse(const QString& spec) {
  const QStringList f = spec.split(':');
  Project p;
  p.projectId = f.value(0);
  p.name = f.value(1);
  if (!f.value(2).isEmpty()) p.updatedAt = QDateTime::fromMSecsSinceEpoch(f.value(2).toLongLong());
  if (!f.value(3).isEmpty()) p.createdAt = QDateTime::fromMSecsSinceEpoch(f.value(3).toLongLong());
  p.isDefault = f.value(4).contains('d');
  return p;
}

QStringList ids(const QList<Project>& projects) {
  QStringList out;
  for (const auto& p : projects) out << p.projectId;
  return out;
}

/// A template answer the test gives by hand.
struct HeldAnswer {
  std::shared_ptr<TestGate> trigger = std::make_shared<TestGate>();
  int asked = 0;
  std::function<QCoro::Task<bool>()> gate() {
    return [this]() -> QCoro::Task<bool> {
      ++asked;
      const std::shared_ptr<TestGate> held = trigger;
      const bool yes = co_await qCoro(held.get(), &TestGate::opened);
      co_return yes;
    };
  }
  void answer(bool yes) { trigger->open(yes); }
  // Asks still open when the test ends are answered no, so their coroutines end too.
  ~HeldAnswer() { trigger->open(false); }
};

}  // namespace

class ProjectSwitcherTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProjectServiceRig> rig_;
  ProjectCubit* cubit_ = nullptr;

  ProjectSwitcherServices services(HeldAnswer& held) {
    return {
        .canUseTemplates = held.gate(),
        .startFromTemplate = [](QPointer<QWidget>) -> QCoro::Task<std::optional<Project>> { co_return std::nullopt; },
        .lastOpened = [](const QString&) -> std::int64_t { return 0; }};
  }

 private slots:
  void init() {
    rig_ = std::make_unique<ProjectServiceRig>();
    QVERIFY(rig_->server.isListening());
    rig_->listed = {projectJson(kHome, "Home"), projectJson("p1", "Alpha", "The first one"), projectJson("p2", "Beta")};
    cubit_ = rig_->cubit.get();
  }
  void cleanup() {
    closeOpenDialogs();
    rig_.reset();
  }

  // --- Which projects, in which order --------------------------------------------------

  void filterAndRank_data() {
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QString>("homeId");  // the remembered home project, "" for none
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("opened");  // "id=ms,..." last-opened times
    QTest::addColumn<QStringList>("expected");

    const QStringList three = {"a:Alpha:100::", "b:Beta:300::", "c:Gamma:200::"};
    QTest::newRow("update times, newest first") << three << ""
                                                << ""
                                                << "" << QStringList{"b", "c", "a"};
    QTest::newRow("opened here beats the service's times") << three << ""
                                                           << ""
                                                           << "a=500,c=1000" << QStringList{"c", "a", "b"};
    QTest::newRow("creation time without an update time")
        << QStringList{"a:Alpha:100::", "b:Beta::500:", "c:Gamma:::"} << ""
        << ""
        << "" << QStringList{"b", "a", "c"};
    QTest::newRow("equal ranks keep the service's order")
        << QStringList{"x:X:7::", "y:Y:7::", "z:Z:7::", "w:W:::", "v:V:::"} << ""
        << ""
        << "" << QStringList{"x", "y", "z", "w", "v"};
    QTest::newRow("default flag, home id and remembered home are never listed")
        << QStringList{"a:Alpha:1::d", QString(kHome) + ":Home:9::", "h:My home:8::", "b:Beta:2::"} << "h"
        << ""
        << "" << QStringList{"b"};
    QTest::newRow("case-blind name match") << three << ""
                                           << "AL"
                                           << "" << QStringList{"a"};
    QTest::newRow("surrounding blanks are trimmed") << three << ""
                                                    << "  gam \t"
                                                    << "" << QStringList{"c"};
    QTest::newRow("blanks only list everything") << three << ""
                                                 << "   "
                                                 << "" << QStringList{"b", "c", "a"};
    QTest::newRow("no match") << three << ""
                              << "delta"
                              << "" << QStringList{};
  }
  void filterAndRank() {
    QFETCH(QStringList, projects);
    QFETCH(QString, homeId);
    QFETCH(QString, query);
    QFETCH(QString, opened);
    QFETCH(QStringList, expected);
    QList<Project> list;
    for (const QString& s : projects) list << parse(s);
    std::map<QString, std::int64_t> times;
    for (const QString& pair : opened.split(',', Qt::SkipEmptyParts))
      times[pair.section('=', 0, 0)] = pair.section('=', 1).toLongLong();
    const LastOpenedLookup lookup = [&](const QString& id) -> std::int64_t {
      return times.count(id) ? times.at(id) : 0;
    };
    const auto home = homeId.isEmpty() ? std::nullopt : std::optional<QString>(homeId);
    QCOMPARE(ids(switcherProjects(list, home, query, lookup)), expected);
  }

  void emptyNote_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("note");
    QTest::newRow("no search") << ""
                               << "No projects yet.";
    QTest::newRow("quoted as typed") << "  Zeta "
                                     << "No projects match \"  Zeta \".";
    QTest::newRow("blanks only") << "   "
                                 << "No projects match \"   \".";
  }
  void emptyNote() {
    QFETCH(QString, query);
    QFETCH(QString, note);
    QCOMPARE(switcherEmptyNote(query), note);
  }

  void avatarLetter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::newRow("first letter upper-cased") << "  alpha"
                                              << "A";
    QTest::newRow("nothing left") << "   "
                                  << "?";
    QTest::newRow("outside the basic plane kept whole")
        << QString::fromUtf8("\xF0\x9D\x90\x80x") << QString::fromUtf8("\xF0\x9D\x90\x80");
  }
  void avatarLetter() {
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QCOMPARE(switcherAvatarLetter(name), letter);
  }

  // --- The chip ------------------------------------------------------------------------

  void activeRealProject_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("expected");  // "" for none
    QTest::newRow("initial") << 0 << "";
    QTest::newRow("list loading") << 1 << "";
    QTest::newRow("list shown") << 2 << "";
    QTest::newRow("project opening") << 3 << "";
    QTest::newRow("home project open") << 4 << "";
    QTest::newRow("real project open") << 5 << "p1";
    QTest::newRow("opening failed") << 6 << "";
  }
  void activeRealProject() {
    QFETCH(int, which);
    QFETCH(QString, expected);
    Project home = parse(QString(kHome) + ":Home:::d");
    Project real = parse("p1:Alpha:::");
    const ProjectState states[] = {ProjectsInitial{},
                                   ProjectsLoading{},
                                   ProjectsLoaded{.projects = {real}},
                                   ProjectDetailLoading{.projectId = "p1"},
                                   ProjectDetailLoaded{.project = home},
                                   ProjectDetailLoaded{.project = real},
                                   ProjectDetailError{.projectId = "p1", .message = "no"}};
    const auto got = ProjectSwitcher::_activeRealProject(states[which]);
    QCOMPARE(got ? got->projectId : QString(), expected);
  }

  void chipFollowsTheContainer() {
    HeldAnswer held;
    ProjectSwitcher chip(*cubit_, services(held));
    QCOMPARE(chip.label(), QStringLiteral("HALVENOR"));
    await(cubit_->selectProject("p1"));
    QCOMPARE(chip.label(), QStringLiteral("P1"));
    QCOMPARE(chip.accessibleName(), QStringLiteral("Project: P1"));
    await(cubit_->selectProject(kHome));
    QCOMPARE(chip.label(), QStringLiteral("HALVENOR"));
  }

  // --- The panel -----------------------------------------------------------------------

  void panelRowsAndSearch() {
    await(cubit_->loadProjects());
    HeldAnswer held;
    QWidget window;
    auto* chip = new ProjectSwitcher(*cubit_, services(held), &window);
    window.resize(400, 60);
    window.show();
    chip->_open();
    SwitcherPanel* panel = chip->panel();
    QVERIFY(panel);
    QVERIFY(panel->searchField()->hasFocus() || QApplication::focusWidget() == panel->searchField());
    SwitcherListModel* model = panel->model();
    // Home, a divider, then Alpha and Beta in the service's order (no times anywhere).
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->kindAt(0), SwitcherListModel::Kind::Home);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Halvenor — Home"));
    QCOMPARE(model->kindAt(1), SwitcherListModel::Kind::Divider);
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Alpha"));
    QCOMPARE(model->index(2, 0).data(SwitcherListModel::DescriptionRole).toString(), QStringLiteral("The first one"));

    QTest::keyClicks(panel->searchField(), " zz ");
    // Nothing listed: the note follows Home directly, quoting the search as typed.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->kindAt(1), SwitcherListModel::Kind::Note);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("No projects match \" zz \"."));

    panel->searchField()->setText("bet");
    QCOMPARE(model->rowCount(), 3);
    // Enter opens the first project listed, and the panel closes first.
    QPointer<SwitcherPanel> guard(panel);
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    QTRY_VERIFY(!guard);
    QTRY_COMPARE(chip->label(), QStringLiteral("P2"));
  }

  // The New Project dialog keeps its Create button in view however much is typed.
  void newProjectKeepsCreateInView() {
    await(cubit_->loadProjects());
    HeldAnswer held;
    QWidget window;
    auto* chip = new ProjectSwitcher(*cubit_, services(held), &window);
    window.resize(400, 60);
    window.show();
    chip->_open();
    QVERIFY(chip->panel());
    chip->panel()->_newProject();
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialogs<QDialog>().value(0)) != nullptr);
    auto* panel = dialog->findChild<WsAiCreatePanel*>();
    QVERIFY(panel);
    const auto submitShows = [&] {
      QPushButton* create = panel->submitButton();
      const QRect at(create->mapTo(dialog, QPoint(0, 0)), create->size());
      return create->isVisible() && dialog->rect().contains(at);
    };
    QTRY_VERIFY(submitShows());
    QString text;
    for (int i = 0; i < 14; ++i) text += QStringLiteral("A line of the project's description %1\n").arg(i);
    panel->field()->setPlainText(text);
    QTRY_VERIFY2(submitShows(), qPrintable(QStringLiteral("dialog %1 px high").arg(dialog->height())));
    dialog->reject();
  }

  void noProjectsNoDivider() {
    rig_->listed = {projectJson(kHome, "Home")};
    await(cubit_->loadProjects());
    HeldAnswer held;
    ProjectSwitcher chip(*cubit_, services(held));
    chip.show();
    chip._open();
    SwitcherListModel* model = chip.panel()->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->kindAt(0), SwitcherListModel::Kind::Home);
    QCOMPARE(model->kindAt(1), SwitcherListModel::Kind::Note);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("No projects yet."));
  }

  void templateEntryOnlyAfterATrueAnswer_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("granted") << true;
    QTest::newRow("refused or failed") << false;
  }
  void templateEntryOnlyAfterATrueAnswer() {
    QFETCH(bool, answer);
    HeldAnswer held;
    ProjectSwitcher chip(*cubit_, services(held));
    chip.show();
    chip._open();
    SwitcherPanel* panel = chip.panel();
    QCOMPARE(held.asked, 1);
    QVERIFY(!panel->templateButton()->isVisibleTo(panel));
    QSignalSpy checked(panel, &SwitcherPanel::templatesChecked);
    held.answer(answer);
    QVERIFY(checked.count() == 1 || checked.wait());
    QCOMPARE(panel->templateButton()->isVisibleTo(panel), answer);
    QCOMPARE(panel->canUseTemplates(), answer);
  }

  void homeEntryClosesTheProject() {
    await(cubit_->loadProjects());
    await(cubit_->selectProject("p1"));
    HeldAnswer held;
    ProjectSwitcher chip(*cubit_, services(held));
    chip.show();
    chip._open();
    chip.panel()->activateRow(0);
    QVERIFY(!chip.panel() || !chip.panel()->isVisible());
    QTRY_COMPARE(chip.label(), QStringLiteral("HALVENOR"));
  }

  void screenshots() {
    await(cubit_->loadProjects());
    await(cubit_->selectProject("p1"));
    HeldAnswer held;
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QWidget window;
      auto* chip = new ProjectSwitcher(*cubit_, services(held), &window);
      window.resize(300, 40);
      window.show();
      chip->_open();
      held.answer(true);
      QTRY_VERIFY(chip->panel()->canUseTemplates());
      QCoreApplication::processEvents();
      const QString mode = dark ? "dark" : "light";
      QVERIFY(chip->panel()->grab().save(screenshotDir() + "/switcher_panel-" + mode + ".png"));
      QVERIFY(chip->grab().save(screenshotDir() + "/switcher_chip-" + mode + ".png"));
      chip->panel()->close();
      held = HeldAnswer{};
    }
  }
};

HV_TEST_MAIN(ProjectSwitcherTest)
#include "test_project_switcher.moc"
