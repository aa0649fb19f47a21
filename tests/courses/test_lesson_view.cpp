// The lesson viewer's decisions without widgets: the facet rail, where a "code://" link
// may lead, what a facet hands to the chat, the export's file name, and the toolbox lines.
#include "courses/lesson_view.h"
#include "courses/toolbox_items.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::lesson_view;

Q_DECLARE_METATYPE(hv::lesson_view::CodeSourceTarget::Outcome)

namespace {

QString facetOf(const QString& field, const QString& level, const QString& text) {
  QString indented = text;
  indented.replace(QLatin1Char('\n'), QStringLiteral("\n      "));
  return QStringLiteral("audience_levels:\n  - audience: %1\n    %2: |\n      %3\n").arg(level, field, indented);
}

TovrinTopic topicWith(const QString& status, const QStringList& keys) {
  TovrinTopic t;
  t.topicId = QStringLiteral("t1");
  t.title = QStringLiteral("Ownership");
  t.status = status;
  for (const QString& key : keys) t.facets.append({key, facetOf(QStringLiteral("content"), "Beginner", "x")});
  return t;
}

void writeFile(const QString& path, const QByteArray& bytes = "x\n") {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class LessonViewTest : public QObject {
  Q_OBJECT

 private slots:
  void rail_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("generated");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("rail");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("afterLoad");
    const QStringList nine = {"content",  "analogies",     "code",      "diagrams", "toolbox",
                              "hands-on", "super-learner", "curiosity", "glossary"};
    // A pending facet shows while chosen; a load starts on a generated one.
    QTest::newRow("queued, lesson only") << "queued" << QStringList{"content"} << "code" << nine << "code"
                                         << "content";
    QTest::newRow("complete lists only the generated, in their order")
        << "complete" << QStringList{"glossary", "content"} << "code" << QStringList{"glossary", "content"}
        << "glossary"
        << "glossary";
    QTest::newRow("complete without a lesson picks the first facet")
        << "partial" << QStringList{"code", "toolbox"} << "content" << QStringList{"code", "toolbox"} << "code"
        << "code";
    QTest::newRow("an unknown key comes after the nine while generating")
        << "running" << QStringList{"extra", "content"} << "extra" << (QStringList(nine) << "extra") << "extra"
        << "extra";
    QTest::newRow("nothing generated keeps the choice") << "queued" << QStringList{} << "content" << nine << "content"
                                                        << "content";
  }
  void rail() {
    QFETCH(QString, status);
    QFETCH(QStringList, generated);
    QFETCH(QString, selected);
    const TovrinTopic topic = topicWith(status, generated);
    QTEST(railFacets(topic), "rail");
    QTEST(shownFacet(topic, selected), "shown");
    QTEST(selectionAfterLoad(topic, selected), "afterLoad");
  }

  void sourceKinds_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("kind");
    QTest::newRow("https") << "https://example.org/a" << int(SourceKind::Web);
    QTest::newRow("http") << "http://example.org" << int(SourceKind::Web);
    QTest::newRow("mailto") << "mailto:shop@example.org" << int(SourceKind::Web);
    QTest::newRow("code") << "code://src/a.rs:3" << int(SourceKind::Code);
    QTest::newRow("no scheme") << "example.org/page" << int(SourceKind::Other);
    QTest::newRow("file") << "file:///etc/passwd" << int(SourceKind::Other);
    QTest::newRow("javascript") << "javascript:alert(1)" << int(SourceKind::Other);
  }
  void sourceKinds() {
    QFETCH(QString, url);
    QTEST(int(sourceKindOf(url)), "kind");
  }

