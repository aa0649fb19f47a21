// The notes containers against a small fake notes service: tags and the filter
// invariant, quiet refreshes that keep the user's view, results applied to the state
// current when they land, and failures that are reported instead of looking like
// success.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "notes/notes_cubit.h"
#include "notes_fake_service.h"

#include <QTest>

#include <vector>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Every state a container publishes, in order.
struct StateLog {
  std::vector<NotesState> states;
  explicit StateLog(NotesBaseCubit& cubit) {
    QObject::connect(&cubit, &CubitBase::changed, &cubit, [this, &cubit] { states.push_back(cubit.state()); });
  }
  [[nodiscard]] int loadingCount() const {
    return int(std::count_if(states.begin(), states.end(),
                             [](const NotesState& s) { return std::holds_alternative<NotesLoading>(s); }));
  }
};

const NotesLoaded& loadedOf(const NotesBaseCubit& cubit) {
  static const NotesLoaded none;
  const auto* l = std::get_if<NotesLoaded>(&cubit.state());
  return l ? *l : none;
}

QStringList idsOf(const QList<NoteRecord>& notes) {
  QStringList ids;
  for (const auto& n : notes) ids << n.noteId;
  return ids;
}

/// A project container loaded from the service's three notes a (tags x), b (y), c (x, y).
struct LoadedNotes {
  NotesFakeService service;
  ProjectNotesCubit cubit{QStringLiteral("p1")};
  LoadedNotes() {
    service.notes = Json::array({noteJson("a", {"x"}), noteJson("b", {"y"}), noteJson("c", {"x", "y"})});
    await(cubit.loadNotes());
  }
};

}  // namespace

class NotesCubitTest : public QObject {
  Q_OBJECT

 private slots:
  void allTagsOrder_data() {
    QTest::addColumn<QList<QStringList>>("tagsPerNote");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("duplicates once, code-unit order")
        << QList<QStringList>{{"b", "A"}, {"a"}, {"b"}} << QStringList{"A", "a", "b"};
    QTest::newRow("case-sensitive: upper first")
        << QList<QStringList>{{"alpha"}, {"Zeta"}} << QStringList{"Zeta", "alpha"};
    QTest::newRow("Tag and tag are two") << QList<QStringList>{{"tag", "Tag"}} << QStringList{"Tag", "tag"};
    QTest::newRow("no tags") << QList<QStringList>{{}, {}} << QStringList{};
  }
  void allTagsOrder() {
    QFETCH(QList<QStringList>, tagsPerNote);
    QFETCH(QStringList, expected);
    NotesLoaded state;
    for (const QStringList& tags : tagsPerNote) {
      NoteRecord note;
      note.tags = tags;
      state.notes << note;
    }
    QCOMPARE(state.allTags(), expected);
  }

