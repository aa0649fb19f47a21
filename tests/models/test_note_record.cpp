// Note records: reading, item writing and the one-raw-JSON-line repair.
#include "core/json.h"
#include "models/note_record.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(hv::Json)

namespace {
Json parse(const char* text) { return Json::parse(text); }

// A note whose only item holds `value`, with the other fields set so that a repair
// can be seen to keep them.
Json rawNote(const Json& item) {
  return Json{{"noteId", "n1"},
              {"userId", "u1"},
              {"title", "Pinned"},
              {"filename", "n1.md"},
              {"items", Json::array({item})},
              {"tags", Json::array({"own"})},
              {"createdAt", 1700000000000},
              {"projectId", "p1"},
              {"summarised", true},
              {"summaryError", "late"}};
}

const char* kStructured = R"({"title":"  Trip plan  ","tags":["travel"],
  "items":[{"label":"Flight","value":"LH 123","copyable":true},{"value":"Hotel","obscured":true}]})";
}  // namespace

class NoteRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void readsEveryField() {
    const NoteRecord note = NoteRecord::fromJson(parse(R"({
      "noteId":"n1","userId":"u1","title":"T","filename":"f.md",
      "items":[{"label":"L","value":"v","obscured":true,"copyable":true},{"value":"w"}],
      "tags":["a","b"],"createdAt":1700000000123,"projectId":"p","summarised":false,"summaryError":"x"})"));
    QCOMPARE(note.noteId, QStringLiteral("n1"));
    QCOMPARE(note.userId, QStringLiteral("u1"));
    QCOMPARE(note.title, QStringLiteral("T"));
    QCOMPARE(note.filename, QStringLiteral("f.md"));
    QCOMPARE(note.items.size(), 2);
    QCOMPARE(note.items[0], (NoteItem{QStringLiteral("L"), QStringLiteral("v"), true, true}));
    QCOMPARE(note.items[1], (NoteItem{std::nullopt, QStringLiteral("w"), false, false}));
    QCOMPARE(note.tags, QStringList({"a", "b"}));
    QCOMPARE(note.createdAt.toMSecsSinceEpoch(), 1700000000123LL);
    QCOMPARE(note.createdAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(note.projectId, std::optional<QString>(QStringLiteral("p")));
    QCOMPARE(note.summarised, std::optional<bool>(false));
    QCOMPARE(note.summaryError, std::optional<QString>(QStringLiteral("x")));
  }

  void absentKeysTakeDefaults() {
    const NoteRecord note = NoteRecord::fromJson(Json::object());
    QCOMPARE(note, NoteRecord{});
    QCOMPARE(note.createdAt.toMSecsSinceEpoch(), 0LL);
    QVERIFY(!note.projectId && !note.summarised && !note.summaryError);
    QVERIFY(note.items.isEmpty() && note.tags.isEmpty());
  }

