// The skills board, viewer and editor over a fake skills service: columns and dealing,
// the moves between list, viewer, editor and create form, the viewer's choice of view
// per file and its one fetch per file, the editor's save and AI rewrite, and the mended
// faults (a failed load with Retry, a refused delete that puts the card back).
#include "async_test.h"
#include "keyboard_audit.h"
#include "notes/skills_cubit.h"
#include "notes/ui/focused_skill_editor.h"
#include "notes/ui/skill_controls.h"
#include "notes/ui/skill_detail_view.h"
#include "notes/ui/workspace_skills_panel.h"
#include "platform/url_launcher.h"
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "shared/ui/ws_filter_chip.h"
#include "skills_fake_service.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::skills;
using namespace hv::test;

namespace {

/// A window with a snack-bar host around a board over a container loaded from the
/// fake service's skills.
struct SkillsRig {
  SkillsFakeService service;
  SkillsCubit cubit;
  Observable<int> addTrigger{0};
  QWidget window;
  WorkspaceSkillsPanel* panel = nullptr;
  SnackBarHost* snacks = nullptr;

  explicit SkillsRig(Json skills = Json::array({skillJson("alpha", "debug", {"docs/guide.md", "scripts/run.sh"}),
                                                skillJson("beta", "ops"), skillJson("gamma", "debug")})) {
    service.skills = std::move(skills);
    await(cubit.loadSkills(QStringLiteral("p1")));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    panel = new WorkspaceSkillsPanel(&addTrigger, &cubit, &window);
    column->addWidget(panel);
    snacks = new SnackBarHost(&window);
    window.resize(900, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  [[nodiscard]] _SkillsBoard* board() const { return panel->board(); }
  [[nodiscard]] const SkillsLoaded& state() const { return std::get<SkillsLoaded>(cubit.state()); }
};

QStringList cardNames(const QList<_SkillCard*>& cards) {
  QStringList names;
  for (const _SkillCard* c : cards) names << c->skill().name;
  return names;
}

SkillRecord skillRecord(const QString& name, const QStringList& files = {}, std::optional<QString> instruction = {}) {
  SkillRecord s;
  s.name = name;
  s.files = files;
  s.instruction = std::move(instruction);
  return s;
}

}  // namespace

class SkillsBoardTest : public QObject {
  Q_OBJECT

 private slots:
  void columnCount_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("239") << 239 << 1;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("480") << 480 << 2;
    QTest::newRow("719") << 719 << 2;
    QTest::newRow("1440") << 1440 << 6;
    QTest::newRow("4000") << 4000 << 6;
  }
  void columnCount() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(skillColumnCount(width), columns);
  }

  void sevenSkillsInThreeColumns() {
    const QList<QList<int>> dealt = dealSkillColumns(7, 3);
    QCOMPARE(dealt, (QList<QList<int>>{{0, 3, 6}, {1, 4}, {2, 5}}));
    Json skills = Json::array();
    for (int i = 0; i < 7; ++i) skills.push_back(skillJson(QStringLiteral("s%1").arg(i)));
    SkillsRig rig(skills);
    rig.window.resize(3 * 240 + 40, 600);
    QTRY_COMPARE(rig.board()->columns().size(), 3);
    QCOMPARE(cardNames(rig.board()->columns().at(0)), (QStringList{"s0", "s3", "s6"}));
    QCOMPARE(cardNames(rig.board()->columns().at(1)), (QStringList{"s1", "s4"}));
    QCOMPARE(cardNames(rig.board()->columns().at(2)), (QStringList{"s2", "s5"}));
  }

  void cardsShowWhatTheSkillHas() {
    Json bare = skillJson("bare", "x", {}, false, false);
    bare["description"] = "";
    SkillsRig rig(Json::array({skillJson("kept"), bare}));
    const QList<_SkillCard*> cards = rig.board()->cards();
    QCOMPARE(cardNames(cards), (QStringList{"kept", "bare"}));
    QVERIFY(cards.at(0)->descriptionLabel() && !cards.at(0)->inMemoryRow());
    QVERIFY(!cards.at(1)->descriptionLabel() && cards.at(1)->inMemoryRow());
    QCOMPARE(cards.at(1)->inMemoryRow()->toolTip(), QStringLiteral("In-memory only — will not survive restart"));
  }