  // After every change of the notes, the board's list is exactly the notes carrying the
  // chosen tag, in order, and the tag stays chosen.
  void filterInvariantAfterChanges_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("tag");  // empty: no filter
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("add, filter x: first, not shown")
        << "add"
        << "x" << QStringList{"new1", "a", "b", "c"} << QStringList{"a", "c"};
    QTest::newRow("add, no filter") << "add"
                                    << "" << QStringList{"new1", "a", "b", "c"} << QStringList{"new1", "a", "b", "c"};
    QTest::newRow("AI update, filter y") << "update"
                                         << "y" << QStringList{"a", "b", "c"} << QStringList{"b", "c"};
    QTest::newRow("save drops tag x from a") << "save"
                                             << "x" << QStringList{"a", "b", "c"} << QStringList{"c"};
    QTest::newRow("delete c, filter x") << "delete"
                                        << "x" << QStringList{"a", "b"} << QStringList{"a"};
    QTest::newRow("delete a and c, filter y") << "deleteMany"
                                              << "y" << QStringList{"b"} << QStringList{"b"};
  }
  void filterInvariantAfterChanges() {
    QFETCH(QString, operation);
    QFETCH(QString, tag);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, shown);
    LoadedNotes f;
    const std::optional<QString> filter = tag.isEmpty() ? std::nullopt : std::optional<QString>(tag);
    f.cubit.selectTag(filter);
    NotesOutcome outcome;
    if (operation == "add") outcome = await(f.cubit.addNote(QStringLiteral("Groceries")));
    if (operation == "update") outcome = await(f.cubit.updateNote(QStringLiteral("b"), QStringLiteral("shorter")));
    if (operation == "save")
      outcome = await(f.cubit.saveNoteDirect(QStringLiteral("a"), QStringLiteral("A"), {}, {QStringLiteral("z")}));
    if (operation == "delete") outcome = await(f.cubit.deleteNote(QStringLiteral("c")));
    if (operation == "deleteMany") outcome = await(f.cubit.deleteNotes({QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(outcome, NotesOutcome());
    const NotesLoaded& s = loadedOf(f.cubit);
    QCOMPARE(idsOf(s.notes), notes);
    QCOMPARE(idsOf(s.filteredNotes), shown);
    QCOMPARE(idsOf(s.filteredNotes), idsOf(notesWithTag(s.notes, s.selectedTag)));
    QCOMPARE(s.selectedTag, filter);
    QVERIFY(!s.isProcessing);
  }

  void selectionFollowsTheOperation_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("selectedAfter");  // empty: none
    QTest::newRow("AI update of another note selects it") << "update b"
                                                          << "b";
    QTest::newRow("save of another note keeps the selection") << "save b"
                                                              << "a";
    QTest::newRow("deleting the selected note clears it") << "delete a"
                                                          << "";
    QTest::newRow("deleting another note keeps it") << "delete b"
                                                    << "a";
  }
  void selectionFollowsTheOperation() {
    QFETCH(QString, operation);
    QFETCH(QString, selectedAfter);
    LoadedNotes f;
    await(f.cubit.updateNote(QStringLiteral("a"), QStringLiteral("select me")));
    QCOMPARE(loadedOf(f.cubit).selectedNote->noteId, QStringLiteral("a"));
    const QString id = operation.section(' ', 1);
    if (operation.startsWith("update")) await(f.cubit.updateNote(id, QStringLiteral("i")));
    if (operation.startsWith("save")) await(f.cubit.saveNoteDirect(id, QStringLiteral("T"), {}, {}));
    if (operation.startsWith("delete")) await(f.cubit.deleteNote(id));
    const auto& selected = loadedOf(f.cubit).selectedNote;
    QCOMPARE(selected ? selected->noteId : QString(), selectedAfter);
  }

  // Fault mended: a failure used to look like success (the edit silently dropped, the
  // deleted note gone from the board though the service kept it).
  void failuresAreReportedAndNothingIsLost_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<QString>("message");
    QTest::newRow("save") << "save"
                          << "save"
                          << "The note could not be saved. Your edits are kept; try again.";
    QTest::newRow("AI update") << "update"
                               << "update"
                               << "The AI could not update the note. Your instruction is kept; try again.";
    QTest::newRow("add") << "add"
                         << "pin"
                         << "The note could not be created. Try again in a moment.";
    QTest::newRow("delete: back in its place") << "delete"
                                               << "delete"
                                               << "The note could not be deleted; it is back on the board.";
    QTest::newRow("bulk delete: both back in order") << "deleteMany"
                                                     << "delete"
                                                     << "2 notes could not be deleted; they are back on the board.";
    QTest::newRow("summary: the service's reason") << "summarise"
                                                   << "summarise"
                                                   << "Service unavailable";
  }
  void failuresAreReportedAndNothingIsLost() {
    QFETCH(QString, operation);
    QFETCH(QString, failingCall);
    QFETCH(QString, message);
    LoadedNotes f;
    f.cubit.selectTag(QStringLiteral("x"));
    const NotesLoaded before = loadedOf(f.cubit);
    f.service.failing.insert(failingCall);
    NotesOutcome outcome;
    if (operation == "save")
      outcome = await(f.cubit.saveNoteDirect(QStringLiteral("a"), QStringLiteral("Edited"), {}, {}));
    if (operation == "update") outcome = await(f.cubit.updateNote(QStringLiteral("a"), QStringLiteral("i")));
    if (operation == "add") outcome = await(f.cubit.addNote(QStringLiteral("text")));
    if (operation == "delete") outcome = await(f.cubit.deleteNote(QStringLiteral("b")));
    if (operation == "deleteMany") outcome = await(f.cubit.deleteNotes({QStringLiteral("c"), QStringLiteral("a")}));
    if (operation == "summarise") outcome = await(f.cubit.summariseNote(QStringLiteral("a")));
    QCOMPARE(outcome.value_or(QStringLiteral("<none>")), message);
    QCOMPARE(loadedOf(f.cubit), before);
  }

  // Fault mended: each result is applied to the state current when it lands, so a
  // save that lands late no longer undoes what happened meanwhile.
  void resultsLandOnTheCurrentState_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("tag");
    QTest::newRow("a tag chosen") << "tag" << QStringList{"a", "b", "c"} << "y";
    QTest::newRow("another note deleted") << "delete" << QStringList{"a", "c"} << "";
    QTest::newRow("a note added") << "add" << QStringList{"new1", "a", "b", "c"} << "";
  }
  void resultsLandOnTheCurrentState() {
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, notes);
    QFETCH(QString, tag);
    LoadedNotes f;
    f.service.holdNext = QStringLiteral("save");
    NotesOutcome saved = QStringLiteral("pending");
    bool done = false;
    QCoro::connect(f.cubit.saveNoteDirect(QStringLiteral("a"), QStringLiteral("Saved late"), {}, {}), &f.cubit,
                   [&](NotesOutcome o) {
                     saved = o;
                     done = true;
                   });
    QTRY_VERIFY(f.service.holding());
    QVERIFY(loadedOf(f.cubit).isProcessing);
    if (meanwhile == "tag") f.cubit.selectTag(QStringLiteral("y"));
    if (meanwhile == "delete") await(f.cubit.deleteNote(QStringLiteral("b")));
    if (meanwhile == "add") await(f.cubit.addNote(QStringLiteral("Meanwhile")));
    f.service.release();
    QTRY_VERIFY(done);
    QCOMPARE(saved, NotesOutcome());
    const NotesLoaded& s = loadedOf(f.cubit);
    QCOMPARE(idsOf(s.notes), notes);
    QCOMPARE(s.selectedTag.value_or(QString()), tag);
    QCOMPARE(s.notes.at(notes.indexOf("a")).title, QStringLiteral("Saved late"));
    QVERIFY(!s.isProcessing);
  }

  // Fault mended: the workspace's 5-second refresh used to pass through Loading, which
  // dropped the tag, the selection and the open editor.
  void quietRefreshKeepsTheView_data() {
    QTest::addColumn<QString>("serviceChange");
    QTest::addColumn<QString>("selectedAfter");  // empty: none
    QTest::addColumn<QString>("selectedTitle");
    QTest::newRow("selected note changed: follows it") << "retitle a"
                                                       << "a"
                                                       << "Renamed";
    QTest::newRow("selected note deleted: cleared") << "delete a"
                                                    << ""
                                                    << "";
    QTest::newRow("nothing changed") << "none"
                                     << "a"
                                     << "Note a (AI)";
  }
  void quietRefreshKeepsTheView() {
    QFETCH(QString, serviceChange);
    QFETCH(QString, selectedAfter);
    QFETCH(QString, selectedTitle);
    LoadedNotes f;
    f.cubit.selectTag(QStringLiteral("x"));
    await(f.cubit.updateNote(QStringLiteral("a"), QStringLiteral("select")));
    if (serviceChange == "retitle a") (*f.service.find("a"))["title"] = "Renamed";
    if (serviceChange == "delete a") f.service.notes.erase(f.service.notes.begin());
    StateLog log(f.cubit);
    await(f.cubit.refreshNotes());
    QCOMPARE(log.loadingCount(), 0);
    if (serviceChange == "none") QCOMPARE(int(log.states.size()), 0);  // nothing new, nothing published
    const NotesLoaded& s = loadedOf(f.cubit);
    QCOMPARE(s.selectedTag, std::optional<QString>("x"));
    QCOMPARE(idsOf(s.filteredNotes), idsOf(notesWithTag(s.notes, s.selectedTag)));
    QCOMPARE(s.selectedNote ? s.selectedNote->noteId : QString(), selectedAfter);
    if (s.selectedNote) QCOMPARE(s.selectedNote->title, selectedTitle);
  }

  void refreshFailureKeepsTheNotes() {
    LoadedNotes f;
    const NotesLoaded before = loadedOf(f.cubit);
    f.service.failing.insert("list");
    await(f.cubit.refreshNotes());
    QCOMPARE(loadedOf(f.cubit), before);
  }

  void noteLeavingIsNotBroughtBackByARefresh() {
    LoadedNotes f;
    f.service.holdNext = QStringLiteral("delete");
    bool done = false;
    QCoro::connect(f.cubit.deleteNote(QStringLiteral("b")), &f.cubit, [&](NotesOutcome) { done = true; });
    QTRY_VERIFY(f.service.holding());
    QCOMPARE(idsOf(loadedOf(f.cubit).notes), (QStringList{"a", "c"}));          // at once
    f.service.notes.insert(f.service.notes.begin() + 1, noteJson("b", {"y"}));  // still listed meanwhile
    await(f.cubit.refreshNotes());
    QCOMPARE(idsOf(loadedOf(f.cubit).notes), (QStringList{"a", "c"}));
    f.service.release();
    QTRY_VERIFY(done);
  }

  void loadClearsTheViewAndFailsWithTheErrorText() {
    LoadedNotes f;
    f.cubit.selectTag(QStringLiteral("x"));
    StateLog log(f.cubit);
    await(f.cubit.loadNotes());
    QCOMPARE(log.loadingCount(), 1);
    QCOMPARE(loadedOf(f.cubit).selectedTag, std::nullopt);
    f.service.failing.insert("list");
    await(f.cubit.loadNotes());
    const auto* error = std::get_if<NotesError>(&f.cubit.state());
    QVERIFY(error);
    QCOMPARE(error->message, QStringLiteral("ApiException: Failed to load notes (HTTP 503) (Status: 503)"));
  }

  void operationsWaitForLoadedNotes() {
    NotesFakeService service;
    ProjectNotesCubit cubit(QStringLiteral("p1"));
    QCOMPARE(await(cubit.summariseNote(QStringLiteral("a"))), NotesOutcome());
    QCOMPARE(await(cubit.deleteNotes({QStringLiteral("a")})), NotesOutcome());
    QCOMPARE(await(cubit.addNote(QStringLiteral("x"))), NotesOutcome());
    cubit.selectTag(QStringLiteral("x"));
    QVERIFY(std::holds_alternative<NotesInitial>(cubit.state()));
    QVERIFY(service.server.requests().isEmpty());
  }

  void loadWaitsForTheTokenAndSendsTheProject() {
    NotesFakeService service(std::nullopt);
    service.notes = Json::array({noteJson("a")});
    ProjectNotesCubit project(QStringLiteral("p 1"));
    NotesCubit home;
    await(project.loadNotes());
    await(home.loadNotes());
    QVERIFY(std::holds_alternative<NotesInitial>(project.state()));
    ViRoZedi::setToken(QString::fromLatin1(kNotesToken));
    QTRY_VERIFY(std::holds_alternative<NotesLoaded>(project.state()));
    QTRY_VERIFY(std::holds_alternative<NotesLoaded>(home.state()));
    QStringList targets;
    for (const auto& r : service.server.requests()) targets << QString::fromLatin1(r.target);
    targets.sort();
    QCOMPARE(targets, (QStringList{"/api/v1/note", "/api/v1/note?projectId=p%201"}));
  }

  void closedProjectContainerPublishesNothing() {
    NotesFakeService service;
    service.holdNext = QStringLiteral("list");
    ProjectNotesCubit cubit(QStringLiteral("p1"));
    bool done = false;
    QCoro::connect(cubit.loadNotes(), &cubit, [&] { done = true; });
    QTRY_VERIFY(service.holding());
    cubit.close();
    StateLog log(cubit);
    service.release();
    QTRY_VERIFY(done);
    QVERIFY(log.states.empty());
  }

  void emptyBulkDeleteChangesNothing() {
    LoadedNotes f;
    StateLog log(f.cubit);
    QCOMPARE(await(f.cubit.deleteNotes({})), NotesOutcome());
    QVERIFY(log.states.empty());
  }
};

HV_TEST_GUILESS_MAIN(NotesCubitTest)
#include "test_notes_cubit.moc"