  void wrongKindsFail_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("number title") << R"({"title":3})";
    QTest::newRow("text createdAt") << R"({"createdAt":"1700000000000"})";
    QTest::newRow("float createdAt") << R"({"createdAt":1.7e12})";
    QTest::newRow("non-object item") << R"({"items":["v"]})";
    QTest::newRow("items not a list") << R"({"items":{}})";
    QTest::newRow("number tag") << R"({"tags":[1]})";
    QTest::newRow("text obscured") << R"({"items":[{"value":"v","obscured":"yes"}]})";
    QTest::newRow("text summarised") << R"({"summarised":"true"})";
    QTest::newRow("not an object") << R"([])";
  }
  void wrongKindsFail() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)NoteRecord::fromJson(Json::parse(text.toStdString())));
  }

  void itemToJsonKeyOrder_data() {
    QTest::addColumn<bool>("withLabel");
    QTest::addColumn<QString>("expected");
    QTest::newRow("label") << true << R"({"label":"","value":"v","obscured":true,"copyable":false})";
    QTest::newRow("no label") << false << R"({"value":"v","obscured":true,"copyable":false})";
  }
  void itemToJsonKeyOrder() {
    QFETCH(bool, withLabel);
    QFETCH(QString, expected);
    NoteItem item{withLabel ? std::optional<QString>(QString("")) : std::nullopt, QStringLiteral("v"), true, false};
    QCOMPARE(QString::fromUtf8(json::dump(item.toJson())), expected);
    QCOMPARE(NoteItem::fromJson(item.toJson()), item);
  }

  void normalizeRepairsOneRawJsonLine() {
    const NoteRecord note = NoteRecord::fromJson(rawNote(Json{{"value", std::string("  \n") + kStructured + "  "}}));
    const NoteRecord fixed = note.normalize();
    QCOMPARE(fixed.title, QStringLiteral("Trip plan"));
    QCOMPARE(fixed.tags, QStringList{"travel"});
    QCOMPARE(fixed.items.size(), 2);
    QCOMPARE(fixed.items[0], (NoteItem{QStringLiteral("Flight"), QStringLiteral("LH 123"), false, true}));
    QCOMPARE(fixed.items[1], (NoteItem{std::nullopt, QStringLiteral("Hotel"), true, false}));
    // Everything else is the note's own.
    NoteRecord expected = note;
    expected.title = fixed.title;
    expected.tags = fixed.tags;
    expected.items = fixed.items;
    QCOMPARE(fixed, expected);
  }

  void normalizeLeavesOtherNotesAlone_data() {
    QTest::addColumn<Json>("note");
    const Json plain{{"value", kStructured}};
    QTest::newRow("empty items in JSON") << rawNote(Json{{"value", R"({"title":"X","items":[]})"}});
    QTest::newRow("no items in JSON") << rawNote(Json{{"value", R"({"title":"X"})"}});
    QTest::newRow("empty label") << rawNote(Json{{"label", ""}, {"value", kStructured}});
    QTest::newRow("obscured") << rawNote(Json{{"value", kStructured}, {"obscured", true}});
    QTest::newRow("copyable") << rawNote(Json{{"value", kStructured}, {"copyable", true}});
    Json two = rawNote(plain);
    two["items"].push_back(plain);
    QTest::newRow("two items") << two;
    Json none = rawNote(plain);
    none["items"] = Json::array();
    QTest::newRow("no items") << none;
    QTest::newRow("not starting with brace") << rawNote(Json{{"value", std::string("x") + kStructured}});
    QTest::newRow("does not decode") << rawNote(Json{{"value", R"({"items":[{"value":"a"})"}});
    QTest::newRow("JSON list") << rawNote(Json{{"value", R"([{"value":"a"}])"}});
    QTest::newRow("item of wrong kind") << rawNote(Json{{"value", R"({"items":[{"value":3}]})"}});
    QTest::newRow("non-object item") << rawNote(Json{{"value", R"({"items":["a"]})"}});
    QTest::newRow("title of wrong kind") << rawNote(Json{{"value", R"({"title":5,"items":[{"value":"a"}]})"}});
    QTest::newRow("tags of wrong kind") << rawNote(Json{{"value", R"({"tags":"t","items":[{"value":"a"}]})"}});
  }
  void normalizeLeavesOtherNotesAlone() {
    QFETCH(Json, note);
    const NoteRecord record = NoteRecord::fromJson(note);
    QCOMPARE(record.normalize(), record);
  }

  void normalizeKeepsOwnTitleAndTagsWhenDecodedAreEmpty() {
    const NoteRecord note =
        NoteRecord::fromJson(rawNote(Json{{"value", R"({"title":"   ","tags":[],"items":[{"value":"a"}]})"}}));
    const NoteRecord fixed = note.normalize();
    QCOMPARE(fixed.title, QStringLiteral("Pinned"));
    QCOMPARE(fixed.tags, QStringList{"own"});
    QCOMPARE(fixed.items, (QList<NoteItem>{NoteItem{std::nullopt, QStringLiteral("a"), false, false}}));
  }
};

HV_TEST_GUILESS_MAIN(NoteRecordTest)
#include "test_note_record.moc"