  void categoryStrip() {
    SkillsRig rig(Json::array({skillJson("a", "all"), skillJson("b", "debug")}));
    QVERIFY(rig.board()->categoryStrip()->isVisibleTo(rig.board()));
    QList<WsFilterChipWidget*> chips = rig.board()->categoryChips();
    QStringList labels;
    for (auto* c : chips) labels << c->text();
    // A category called "all" reads "all" too, and selects that category.
    QCOMPARE(labels, (QStringList{"all", "all", "#debug"}));
    QVERIFY(chips.at(0)->isSelected());
    chips.at(1)->click();
    QCOMPARE(rig.state().selectedCategory, std::optional<QString>(QStringLiteral("all")));
    QCOMPARE(rig.board()->cards().size(), 1);
    rig.board()->categoryChips().at(1)->click();  // the selected chip clears the filter
    QCOMPARE(rig.state().selectedCategory, std::nullopt);
    // Deleting the only categorised skills hides the strip.
    await(rig.cubit.deleteSkill(QStringLiteral("a")));
    await(rig.cubit.deleteSkill(QStringLiteral("b")));
    QVERIFY(!rig.board()->categoryStrip()->isVisibleTo(rig.board()));
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("first"));
  }

  void noMatchWhenTheCategoryEmpties() {
    SkillsRig rig;
    rig.cubit.selectCategory(QStringLiteral("ops"));
    await(rig.cubit.deleteSkill(QStringLiteral("beta")));
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("noMatch"));
  }

  // A failed load shows the error with Retry, never "Create your first skill".
  void aFailedLoadShowsRetry() {
    SkillsRig rig(Json::array());
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("first"));
    rig.service.failing << QStringLiteral("list");
    await(rig.cubit.loadSkills());
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("error"));
    QVERIFY(rig.board()->errorLabel()->text().contains(QStringLiteral("503")));
    QVERIFY(!rig.board()->categoryStrip()->isVisibleTo(rig.board()));
    rig.service.failing.clear();
    rig.service.skills = Json::array({skillJson("back")});
    static_cast<QPushButton*>(rig.board()->retryButton())->click();
    QTRY_COMPARE(rig.board()->bodyKind(), QStringLiteral("cards"));
  }

  // A delete the service refuses puts the card back and says so.
  void aRefusedDeleteIsTold() {
    SkillsRig rig;
    rig.service.failing << QStringLiteral("delete");
    rig.board()->cards().at(1)->deleteButton()->click();
    QTRY_VERIFY(!rig.board()->lastNotice().isEmpty());
    QCOMPARE(cardNames(rig.board()->cards()), (QStringList{"alpha", "beta", "gamma"}));
    QTRY_COMPARE(rig.snacks->currentText(), rig.board()->lastNotice());
  }

  void viewTransitions() {
    SkillsRig rig;
    auto* board = rig.board();
    board->cards().at(0)->click();
    QCOMPARE(board->bodyKind(), QStringLiteral("viewer"));
    QVERIFY(board->categoryStrip()->isVisibleTo(board));  // the strip stays
    QTRY_VERIFY(!board->viewer()->isLoading());
    board->viewer()->editButton()->click();
    QCOMPARE(board->bodyKind(), QStringLiteral("editor"));
    QVERIFY(!board->viewedSkill());
    // The add trigger covers the editor; closing the form opens it afresh, unsaved text gone.
    board->editor()->textField()->setPlainText(QStringLiteral("unsaved"));
    rig.addTrigger.set(rig.addTrigger.value() + 1);
    QCOMPARE(board->bodyKind(), QStringLiteral("create"));
    QVERIFY(!board->editor());
    board->createPanel()->cancelButton()->click();
    QCOMPARE(board->bodyKind(), QStringLiteral("editor"));
    QVERIFY(board->editor()->textField()->toPlainText() != QStringLiteral("unsaved"));
    QVERIFY(!board->editor()->isDirty());
    // Closing the editor goes back to the list, not to the viewer.
    board->closeEditor();
    QCOMPARE(board->bodyKind(), QStringLiteral("cards"));
  }

  void createWithAi() {
    SkillsRig rig;
    auto* board = rig.board();
    board->openCreate();
    WsAiCreatePanel* form = board->createPanel();
    QVERIFY(!board->categoryStrip()->isVisibleTo(board));
    rig.service.failing << QStringLiteral("upload");
    form->field()->setPlainText(QStringLiteral("a skill for triage"));
    form->_submit();
    QTRY_VERIFY(form->error());
    QCOMPARE(board->bodyKind(), QStringLiteral("create"));  // stays open, text kept
    QCOMPARE(form->field()->toPlainText(), QStringLiteral("a skill for triage"));
    rig.service.failing.clear();
    form->_submit();
    QTRY_COMPARE(board->bodyKind(), QStringLiteral("cards"));
    QVERIFY(cardNames(board->cards()).contains(QStringLiteral("made1")));
  }

  void deleteFromTheEditorReturnsToTheList() {
    SkillsRig rig;
    rig.board()->editSkill(rig.state().skills.at(1));
    rig.board()->editor()->deleteButton()->click();
    QTRY_COMPARE(rig.board()->bodyKind(), QStringLiteral("cards"));
    QCOMPARE(cardNames(rig.board()->cards()), (QStringList{"alpha", "gamma"}));
  }

  void isBinary_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("binary");
    QTest::newRow("upper-case extension") << "assets/Logo.PNG" << true;
    QTest::newRow("no dot") << "Makefile" << false;
    QTest::newRow("dot in a folder only") << "docs.old/readme" << false;
    QTest::newRow("svg counts") << "icon.svg" << true;
    QTest::newRow("woff2") << "fonts/a.woff2" << true;
    QTest::newRow("markdown") << "docs/guide.md" << false;
  }
  void isBinary() {
    QFETCH(QString, path);
    QFETCH(bool, binary);
    QCOMPARE(_isBinary(path), binary);
  }

  void viewerPrecedence_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<int>("cached");  // -1 absent, 0 failed, 1 text
    QTest::addColumn<int>("kind");
    QTest::newRow("SKILL.md with a body") << kSkillMdPath << "body" << false << -1 << int(SkillViewerKind::Markdown);
    QTest::newRow("SKILL.md empty") << kSkillMdPath << "" << true << -1 << int(SkillViewerKind::EmptyBody);
    QTest::newRow("binary before loading") << "a.png"
                                           << "" << true << -1 << int(SkillViewerKind::Binary);
    QTest::newRow("loading") << "docs/guide.md"
                             << "" << true << -1 << int(SkillViewerKind::Loading);
    QTest::newRow("failed") << "docs/guide.md"
                            << "" << false << 0 << int(SkillViewerKind::CouldNotLoad);
    QTest::newRow("failed while another loads") << "x.sh"
                                                << "" << true << 0 << int(SkillViewerKind::CouldNotLoad);
    QTest::newRow("markdown") << "docs/guide.md"
                              << "" << false << 1 << int(SkillViewerKind::Markdown);
    QTest::newRow("code") << "scripts/run.sh"
                          << "" << false << 1 << int(SkillViewerKind::Code);
    QTest::newRow("unknown extension is code") << "data.xyz"
                                               << "" << false << 1 << int(SkillViewerKind::Code);
  }
  void viewerPrecedence() {
    QFETCH(QString, path);
    QFETCH(QString, instruction);
    QFETCH(bool, loading);
    QFETCH(int, cached);
    QFETCH(int, kind);
    QHash<QString, std::optional<QString>> cache;
    if (cached >= 0) cache.insert(path, cached ? std::optional<QString>(QStringLiteral("text")) : std::nullopt);
    const QSet<QString> inFlight = loading ? QSet<QString>{path} : QSet<QString>{};
    QCOMPARE(int(skillViewerKind(path, instruction, inFlight, cache)), kind);
  }

  void viewerShowsEachFileAndFetchesItOnce() {
    SkillsRig rig(Json::array({skillJson("alpha", "debug", {"scripts/run.sh", "broken.md", "assets/Logo.PNG"})}));
    rig.service.files.insert(QStringLiteral("scripts/run.sh"), QStringLiteral("#!/bin/sh\necho hi"));
    _SkillDetailView view(rig.state().skills.first(), false, &rig.cubit, {}, {});
    QTRY_VERIFY(!view.isLoading());
    QCOMPARE(view.viewerKind(), SkillViewerKind::Markdown);
    view._selectFile(QStringLiteral("scripts/run.sh"));
    QTRY_COMPARE(view.viewerKind(), SkillViewerKind::Code);
    auto* code = qobject_cast<LineNumberedCodeView*>(view.viewerWidget());
    QVERIFY(code);
    QCOMPARE(code->lineCount(), 2);
    // A failed fetch is cached: selecting the file again does not ask again.
    view._selectFile(QStringLiteral("broken.md"));
    QTRY_COMPARE(view.viewerKind(), SkillViewerKind::CouldNotLoad);
    view._selectFile(QStringLiteral("scripts/run.sh"));
    view._selectFile(QStringLiteral("broken.md"));
    QCOMPARE(view.viewerKind(), SkillViewerKind::CouldNotLoad);
    QCOMPARE(view.fetchCount(QStringLiteral("broken.md")), 1);
    QCOMPARE(view.fetchCount(QStringLiteral("scripts/run.sh")), 1);
    // Binary files are never fetched.
    view._selectFile(QStringLiteral("assets/Logo.PNG"));
    QCOMPARE(view.viewerKind(), SkillViewerKind::Binary);
    QCOMPARE(rig.service.count("GET", QStringLiteral("/api/v1/skills/alpha/file-content")), 2);
    const auto fileRequests = rig.service.server.requestsTo(QStringLiteral("/api/v1/skills/alpha/file-content"));
    QCOMPARE(fileRequests.first().queryValue(QStringLiteral("projectId")), QStringLiteral("p1"));
  }

  void viewerWithoutFilesOrBody() {
    SkillsFakeService service;
    service.failing << QStringLiteral("detail");  // the list's record is shown
    SkillsCubit cubit;
    _SkillDetailView view(skillRecord(QStringLiteral("bare"), {}, QString()), false, &cubit, {}, {});
    QTRY_VERIFY(!view.isLoading());
    QCOMPARE(view.viewerKind(), SkillViewerKind::EmptyBody);
    QStringList rows;
    for (int i = 0; i < view.fileList()->count(); ++i) rows << view.fileList()->item(i)->text();
    QCOMPARE(rows, (QStringList{"SKILL.md", "No bundled files"}));
  }

  void editBeforeTheDetailArrivesUsesTheListRecord() {
    SkillsRig rig;
    rig.service.holdNext = QStringLiteral("detail");
    std::optional<SkillRecord> edited;
    _SkillDetailView view(rig.state().skills.first(), false, &rig.cubit, {},
                          [&edited](const SkillRecord& s) { edited = s; });
    QTRY_VERIFY(rig.service.holding());
    view.editButton()->click();
    QVERIFY(edited);
    QCOMPARE(*edited, rig.state().skills.first());
    rig.service.release();
  }

  void onlyWebLinksOpen_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/a" << true;
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("mailto") << "mailto:a@example.com" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "docs/guide.md" << false;
  }
  void onlyWebLinksOpen() {
    QFETCH(QString, href);
    QFETCH(bool, opens);
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    QCOMPARE(openSkillLink(href), opens);
    QCOMPARE(launcher.opened.size(), opens ? 1 : 0);
    UrlLauncher::setInstance(nullptr);
  }

  void aiRequestText() {
    QCOMPARE(skillAiRequestText(QStringLiteral("---\nname: a\n---\nBody"), QStringLiteral("add rollback steps")),
             QStringLiteral("---\nname: a\n---\nBody\n\n---\nUser instruction (apply changes to the skill above): "
                            "add rollback steps"));
  }

  void editorAiRewriteIsAnUnsavedChange() {
    SkillsRig rig;
    _FocusedSkillEditor editor(rig.state().skills.first(), false, &rig.cubit, {}, {}, {});
    QVERIFY(!editor.saveButton()->isActive());
    editor.setAiBarOpen(true);
    QVERIFY(!editor.aiSendButton()->isEnabled());
    editor.aiField()->setText(QStringLiteral("   "));
    QVERIFY(!editor.aiSendButton()->isEnabled());
    editor.textField()->setPlainText(QStringLiteral("edited by hand"));
    editor.aiField()->setText(QStringLiteral("  add rollback steps "));
    QVERIFY(editor.aiSendButton()->isEnabled());
    editor.aiSendButton()->click();
    QTRY_VERIFY(!editor.isAiBusy());
    QCOMPARE(editor.textField()->toPlainText(), QStringLiteral("---\nname: rewritten\n---\nBetter."));
    QVERIFY(editor.isDirty() && editor.saveButton()->isActive());
    QVERIFY(!editor.aiBarOpen());
    QVERIFY(editor.aiField()->text().isEmpty());
    const Json body = rig.service.lastBody("POST", QStringLiteral("/api/v1/skills"));
    QCOMPARE(QString::fromStdString(body["markdown"].get<std::string>()),
             skillAiRequestText(QStringLiteral("edited by hand"), QStringLiteral("add rollback steps")));
    QVERIFY(body["dryRun"] == Json(true));
    QVERIFY(body["projectId"] == Json("p1"));
  }

  void editorAiFailureOnlyStops() {
    SkillsRig rig;
    rig.service.dryRunAnswer.reset();
    _FocusedSkillEditor editor(rig.state().skills.first(), false, &rig.cubit, {}, {}, {});
    const QString before = editor.textField()->toPlainText();
    editor.setAiBarOpen(true);
    editor.aiField()->setText(QStringLiteral("x"));
    editor._sendAiInstruction();
    QTRY_VERIFY(!editor.isAiBusy());
    QCOMPARE(editor.textField()->toPlainText(), before);
    QVERIFY(editor.aiBarOpen() && !editor.isDirty() && !editor.error());
  }

  void editorSave_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("saved") << false;
    QTest::newRow("refused") << true;
  }
  void editorSave() {
    QFETCH(bool, fails);
    Json skill = skillJson("alpha", "debug", {}, false, false);
    SkillsRig rig(Json::array({skill}));
    std::optional<SkillRecord> saved;
    _FocusedSkillEditor editor(rig.state().skills.first(), false, &rig.cubit, {}, {}, [&](const SkillRecord& s) {
      saved = s;
      editor.setSkill(s);
    });
    QCOMPARE(editor.storageLabel()->text(), QStringLiteral("In-memory only"));
    editor.textField()->setPlainText(QStringLiteral("  \n  "));
    editor._save();  // only white space: nothing sent, nothing said
    QVERIFY(!editor.isSaving() && !editor.error());
    if (fails) rig.service.failing << QStringLiteral("update");
    editor.textField()->setPlainText(QStringLiteral("  new body  "));
    editor.saveButton()->click();
    QTRY_VERIFY(!editor.isSaving());
    if (fails) {
      QCOMPARE(editor.error(), std::optional<QString>(QStringLiteral("Service unavailable")));
      QVERIFY(editor.errorStrip()->isVisibleTo(&editor));
      QVERIFY(editor.isDirty());
      QCOMPARE(editor.textField()->toPlainText(), QStringLiteral("  new body  "));
      QVERIFY(!saved);
      editor.textField()->insertPlainText(QStringLiteral("!"));  // typing clears the error
      QVERIFY(!editor.error());
      return;
    }
    QCOMPARE(QString::fromStdString(rig.service.skills[0]["instruction"].get<std::string>()),
             QStringLiteral("new body"));
    QVERIFY(saved && !editor.isDirty() && !editor.saveButton()->isActive());
    QCOMPARE(editor.textField()->toPlainText(), saved->toSkillMd());
    QCOMPARE(editor.storageLabel()->text(), QStringLiteral("Persisted (S3)"));
  }

  void copyTakesTheWholeText() {
    SkillsRig rig;
    _FocusedSkillEditor editor(rig.state().skills.first(), false, &rig.cubit, {}, {}, {});
    editor.textField()->setPlainText(QStringLiteral("  spaced  \n"));
    editor.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("  spaced  \n"));
  }

  void boardIsUsableFromTheKeyboard() {
    SkillsRig rig;
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    _SkillCard* first = rig.board()->cards().first();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("viewer"));
    QTRY_VERIFY(!rig.board()->viewer()->isLoading());
    QTest::keyClick(rig.board()->viewer()->fileList(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("editor"));
    QTest::keyClick(rig.board()->editor()->textField(), Qt::Key_Escape);
    QCOMPARE(rig.board()->bodyKind(), QStringLiteral("cards"));
    const auto findings = auditKeyboard(rig.board());
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }
};

HV_TEST_MAIN(SkillsBoardTest)
#include "test_skills_board.moc"