  void codePaths_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("rel");
    QTest::newRow("line number") << "code://src/main.rs:42"
                                 << "src/main.rs";
    QTest::newRow("bare colon") << "code://src/main.rs:"
                                << "src/main.rs";
    QTest::newRow("plain") << "code://README.md"
                           << "README.md";
    QTest::newRow("colon inside") << "code://a:b/c.txt"
                                  << "a:b/c.txt";
    QTest::newRow("blank") << "code://  "
                           << "";
  }
  void codePaths() {
    QFETCH(QString, url);
    QTEST(_codeRelPath(url), "rel");
  }

  void joinsWithOneSlash() {
    QCOMPARE(_joinHost("/home/u/proj/", "/src/a.rs"), QStringLiteral("/home/u/proj/src/a.rs"));
    QCOMPARE(_joinHost("/home/u/proj\\", "src/a.rs"), QStringLiteral("/home/u/proj/src/a.rs"));
  }

  void codeSources_data() {
    using Outcome = CodeSourceTarget::Outcome;
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("withRoot");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("opened");  // below the root
    QTest::newRow("inside, with a line") << "code://src/main.rs:12" << true << Outcome::Open << "src/main.rs";
    QTest::newRow("inside through a link that stays")
        << "code://inner/main.rs" << true << Outcome::Open << "src/main.rs";
    QTest::newRow("dot-dot") << "code://src/../../secret.txt" << true << Outcome::Refused << "";
    QTest::newRow("dot-dot that stays inside") << "code://src/../src/main.rs" << true << Outcome::Refused << "";
    QTest::newRow("absolute") << "code:///etc/hostname" << true << Outcome::Refused << "";
    QTest::newRow("home") << "code://~/.bashrc" << true << Outcome::Refused << "";
    QTest::newRow("a link leading out") << "code://out/secret.txt" << true << Outcome::Refused << "";
    QTest::newRow("missing file") << "code://src/gone.rs" << true << Outcome::Refused << "";
    QTest::newRow("a folder") << "code://src" << true << Outcome::Refused << "";
    QTest::newRow("no project folder") << "code://src/main.rs" << false << Outcome::NoRoot << "";
    QTest::newRow("no path") << "code://:7" << true << Outcome::Ignored << "";
  }
  void codeSources() {
    QFETCH(QString, url);
    QFETCH(bool, withRoot);
    QFETCH(CodeSourceTarget::Outcome, outcome);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/proj");
    writeFile(root + QStringLiteral("/src/main.rs"));
    writeFile(dir.path() + QStringLiteral("/secret.txt"));
    QVERIFY(QFile::link(dir.path(), root + QStringLiteral("/out")));
    QVERIFY(QFile::link(root + QStringLiteral("/src"), root + QStringLiteral("/inner")));
    // The root as the project gives it, with a trailing slash.
    const auto target = resolveCodeSource(url, withRoot ? std::optional<QString>(root + "/") : std::nullopt);
    QCOMPARE(target.outcome, outcome);
    QCOMPARE(target.path, opened.isEmpty() ? QString() : QDir(root).canonicalPath() + "/" + opened);
  }

  void attachments_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("content");  // "<none>": no attachment
    const QString at49152 = QString(49'152, QLatin1Char('a'));
    QTest::newRow("lesson") << "content"
                            << "content"
                            << "Every value has one owner."
                            << "Beginner"
                            << "Every value has one owner.";
    QTest::newRow("code takes code_output") << "code"
                                            << "code_output"
                                            << "```rs\nfn main() {}\n```"
                                            << "Beginner"
                                            << "```rs\nfn main() {}\n```";
    QTest::newRow("diagrams take the mermaid source") << "diagrams"
                                                      << "mermaid_diagram"
                                                      << "graph TD\n  A --> B"
                                                      << "Beginner"
                                                      << "graph TD\n  A --> B";
    QTest::newRow("code without code_output") << "code"
                                              << "content"
                                              << "prose"
                                              << "Beginner"
                                              << "<none>";
    QTest::newRow("another level") << "content"
                                   << "content"
                                   << "x"
                                   << "Expert"
                                   << "<none>";
    QTest::newRow("49152 characters whole") << "content"
                                            << "content" << at49152 << "Beginner" << at49152;
    QTest::newRow("49153 characters cut")
        << "content"
        << "content" << (at49152 + "b") << "Beginner" << (at49152 + QStringLiteral("\n…[truncated]"));
  }
  void attachments() {
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, level);
    QFETCH(QString, content);
    TovrinTopic topic = topicWith("complete", {});
    topic.facets.append({key, facetOf(field, "Beginner", text)});
    const auto draft = _facetAttachment(topic, key, level);
    if (content == QLatin1String("<none>")) {
      QVERIFY(!draft);
      return;
    }
    QVERIFY(draft);
    QCOMPARE(draft->content, content);
    QCOMPARE(draft->contentType, QStringLiteral("text/markdown"));
    QCOMPARE(draft->encoding, QStringLiteral("text"));
    QVERIFY(!draft->rejected);
    QVERIFY(draft->fileName.startsWith(QStringLiteral("Ownership — ")));
    QVERIFY(draft->fileName.endsWith(QStringLiteral(" (Beginner)")));
  }

  void exportNames_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks and punctuation") << "  Rust: Ownership & Borrowing!  "
                                            << "rust-ownership-borrowing.md";
    QTest::newRow("symbols only") << "?!* —"
                                  << "topic.md";
    QTest::newRow("digits") << "HTTP/2 in 10 minutes"
                            << "http-2-in-10-minutes.md";
  }
  void exportNames() {
    QFETCH(QString, title);
    QTEST(exportFileName(title), "name");
  }

  void prompts() {
    QCOMPARE(askText("Git", "Expert"), QStringLiteral("About the lesson \"Git\" (Expert level): "));
    QCOMPARE(delegatePrompt("PDF", "Git", "Beginner"),
             QStringLiteral("Generate a PDF of the lesson \"Git\" (Beginner level), covering all of its facets."));
    QCOMPARE(delegatePrompt("video", "%1 Git", "Expert"),
             QStringLiteral("Create a narrated course video for \"%1 Git\" at the Expert level (use one analogy, the "
                            "lesson, hands-on, and toolbox)."));
    QVERIFY(delegatePrompt("gif", "Git", "Expert").isEmpty());
  }

  void toolbox_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("items");  // "kind:title:description"
    QTest::newRow("header, two tools and a note")
        << "**Core tools**\n- **git**: tracks versions\n* **curl** fetches a *live* page\nRun them anywhere."
        << QStringList{"H:Core tools:", "T:git:tracks versions", "T:curl:fetches a live page", "N:Run them anywhere.:"};
    QTest::newRow("a bullet without a bold name is a note") << "- just a line" << QStringList{"N:- just a line:"};
    QTest::newRow("bold name and text without a bullet is a note")
        << "**git**: tracks versions" << QStringList{"N:git: tracks versions:"};
    QTest::newRow("a header with a colon, blank lines skipped") << "\n  **Later**:  \n\n- **jq** - reads JSON\n"
                                                                << QStringList{"H:Later:", "T:jq:reads JSON"};
    QTest::newRow("a tool without a use") << "-**make**" << QStringList{"T:make:"};
  }
  void toolbox() {
    QFETCH(QString, markdown);
    QFETCH(QStringList, items);
    QStringList got;
    for (const _TbItem& item : toolbox::_parse(markdown)) {
      const char* kind = item.kind == _TbItem::Kind::Header ? "H" : item.kind == _TbItem::Kind::Tool ? "T" : "N";
      got << QString::fromLatin1(kind) + ":" + item.title + ":" + item.description;
    }
    QCOMPARE(got, items);
  }
};

HV_TEST_MAIN(LessonViewTest)
#include "test_lesson_view.moc"
