// The notes board and the note editor: columns and dealing, previews and tags as the
// user sees them, select mode with its bulk delete, the editor's update hook, summary
// notices, and the mended faults (edits kept through refreshes and failed saves, failed
// AI edits that stop and say why, a note deleted elsewhere closing its editor).
#include "async_test.h"
#include "keyboard_audit.h"
#include "notes/note_text.h"
#include "notes/notes_cubit.h"
#include "notes/ui/focused_note_editor.h"
#include "notes/ui/workspace_notes_panel.h"
#include "notes_fake_service.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

NoteRecord boardNote(const QString& id, QList<NoteItem> items = {}) {
  NoteRecord n;
  n.noteId = id;
  n.title = QStringLiteral("Note ") + id;
  n.items = std::move(items);
  return n;
}

/// A window with a snack-bar host around a board over a project container loaded from
/// the fake service's notes.
struct BoardRig {
  NotesFakeService service;
  ProjectNotesCubit cubit{QStringLiteral("p1")};
  Observable<int> addTrigger{0};
  QWidget window;
  WorkspaceNotesPanel* board = nullptr;
  SnackBarHost* snacks = nullptr;

  explicit BoardRig(Json notes = Json::array({noteJson("a", {"x"}), noteJson("b", {"y"}), noteJson("c", {"x"})})) {
    service.notes = std::move(notes);
    await(cubit.loadNotes());
    auto* column = new QVBoxLayout(&window);
    board = new WorkspaceNotesPanel(QStringLiteral("Atlas"), &addTrigger, &cubit, &window);
    column->addWidget(board);
    snacks = new SnackBarHost(&window);
    window.resize(820, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  [[nodiscard]] const NotesLoaded& state() const { return std::get<NotesLoaded>(cubit.state()); }
  [[nodiscard]] FocusedNoteEditor* openEditor(const QString& id) {
    board->openNote(id);
    return board->editor();
  }
};

}  // namespace

class NotesBoardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }

  void columnsAndDealing_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QList<int>>>("sameColumn");  // rows that share a column
    QTest::newRow("519 px: one column") << 519 << 1 << QList<QList<int>>{{0, 1, 2, 3, 4}};
    QTest::newRow("520 px: two") << 520 << 2 << QList<QList<int>>{{0, 2, 4}, {1, 3}};
    QTest::newRow("780 px: three, dealt round") << 780 << 3 << QList<QList<int>>{{0, 3}, {1, 4}, {2}};
  }
  void columnsAndDealing() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QList<QList<int>>, sameColumn);
    NotesBoardModel model;
    QList<NoteRecord> notes;
    for (int i = 0; i < 5; ++i) notes << boardNote(QString::number(i));
    model.setNotes(notes);
    NotesBoardLook look;
    NotesGridView grid;
    grid.setModel(&model);
    grid.setDelegate(std::make_unique<NoteCardDelegate>(&model, &look, grid.font()));
    grid.resize(width, grid.heightForWidth(width));
    QCOMPARE(MasonryView::columnCount(width, NotesGridView::kColumnWidth), columns);
    QSet<int> lefts;
    for (const QList<int>& rows : sameColumn) {
      const int left = grid.cardRect(rows.first()).left();
      lefts.insert(left);
      for (int r : rows) {
        QCOMPARE(grid.cardRect(r).left(), left);
        QCOMPARE(grid.cardRect(r).height(), NoteCardDelegate::kCardHeight);
      }
      // Top to bottom in dealing order, one card and its gap apart.
      for (qsizetype i = 1; i < rows.size(); ++i)
        QCOMPARE(grid.cardRect(rows[i]).top() - grid.cardRect(rows[i - 1]).top(),
                 NoteCardDelegate::kCardHeight + MasonryView::kGap);
    }
    QCOMPARE(int(lefts.size()), columns);
  }

  void previewCut_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("preview");
    const QString x120(120, QLatin1Char('x'));
    QTest::newRow("120: whole") << x120 << x120;
    QTest::newRow("121 without a space: 120 and …") << x120 + "y" << x120 + "…";
    QTest::newRow("a space at 0 only: cut at 120") << " " + QString(125, 'x') << QString(119, 'x') + "…";
    QTest::newRow("cut at the last space, trimmed")
        << QString(50, 'a') + "  " + QString(100, 'b') << QString(50, 'a') + "…";
    const QString smile = QString::fromUtf8("😀");
    QTest::newRow("never inside a surrogate pair") << QString(119, 'x') + smile + "zz" << QString(119, 'x') + "…";
  }
  void previewCut() {
    QFETCH(QString, value);
    QFETCH(QString, preview);
    QCOMPARE(notePreview(boardNote("p", {NoteItem{std::nullopt, value, false, false}})), preview);
  }

  void previewLines() {
    const NoteRecord note = boardNote("p", {NoteItem{QStringLiteral("Host"), QStringLiteral("db"), false, true},
                                            NoteItem{QStringLiteral("Password"), QStringLiteral("hunter2"), true, true},
                                            NoteItem{std::nullopt, QStringLiteral("plain"), false, false}});
    QCOMPARE(notePreview(note), QStringLiteral("Host: db\nPassword: ••••••••\nplain"));
    const QString smile = QString::fromUtf8("😀");
    QCOMPARE(noteDragTitle(QString(39, 'x') + smile), QString(39, 'x') + "…");
    QCOMPARE(noteDragTitle(QString(40, 'x')), QString(40, 'x'));
  }

  void tagParsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("trimmed, lower-cased, empties dropped")
        << " Alpha, beta,, GAMMA " << QStringList{"alpha", "beta", "gamma"};
    QTest::newRow("duplicates and order kept") << "b,a,b" << QStringList{"b", "a", "b"};
    QTest::newRow("nothing") << " , ," << QStringList{};
  }
  void tagParsing() {
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QCOMPARE(parseNoteTags(text), tags);
  }

  void tagRowFilters() {
    BoardRig rig;
    const auto chips = rig.board->tagChips();
    QStringList labels;
    for (auto* chip : chips) labels << chip->text();
    QCOMPARE(labels, (QStringList{"#all", "#x", "#y"}));
    rig.board->tagChips().at(1)->click();
    QCOMPARE(rig.state().selectedTag, std::optional<QString>("x"));
    QCOMPARE(rig.board->model()->rowCount(), 2);
    rig.board->tagChips().at(1)->click();  // again: every note
    QCOMPARE(rig.state().selectedTag, std::nullopt);
    QCOMPARE(rig.board->model()->rowCount(), 3);
    rig.cubit.selectTag(QStringLiteral("nothing"));
    QCOMPARE(rig.board->bodyKind(), QStringLiteral("filteredEmpty"));
  }

  void selectModeAndBulkDelete() {
    BoardRig rig;
    rig.board->longPressCard(2);
    QVERIFY(rig.board->selectMode());
    QVERIFY(rig.board->selectBar()->isVisible());
    QCOMPARE(rig.board->selectCount()->text(), QStringLiteral("1 note selected"));
    rig.board->tapCard(0);
    QCOMPARE(rig.board->selectCount()->text(), QStringLiteral("2 notes selected"));
    QCOMPARE(rig.board->bulkDeleteButton()->text(), QStringLiteral("Delete (2)"));
    QVERIFY(rig.board->focusedNoteId() == std::nullopt);  // taps tick, they open nothing
    rig.board->tapCard(0);
    rig.board->tapCard(2);  // the last one: select mode ends
    QVERIFY(!rig.board->selectMode());
    QVERIFY(!rig.board->selectBar()->isVisible());

    rig.board->longPressCard(2);
    rig.board->tapCard(0);
    rig.board->bulkDeleteButton()->click();
    QVERIFY(!rig.board->selectMode());
    QTRY_COMPARE(int(rig.service.server.requestsTo("/api/v1/note/a").size()), 1);
    QStringList order;
    for (const auto& r : rig.service.server.requests())
      if (r.method == "DELETE") order << QString::fromLatin1(r.target);
    QCOMPARE(order, (QStringList{"/api/v1/note/c", "/api/v1/note/a"}));  // tick order
    QTRY_COMPARE(rig.board->model()->rowCount(), 1);
  }

  // Leaving select mode from its bar (Delete, or the bar's close) hands keyboard focus
  // back to the cards, not to whatever follows in the window.
  void leavingSelectModeKeepsFocusOnTheCards_data() {
    QTest::addColumn<bool>("deleting");
    QTest::newRow("delete") << true;
    QTest::newRow("cancel") << false;
  }
  void leavingSelectModeKeepsFocusOnTheCards() {
    QFETCH(bool, deleting);
    BoardRig rig;
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.board->longPressCard(0);
    rig.board->bulkDeleteButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), rig.board->bulkDeleteButton());
    if (deleting)
      QTest::keyClick(rig.board->bulkDeleteButton(), Qt::Key_Space);
    else
      rig.board->cancelSelection();
    QVERIFY(!rig.board->selectMode());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.board->grid()));
  }

  // The editor's update hook: unsaved edits of the same note stay; another note, or the
  // same note with nothing edited, rebuilds the fields.
  void editorUpdateHook_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("nextId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("same note, edited: kept") << true << "a"
                                             << "My edit" << true;
    QTest::newRow("same note, clean: rebuilt") << false << "a"
                                               << "Fresh" << false;
    QTest::newRow("another note: rebuilt") << true << "b"
                                           << "Fresh" << false;
  }
  void editorUpdateHook() {
    QFETCH(bool, edited);
    QFETCH(QString, nextId);
    QFETCH(QString, title);
    QFETCH(bool, dirty);
    FocusedNoteEditor editor(boardNote("a", {NoteItem{std::nullopt, QStringLiteral("v"), false, false}}), nullptr, {},
                             {});
    if (edited) {
      editor.titleField()->setFocus();
      editor.titleField()->selectAll();
      QTest::keyClicks(editor.titleField(), QStringLiteral("My edit"));
      QVERIFY(editor.isDirty());
      QCOMPARE(editor.saveButton()->toolTip(), QStringLiteral("Save changes directly"));
    }
    NoteRecord next = boardNote(nextId, {NoteItem{std::nullopt, QStringLiteral("v2"), false, false}});
    next.title = QStringLiteral("Fresh");
    editor.setNote(next);
    QCOMPARE(editor.titleField()->text(), title);
    QCOMPARE(editor.isDirty(), dirty);
  }

  void summariseNotices_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("notice");
    QTest::newRow("done") << false << "Note summarised.";
    QTest::newRow("refused: the reason in full")
        << true << "Not summarised — the note is unchanged. Service unavailable";
  }
  void summariseNotices() {
    QFETCH(bool, fails);
    QFETCH(QString, notice);
    BoardRig rig;
    if (fails) rig.service.failing.insert("summarise");
    FocusedNoteEditor* editor = rig.openEditor("a");
    QVERIFY(editor);
    editor->summariseButton()->click();
    QVERIFY(editor->isSummarising());
    QTRY_VERIFY(!editor->isSummarising());
    QCOMPARE(rig.snacks->currentText(), notice);
  }

  // Fault mended: a failed save used to clear "dirty" and the next rebuild replaced the
  // user's text with the stored note.
  void failedSaveKeepsTheEdits() {
    BoardRig rig;
    rig.service.failing.insert("save");
    FocusedNoteEditor* editor = rig.openEditor("a");
    editor->titleField()->setText(QString());
    QTest::keyClicks(editor->titleField(), QStringLiteral("Edited title"));
    editor->saveButton()->click();
    QTRY_VERIFY(!editor->isSaving());
    QVERIFY(editor->isDirty());
    QCOMPARE(editor->titleField()->text(), QStringLiteral("Edited title"));
    QCOMPARE(rig.snacks->currentText(), QStringLiteral("The note could not be saved. Your edits are kept; try again."));
    // The refresh that follows keeps them too.
    await(rig.cubit.refreshNotes());
    QCOMPARE(rig.board->editor(), editor);
    QCOMPARE(editor->titleField()->text(), QStringLiteral("Edited title"));
  }

  // Fault mended: a failed AI edit used to spin for ever.
  void failedAiEditStopsAndKeepsTheInstruction() {
    BoardRig rig;
    rig.service.failing.insert("update");
    FocusedNoteEditor* editor = rig.openEditor("a");
    editor->aiButton()->click();
    QVERIFY(editor->aiBarOpen());
    QTest::keyClicks(editor->aiField(), QStringLiteral("add backup server"));
    QTest::keyClick(editor->aiField(), Qt::Key_Return);
    QVERIFY(editor->isAiSending());
    QTRY_VERIFY(!editor->isAiSending());
    QVERIFY(editor->aiBarOpen());
    QCOMPARE(editor->aiField()->text(), QStringLiteral("add backup server"));
    QCOMPARE(rig.snacks->currentText(),
             QStringLiteral("The AI could not update the note. Your instruction is kept; try again."));
  }

  void aiEditThatWorksClosesTheBarAndKeepsUnsavedEdits() {
    BoardRig rig;
    FocusedNoteEditor* editor = rig.openEditor("a");
    editor->titleField()->setText(QString());
    QTest::keyClicks(editor->titleField(), QStringLiteral("Mine"));
    editor->aiButton()->click();
    QTest::keyClicks(editor->aiField(), QStringLiteral("shorter"));
    editor->aiSendButton()->click();
    QTRY_VERIFY(!editor->isAiSending());
    QVERIFY(!editor->aiBarOpen());
    QVERIFY(editor->isDirty());
    QCOMPARE(editor->titleField()->text(), QStringLiteral("Mine"));
  }

  // Fault mended: the 5-second refresh used to reload through Loading, which discarded
  // the open editor with its unsaved edits, the tag and select mode.
  void quietRefreshKeepsTheEditorAndTheView() {
    BoardRig rig;
    rig.cubit.selectTag(QStringLiteral("x"));
    FocusedNoteEditor* editor = rig.openEditor("a");
    QTest::keyClicks(editor->titleField(), QStringLiteral(" draft"));
    (*rig.service.find("c"))["title"] = "Changed elsewhere";
    rig.cubit.load();  // as the workspace's poll does
    QTRY_COMPARE(rig.state().notes.at(2).title, QStringLiteral("Changed elsewhere"));
    QCOMPARE(rig.board->editor(), editor);
    QVERIFY(editor->isDirty());
    QCOMPARE(rig.state().selectedTag, std::optional<QString>("x"));
  }

  void noteDeletedElsewhereClosesItsEditor() {
    BoardRig rig;
    QVERIFY(rig.openEditor("b"));
    rig.service.notes.erase(rig.service.notes.begin() + 1);
    await(rig.cubit.refreshNotes());
    QCOMPARE(rig.board->bodyKind(), QStringLiteral("grid"));
    QVERIFY(rig.snacks->currentText().contains(QStringLiteral("was deleted elsewhere")));
  }

  void deleteFromTheEditorReturnsToTheGrid() {
    BoardRig rig;
    FocusedNoteEditor* editor = rig.openEditor("b");
    editor->deleteButton()->click();
    QTRY_COMPARE(rig.board->bodyKind(), QStringLiteral("grid"));
    QCOMPARE(rig.snacks->currentText(), QString());  // no "deleted elsewhere" for one's own delete
    QCOMPARE(rig.board->model()->rowCount(), 2);
  }

  void failedDeleteSaysSoAndTheCardComesBack() {
    BoardRig rig;
    rig.service.failing.insert("delete");
    rig.board->grid()->setCurrentRow(1);
    rig.board->grid()->setFocus();
    QTest::keyClick(rig.board->grid(), Qt::Key_Delete);
    QTRY_COMPARE(rig.snacks->currentText(), QStringLiteral("The note could not be deleted; it is back on the board."));
    QCOMPARE(rig.board->model()->rowCount(), 3);
    QCOMPARE(rig.board->model()->noteAt(1)->noteId, QStringLiteral("b"));
  }

  void secretsAreHiddenRevealedAndCopiedAsEdited() {
    Json note = noteJson("s");
    note["items"] =
        Json::array({Json{{"label", "Password"}, {"value", "hunter2"}, {"obscured", true}, {"copyable", true}}});
    BoardRig rig(Json::array({note}));
    FocusedNoteEditor* editor = rig.openEditor("s");
    const NoteItemRow& row = editor->rows().first();
    QVERIFY(row.secret);
    QCOMPARE(row.secret->echoMode(), QLineEdit::Password);
    row.reveal->click();
    QCOMPARE(row.secret->echoMode(), QLineEdit::Normal);
    row.secret->setText(QStringLiteral("hunter3"));
    row.copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hunter3"));
    QCOMPARE(rig.snacks->currentText(), QStringLiteral("Copied!"));
  }

  void addTriggerOpensTheAddPanelAndAFailureKeepsIt() {
    BoardRig rig;
    rig.service.failing.insert("pin");
    rig.addTrigger.set(1);
    QVERIFY(rig.board->addPanel());
    rig.board->addPanel()->field()->setPlainText(QStringLiteral("Wi-Fi password is guest"));
    rig.board->addPanel()->_submit();
    QTRY_VERIFY(!rig.board->addPanel()->isBusy());
    QCOMPARE(rig.board->addPanel()->error().value_or(QString()),
             QStringLiteral("The note could not be created. Try again in a moment."));
    rig.service.failing.clear();
    rig.board->addPanel()->_submit();
    QTRY_VERIFY(!rig.board->addPanel());
    QCOMPARE(rig.state().notes.first().title, QStringLiteral("Wi-Fi password is guest"));
  }

  void boardIsUsableFromTheKeyboard() {
    BoardRig rig;
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.board->grid()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.board->grid(), Qt::Key_Right);
    QTest::keyClick(rig.board->grid(), Qt::Key_Return);
    QCOMPARE(rig.board->focusedNoteId(), std::optional<QString>("b"));
    QTest::keyClick(rig.board->editor()->titleField(), Qt::Key_Escape);
    QCOMPARE(rig.board->bodyKind(), QStringLiteral("grid"));
    QTest::keyClick(rig.board->grid(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(rig.board->selectMode());
    QTest::keyClick(rig.board->grid(), Qt::Key_Escape);
    QVERIFY(!rig.board->selectMode());
    const auto findings = auditKeyboard(rig.board);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }
};

HV_TEST_MAIN(NotesBoardTest)
#include "test_notes_board.moc"
