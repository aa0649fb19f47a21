// What an answer's links and code elements turn into: the glossary's terms, where a
// tapped link goes, and diagram, block or chip for a code element.
#include "answer/answer_links.h"
#include "log_capture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {
using Entries = std::vector<std::pair<QString, QString>>;
}
Q_DECLARE_METATYPE(Entries)

class TestAnswerLinks : public QObject {
  Q_OBJECT

 private slots:
  void glossaryTerms_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("linked");  // the matches, in order
    QTest::newRow("short form with more than 2 characters")
        << Entries{{"RAG (Retrieval-augmented generation)", "d"}} << "RAG and rag, Retrieval-augmented generation"
        << QStringList{"RAG", "rag"};
    QTest::newRow("full term wins over its short form")
        << Entries{{"LLM (Large language model)", "d"}} << "An LLM (Large language model) here"
        << QStringList{"LLM (Large language model)"};
    QTest::newRow("short form of 2 characters: only the full term")
        << Entries{{"AI (Artificial intelligence)", "d"}} << "AI, AI (Artificial intelligence)"
        << QStringList{"AI (Artificial intelligence)"};
    QTest::newRow("terms of 2 characters or fewer never link")
        << Entries{{"Go", "d"}, {"C", "d"}} << "Go C" << QStringList{};
    QTest::newRow("whole words only") << Entries{{"token", "d"}} << "tokens token tokenizer" << QStringList{"token"};
    QTest::newRow("longest wins") << Entries{{"vector", "d"}, {"vector store", "d"}} << "a vector store and a vector"
                                  << QStringList{"vector store", "vector"};
  }
  void glossaryTerms() {
    QFETCH(Entries, entries);
    QFETCH(QString, text);
    QFETCH(QStringList, linked);
    const std::optional<AnswerGlossary> glossary = AnswerGlossary::build(entries);
    QCOMPARE(glossary.has_value(), !linked.isEmpty() || !entries.empty() && entries[0].first.size() > 2);
    QStringList found;
    if (glossary) {
      for (auto it = glossary->pattern.globalMatch(text); it.hasNext();) found << it.next().captured(0);
    }
    QCOMPARE(found, linked);
  }

  void aDuplicateInAnotherCaseIsIgnored() {
    const auto glossary = AnswerGlossary::build({{"Prompt", "first"}, {"PROMPT", "second"}, {"Embedding", "e"}});
    QVERIFY(glossary);
    QCOMPARE(glossary->terms, (QStringList{"Embedding", "Prompt"}));
    QCOMPARE(glossary->lookup.value("prompt"), QStringLiteral("first"));
  }

  void linkRouting_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("withGlossary");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");  // url for Open, term for ShowGlossary
    const int nothing = int(AnswerLinkAction::Kind::Nothing);
    const int glossary = int(AnswerLinkAction::Kind::ShowGlossary);
    const int open = int(AnswerLinkAction::Kind::Open);
    QTest::newRow("hvgloss with a glossary")
        << "hvgloss:Vector%20store" << true << "local" << glossary << "Vector store";
    QTest::newRow("hvgloss of an unknown term") << "hvgloss:nope" << true << "local" << nothing << "";
    QTest::newRow("hvgloss without a glossary") << "hvgloss:Vector%20store" << false << "local" << nothing << "";
    QTest::newRow("sandbox path, local") << "/files/out/report.csv" << false << "local" << open
                                         << "http://localhost:9090/files/out/report.csv";
    QTest::newRow("sandbox path, cloud") << "/files/out/report.csv" << false << "cloud" << open
                                         << "https://api.example.com/api/v1/chat/files/out/report.csv?t=tk";
    QTest::newRow("http") << "http://example.com/a" << false << "local" << open << "http://example.com/a";
    QTest::newRow("mailto") << "mailto:team@example.com" << false << "local" << open << "mailto:team@example.com";
    QTest::newRow("file") << "file:///etc/passwd" << false << "local" << nothing << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << false << "local" << nothing << "";
    QTest::newRow("no target") << "" << false << "local" << nothing << "";
  }
  void linkRouting() {
    QFETCH(QString, href);
    QFETCH(bool, withGlossary);
    QFETCH(QString, mode);
    QFETCH(int, kind);
    QFETCH(QString, target);
    const auto glossary = AnswerGlossary::build({{"Vector store", "Where embeddings live."}});
    const SandboxLinks links{
        .mode = mode, .sign = [](const QString& url) { return url + "?t=tk"; }, .backendHost = "api.example.com"};
    test::LogCapture logs;
    const AnswerLinkAction action = routeAnswerLink(href, withGlossary ? &*glossary : nullptr, 9090, links);
    QCOMPARE(int(action.kind), kind);
    if (action.kind == AnswerLinkAction::Kind::Open) {
      if (mode == "cloud") {
        QVERIFY2(action.url.toString().endsWith("/api/v1/chat/files/out/report.csv?t=tk"),
                 qPrintable(action.url.toString()));
      } else {
        QCOMPARE(action.url.toString(), target);
      }
    }
    if (action.kind == AnswerLinkAction::Kind::ShowGlossary) {
      QCOMPARE(action.term, target);
      QCOMPARE(action.definition, QStringLiteral("Where embeddings live."));
    }
    if (kind == int(AnswerLinkAction::Kind::Nothing) && (href.startsWith("file") || href.startsWith("javascript"))) {
      QVERIFY(logs.contains("Not opening a link of scheme"));
    }
  }

  void codeElements_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("classAttribute");
    QTest::addColumn<int>("kind");
    const int mermaid = int(CodeElementKind::Mermaid);
    const int block = int(CodeElementKind::Block);
    const int chip = int(CodeElementKind::Chip);
    QTest::newRow("mermaid") << "graph TD\nA-->B"
                             << "language-mermaid" << mermaid;
    QTest::newRow("Mermaid in capitals") << "graph TD"
                                         << "language-MERMAID" << mermaid;
    QTest::newRow("a language tag") << "x = 1"
                                    << "language-python" << block;
    QTest::newRow("inline over 80 characters") << QString(81, 'x') << "" << block;
    QTest::newRow("exactly 80, trailing blanks dropped") << QString(80, 'x') + "  \n"
                                                         << "" << chip;
    QTest::newRow("untagged three lines") << "a\nb\nc\n"
                                          << "" << block;
    QTest::newRow("short single line") << "npm test"
                                       << "" << chip;
  }
  void codeElements() {
    QFETCH(QString, content);
    QFETCH(QString, classAttribute);
    QFETCH(int, kind);
    QCOMPARE(int(codeElementKind(content, codeLanguage(classAttribute))), kind);
  }
};

HV_TEST_GUILESS_MAIN(TestAnswerLinks)
#include "test_links.moc"
