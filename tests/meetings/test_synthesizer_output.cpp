// The synthesizer reply: its grammar (markers, fences, the JSON shapes a section takes),
// the text form of item fields, and the section cards with "Copy raw".
#include "meetings/synthesizer_output_widget.h"
#include "meetings/synthesizer_sections.h"
#include "platform/clock.h"
#include "theme/app_theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "gallery.h"
#include "test_main.h"

using namespace hv;
using namespace hv::synthesizer;

namespace {

/// "type:items:raw" per section, "|"-separated; items as their compact JSON.
QString synthDescribed(const QList<_SynthSection>& sections) {
  static const char* const kNames[] = {"plans", "tasks", "decisions", "notes", "microLog"};
  QStringList out;
  for (const auto& s : sections) {
    QStringList items;
    for (const Json& i : s.items) items << QString::fromUtf8(json::dump(i));
    out << QStringLiteral("%1:[%2]:%3").arg(QLatin1String(kNames[static_cast<int>(s.type)]), items.join(u','), s.raw);
  }
  return out.join(QStringLiteral(" | "));
}

const QString kFenceJson = QStringLiteral("```json\n");
const QString kFenceEnd = QStringLiteral("\n```");

}  // namespace

class SynthesizerOutputTest : public QObject {
  Q_OBJECT

 private slots:
  void parsesSections_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sections");
    QTest::newRow("tasks, fenced array of two")
        << "**create-tasks**\n" + kFenceJson +
               "[{\"text\":\"a\",\"priority\":\"HIGH\"},{\"text\":\"b\",\"priority\":\"low\"}]" + kFenceEnd
        << "tasks:[{\"text\":\"a\",\"priority\":\"HIGH\"},{\"text\":\"b\",\"priority\":\"low\"}]:[{\"text\":\"a\","
           "\"priority\":\"HIGH\"},{\"text\":\"b\",\"priority\":\"low\"}]"
           "\n";
    QTest::newRow("object: first array member, later text ignored")
        << QStringLiteral("**propose-plans** {\"plans\":[{\"title\":\"P\"}],\"note\":\"x\"}")
        << "plans:[{\"title\":\"P\"}]:{\"plans\":[{\"title\":\"P\"}],\"note\":\"x\"}";
    QTest::newRow("object whose first array holds objectives")
        << QStringLiteral(
               "**propose-plans** {\"goal\":\"g\",\"objectives\":[\"ship\",\"measure\"],\"plans\":[{\"title\":\"P\"}]}")
        << "plans:[{\"text\":\"ship\"},{\"text\":\"measure\"}]:{\"goal\":\"g\",\"objectives\":[\"ship\",\"measure\"],"
           "\"plans\":[{\"title\":\"P\"}]}";
    QTest::newRow("object whose first array has an empty name")
        << QStringLiteral("**create-notes** {\"\":[{\"title\":\"n\"}],\"notes\":[{\"title\":\"m\"}]}")
        << "notes:[]:{\"\":[{\"title\":\"n\"}],\"notes\":[{\"title\":\"m\"}]}";
    QTest::newRow("object without an array") << QStringLiteral("**create-notes** {\"a\":1}") << "notes:[]:{\"a\":1}";
    QTest::newRow("scalar JSON") << QStringLiteral("**create-notes** 42") << "notes:[]:42";
    QTest::newRow("two micro logs") << QStringLiteral("**write-micro-log** one\n**log-summary** two")
                                    << "microLog:[]:one | microLog:[]:two";
    QTest::newRow("marker after marker: empty body is one empty text item")
        << QStringLiteral("**create-tasks****append-decisions**[]") << "tasks:[{\"text\":\"\"}]: | decisions:[]:[]";
    QTest::newRow("prose before the first marker")
        << QStringLiteral("Hello board.\n**log-summary** ok") << "microLog:[]:ok";
    QTest::newRow("capitals are no marker") << QStringLiteral("**Create-Tasks** [] ** create-tasks ** []") << "";
    QTest::newRow("micro log loses lower-case fences")
        << QStringLiteral("**log-summary**\n```markdown\nShipped it.\n```") << "microLog:[]:Shipped it.";
    QTest::newRow("micro log keeps a capital fence tag")
        << QStringLiteral("**log-summary**\n```Text\nok\n```") << "microLog:[]:Text\nok";
    QTest::newRow("text after the fenced block is dropped")
        << "**create-notes**\n" + kFenceJson + "[{\"title\":\"n\"}]" + kFenceEnd + "\nand more words"
        << "notes:[{\"title\":\"n\"}]:[{\"title\":\"n\"}]"
           "\n";
    QTest::newRow("not JSON: one text item")
        << QStringLiteral("**create-tasks** just do it ") << "tasks:[{\"text\":\"just do it\"}]:just do it";
    QTest::newRow("another language's fence keeps its name") << QStringLiteral("**create-tasks**\n```python\n[1]\n```")
                                                             << "tasks:[{\"text\":\"python\\n[1]\"}]:python\n[1]\n";
    QTest::newRow("capital JSON tag is not taken off")
        << QStringLiteral("**create-tasks**\n```JSON [{\"text\":\"a\"}]```")
        << "tasks:[{\"text\":\"JSON [{\\\"text\\\":\\\"a\\\"}]\"}]:JSON [{\"text\":\"a\"}]";
    QTest::newRow("marker inside a fence counts") << QStringLiteral("**log-summary** ```\n**create-notes** []```")
                                                  << "microLog:[]: | notes:[{\"text\":\"[]```\"}]:[]```";
    QTest::newRow("plain values and nulls in a list")
        << QStringLiteral("**create-tasks** [\"a\", 2, null, true, {\"text\":\"b\"}]")
        << "tasks:[{\"text\":\"a\"},{\"text\":\"2\"},{\"text\":\"true\"},{\"text\":\"b\"}]:[\"a\", 2, null, true, "
           "{\"text\":\"b\"}]";
    QTest::newRow("unclosed fence: the whole body")
        << QStringLiteral("**create-tasks** ```json [1") << "tasks:[{\"text\":\"```json [1\"}]:```json [1";
  }
  void parsesSections() {
    QFETCH(QString, text);
    QFETCH(QString, sections);
    QCOMPARE(synthDescribed(_parseSections(text)), sections);
  }

  void matchesMarkers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("plain answer") << "Just prose, **bold** words." << false;
    QTest::newRow("capital marker") << "**Log-Summary** x" << false;
    QTest::newRow("spaced marker") << "** log-summary ** x" << false;
    QTest::newRow("marker in the middle") << "see```**write-micro-log**```" << true;
    QTest::newRow("each marker") << "**append-decisions**" << true;
  }
  void matchesMarkers() {
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(SynthesizerOutputWidget::matches(text), matches);
    QCOMPARE(synthesizer::matches(text), matches);
  }

  void readsFields_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty title falls to name") << "{\"title\":\"\",\"name\":\"N\"}"
                                               << "N";
    QTest::newRow("null title falls to name") << "{\"title\":null,\"name\":\"N\"}"
                                              << "N";
    QTest::newRow("number") << "{\"title\":3}"
                            << "3";
    QTest::newRow("boolean") << "{\"title\":false}"
                             << "false";
    QTest::newRow("list") << "{\"title\":[\"a\",1,[true]]}"
                          << "[a, 1, [true]]";
    QTest::newRow("object") << "{\"title\":{\"k\":\"v\",\"n\":2}}"
                            << "{k: v, n: 2}";
    QTest::newRow("fraction") << "{\"title\":1.5}"
                              << "1.5";
    QTest::newRow("none") << "{\"other\":\"x\"}"
                          << "";
    QTest::newRow("blank text is kept") << "{\"title\":\" \"}"
                                        << " ";
  }
  void readsFields() {
    QFETCH(QString, item);
    QFETCH(QString, text);
    QCOMPARE(_str(json::parse(item.toUtf8()), {"title", "name"}), text);
  }

  // Which cards show, by the reply.
  void showsCards_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("empty notes show nothing") << "**create-notes**\n" + kFenceJson + "[]" + kFenceEnd << QStringList{};
    QTest::newRow("empty summary shows nothing") << QStringLiteral("**log-summary**\n```text\n```") << QStringList{};
    QTest::newRow("no markers") << QStringLiteral("plain") << QStringList{};
    QTest::newRow("every kind")
        << QStringLiteral(
               "**propose-plans** [{\"title\":\"p\"}] **create-tasks** [{\"text\":\"t\"},{\"text\":\"u\"}] "
               "**append-decisions** [{\"decision\":\"d\"}] **create-notes** [{\"title\":\"n\"}] "
               "**write-micro-log** did things")
        << QStringList{"Plans (1)", "Tasks (2)", "Decisions (1)", "Notes (1)", "Summary"};
  }
  void showsCards() {
    QFETCH(QString, text);
    QFETCH(QStringList, cards);
    SynthesizerOutputWidget view(text, false);
    QCOMPARE(view.cardTitles(), cards);
    QVERIFY(view.copyButton());
    QCOMPARE(view.copyButton()->text(), QStringLiteral("Copy raw"));
  }

  // What one item's row says, by section: the accessible name is
  // "<n>. <title>[ — <badge>][ — <subtitle>]".
  void rowTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("row");
    QTest::newRow("decision with only a reason")
        << QStringLiteral("**append-decisions** [{\"decision\":\"Go\",\"reason\":\"cheap\"}]") << "1. Go — 💡 cheap";
    QTest::newRow("decision without a rationale")
        << QStringLiteral("**append-decisions** [{\"title\":\"Go\"}]") << "1. Go";
    QTest::newRow("task from text that is not JSON")
        << QStringLiteral("**create-tasks** write the docs") << "1. write the docs";
    QTest::newRow("plan with lower-case priority")
        << QStringLiteral("**propose-plans** [{\"name\":\"P\",\"objectives\":[\"a\",\"b\"],\"priority\":\"high\"}]")
        << "1. P — high — [a, b]";
    QTest::newRow("note with content") << QStringLiteral("**create-notes** [{\"title\":\"N\",\"text\":\"body\"}]")
                                       << "1. N — body";
  }
  void rowTexts() {
    QFETCH(QString, text);
    QFETCH(QString, row);
    SynthesizerOutputWidget view(text, true);
    QStringList names;
    for (QWidget* w : view.findChildren<QWidget*>())
      if (w->accessibleName().startsWith(QLatin1String("1. "))) names << w->accessibleName();
    QCOMPARE(names, QStringList{row});
  }

  // Priority badges: the text as written, coloured by the upper-cased word.
  void badgeColours_data() {
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("colour");
    QTest::newRow("high") << "high"
                          << "#fff44336";
    QTest::newRow("Medium") << "Medium"
                            << "#ffff9800";
    QTest::newRow("LOW") << "LOW"
                         << "#ff4caf50";
    QTest::newRow("urgent") << "urgent"
                            << "#ff9e9e9e";
  }
  void badgeColours() {
    QFETCH(QString, priority);
    QFETCH(QString, colour);
    SynthesizerOutputWidget view(
        QStringLiteral("**create-tasks** [{\"text\":\"t\",\"priority\":\"%1\"}]").arg(priority), false);
    QLabel* badge = nullptr;
    for (QLabel* l : view.findChildren<QLabel*>())
      if (l->text() == priority) badge = l;
    QVERIFY(badge);
    QVERIFY2(badge->styleSheet().contains(QStringLiteral("color:") + colour), qPrintable(badge->styleSheet()));
  }

  void copyRawShowsCopiedForTwoSeconds() {
    ManualClock clock;
    const QString text = QStringLiteral("Preface the cards do not show.\n**log-summary** done");
    SynthesizerOutputWidget view(text, false, nullptr, &clock);
    QSignalSpy changes(&view, &SynthesizerOutputWidget::copiedChanged);
    view.copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(view.copyButton()->text(), QStringLiteral("Copied"));
    clock.advance(1500);
    // A second copy starts a second delay; the first still clears the flag.
    view.copyButton()->click();
    QVERIFY(view.copied());
    clock.advance(499);
    QVERIFY(view.copied());
    clock.advance(1);
    QCOMPARE(view.copyButton()->text(), QStringLiteral("Copy raw"));
    QVERIFY(!view.copied());
    clock.advance(2000);
    QCOMPARE(changes.size(), 2);
  }

  void copyDelayOutlivesNoView() {
    ManualClock clock;
    {
      SynthesizerOutputWidget view(QStringLiteral("**log-summary** x"), false, nullptr, &clock);
      view.copyButton()->click();
    }
    clock.advance(3000);  // the delay of a view that has gone does nothing
    QCOMPARE(clock.pendingTimers(), 0);
  }

  // Every kind of card in both palettes, grabbed into build/meeting-gallery for people to
  // look at.
  void gallery_data() { test::addLightAndDarkRows(); }
  void gallery() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    SynthesizerOutputWidget view(
        "**propose-plans** {\"plans\": [{\"title\": \"Two-week pilot\", \"description\": \"Run the smallest "
        "version behind a flag\", \"priority\": \"HIGH\"}, {\"name\": \"Full launch\", \"objectives\": "
        "[\"widen\", \"announce\"], \"priority\": \"low\"}]}\n**create-tasks** [{\"text\": \"Set the budget\", "
        "\"priority\": \"Medium\"}, {\"text\": \"Interview five customers\", \"priority\": \"someday\"}]\n"
        "**append-decisions** [{\"decision\": \"Pilot first\", \"rationale\": \"cheaper to fail\"}]\n"
        "**create-notes** [{\"title\": \"Budget\", \"content\": \"5,000 at most\"}]\n"
        "**log-summary** The board agrees to run a two-week pilot.",
        dark);
    view.resize(380, view.sizeHint().height());
    view.show();
    QCOMPARE(view.cardTitles().size(), 5);
    QVERIFY(test::saveRender(&view, QStringLiteral("meeting-gallery"),
                             dark ? QStringLiteral("synthesizer-dark") : QStringLiteral("synthesizer-light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(SynthesizerOutputTest)
#include "test_synthesizer_output.moc"
