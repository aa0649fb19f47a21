// What an answer text is shown as: a UI block, a plan card, a web search card or markdown,
// with the text before and after; the same decision made while the text streams in, on
// every prefix; the brace scan and the YAML conversion underneath.
#include "answer/answer_decider.h"
#include "answer/answer_payloads.h"
#include "answer/llm_response_widget.h"
#include "fixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include <yaml-cpp/yaml.h>

#include "answer_metatypes.h"
#include "test_main.h"

using namespace hv;
using Kind = AnswerDecision::Kind;

namespace {

const QString kSep = QStringLiteral("<<<CONTENT_SEPARATOR>>>");

QString uiText(const QString& content = QStringLiteral("Hi")) {
  return QStringLiteral("{\"__type\":\"hv_ui\",\"widget\":\"text\",\"content\":\"%1\"}").arg(content);
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Markdown:
      return "markdown";
    case Kind::Ui:
      return "ui";
    case Kind::Plan:
      return "plan";
    case Kind::WebSearch:
      return "web search";
  }
  return "?";
}

QString describe(const AnswerDecision& d) {
  return QStringLiteral("%1 %2 before=[%3] after=[%4]")
      .arg(QLatin1String(kindName(d.kind)), QString::fromStdString(d.payload.dump()), d.before, d.after);
}

/// The decider fed `pieces` one after the other agrees with a decision from scratch on
/// every prefix.
bool agreesOnEveryPrefix(const QStringList& pieces) {
  AnswerDecider decider;
  QString prefix;
  for (const QString& piece : pieces) {
    prefix += piece;
    const AnswerDecision streamed = decider.update(prefix);
    const AnswerDecision whole = answer_payloads::decideAnswer(prefix);
    if (!(streamed == whole)) {
      qWarning().noquote() << "prefix:" << prefix << "\nstreamed:" << describe(streamed)
                           << "\nfrom scratch:" << describe(whole);
      return false;
    }
  }
  return true;
}

QStringList characters(const QString& text) {
  QStringList out;
  for (QChar c : text) out << QString(c);
  return out;
}

}  // namespace

class TestAnswerDecision : public QObject {
  Q_OBJECT
 private slots:
  // ---- the brace scan ------------------------------------------------------------------

  void findJsonEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("end");
    QTest::newRow("empty object") << "{}" << qsizetype(2);
    QTest::newRow("text after the object") << "{\"a\":1} and more" << qsizetype(7);
    QTest::newRow("nested") << "{\"a\":{\"b\":{}}}x" << qsizetype(14);
    QTest::newRow("closing brace in a string") << "{\"a\":\"}\"} x" << qsizetype(9);
    QTest::newRow("escaped quote in a string") << "{\"a\":\"\\\"}\"} x" << qsizetype(11);
    QTest::newRow("backslash outside strings escapes a brace") << "{\\}}" << qsizetype(4);
    QTest::newRow("not closed") << "{\"a\":{\"b\":1}" << qsizetype(-1);
    QTest::newRow("string not closed") << "{\"a\":\"}" << qsizetype(-1);
    QTest::newRow("closing brace first") << "}{}" << qsizetype(-1);
    QTest::newRow("no text") << "" << qsizetype(-1);
  }
  void findJsonEnd() {
    QFETCH(QString, text);
    QFETCH(qsizetype, end);
    QCOMPARE(LLMResponseWidget::_findJsonEnd(text), end);
  }

  // ---- YAML to plain values ------------------------------------------------------------

  void yamlToPlain_data() {
    QTest::addColumn<QString>("yaml");
    QTest::addColumn<QString>("json");
    QTest::newRow("mapping in document order")
        << "widget: column\ngap: 8\nchildren:\n  - widget: text\n    content: hi\n"
        << "{\"widget\":\"column\",\"gap\":8,\"children\":[{\"widget\":\"text\",\"content\":\"hi\"}]}";
    QTest::newRow("scalars by the core schema")
        << "a: 1\nb: -2.5\nc: true\nd: ~\ne: null\nf: text\ng: 0x1F\nh: 1e3\ni:\n"
        << "{\"a\":1,\"b\":-2.5,\"c\":true,\"d\":null,\"e\":null,\"f\":\"text\",\"g\":31,\"h\":1000.0,\"i\":null}";
    QTest::newRow("quoted scalars stay text") << "a: \"1\"\nb: 'true'\nc: \"null\""
                                              << "{\"a\":\"1\",\"b\":\"true\",\"c\":\"null\"}";
    QTest::newRow("keys in their text form") << "1: one\ntrue: yes\n"
                                             << "{\"1\":\"one\",\"true\":\"yes\"}";
    QTest::newRow("sequence at the top") << "- 1\n- two\n- [3, four]"
                                         << "[1,\"two\",[3,\"four\"]]";
    QTest::newRow("a lone scalar") << "plain words"
                                   << "\"plain words\"";
  }
  void yamlToPlain() {
    QFETCH(QString, yaml);
    QFETCH(QString, json);
    QCOMPARE(QString::fromStdString(_yamlToPlain(YAML::Load(yaml.toStdString())).dump()), json);
  }

  void yamlToPlainStopsAtItsLimits() {
    // Aliases of aliases: ten levels of nine copies each would be 9^10 nodes.
    QString bomb = QStringLiteral("a0: &a0 [x, x, x, x, x, x, x, x, x]\n");
    for (int i = 1; i <= 10; ++i) {
      bomb += QStringLiteral("a%1: &a%1 [").arg(i);
      for (int k = 0; k < 9; ++k) bomb += QStringLiteral("*a%1%2").arg(i - 1).arg(k < 8 ? ", " : "");
      bomb += QStringLiteral("]\n");
    }
    QVERIFY_THROWS_EXCEPTION(YamlLimitError, (void)_yamlToPlain(YAML::Load(bomb.toStdString())));
    QString deep = QStringLiteral("x");
    for (int i = 0; i < 100; ++i) deep = QStringLiteral("[") + deep + QStringLiteral("]");
    QVERIFY_THROWS_EXCEPTION(YamlLimitError, (void)_yamlToPlain(YAML::Load(deep.toStdString())));
    // Such a block is simply not a UI block.
    const QString fenced = QStringLiteral("```yaml\nwidget: column\nchildren: ") + deep + QStringLiteral("\n```");
    QCOMPARE(answer_payloads::decideAnswer(fenced).kind, Kind::Markdown);
  }

  // ---- the decision --------------------------------------------------------------------

  void decision_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("payload");  // compact JSON, "" for none
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const QString ui = uiText();
    QTest::newRow("the whole text a UI object") << "  " + ui + "\n"
                                                << Kind::Ui << ui << ""
                                                << "";
    QTest::newRow("prose, fenced UI, prose")
        << "Pick one below.\n\n```json\n" + uiText("Go") + "\n```\n\nOr ask me anything." << Kind::Ui << uiText("Go")
        << "Pick one below."
        << "Or ask me anything.";
    QTest::newRow("fence without a language") << "Intro ```" + ui + "``` outro" << Kind::Ui << ui << "Intro"
                                              << "outro";
    QTest::newRow("inline with a space after the colon")
        << "Choose: {\"__type\": \"hv_ui\", \"widget\": \"text\", \"content\": \"x\"} thanks" << Kind::Ui
        << "{\"__type\":\"hv_ui\",\"widget\":\"text\",\"content\":\"x\"}"
        << "Choose:"
        << "thanks";
    QTest::newRow("the marker not first")
        << "Here { \"widget\": \"text\", \"__type\":\"hv_ui\", \"content\": \"y\" } done" << Kind::Ui
        << "{\"widget\":\"text\",\"__type\":\"hv_ui\",\"content\":\"y\"}"
        << "Here"
        << "done";
    QTest::newRow("brace and escaped quote inside strings")
        << "See {\"__type\":\"hv_ui\",\"widget\":\"text\",\"content\":\"a } b \\\"c\\\" {\"} end" << Kind::Ui
        << "{\"__type\":\"hv_ui\",\"widget\":\"text\",\"content\":\"a } b \\\"c\\\" {\"}"
        << "See"
        << "end";
    QTest::newRow("YAML with children")
        << "Options:\n```yaml\nwidget: column\nchildren:\n  - widget: button\n    label: Yes\n    action: "
           "\"send:yes\"\n```\nThat is all."
        << Kind::Ui
        << "{\"widget\":\"column\",\"children\":[{\"widget\":\"button\",\"label\":\"Yes\",\"action\":\"send:yes\"}]}"
        << "Options:"
        << "That is all.";
    QTest::newRow("YAML without children")
        << "Options:\n```yaml\nwidget: text\ncontent: hi\n```" << Kind::Markdown << ""
        << ""
        << "";
    QTest::newRow("YAML starting with anything else")
        << "```yml\nname: x\nwidget: column\nchildren: []\n```" << Kind::Markdown << ""
        << ""
        << "";
    QTest::newRow("a leaked tool call with send actions")
        << "Let me ask. call: propose_ui • widget: text content: \"Which one?\" • widget: button label: \"Red\" "
           "action: \"send:red\" • widget: button label: \"Blue\" action: send:blue"
        << Kind::Ui
        << "{\"widget\":\"column\",\"gap\":8,\"children\":[{\"widget\":\"text\",\"content\":\"Which one?\"},"
           "{\"widget\":\"button\",\"label\":\"Red\",\"variant\":\"primary\",\"action\":\"send:red\"},"
           "{\"widget\":\"button\",\"label\":\"Blue\",\"variant\":\"primary\",\"action\":\"send:blue\"}]}"
        << "Let me ask."
        << "";
    QTest::newRow("a leaked tool call without send actions")
        << "Let me ask. propose-ui widget: text content: \"Which one?\" label: \"Red\"" << Kind::Markdown << ""
        << ""
        << "";
    const QString plan =
        "{\"__type\":\"plan_execution_proposal\",\"title\":\"Ship "
        "it\",\"status\":\"draft\",\"projectId\":\"p\",\"planId\":\"42\"}";
    QTest::newRow("a plan, the separator and prose")
        << plan + "\n" + kSep + "\nI drafted a plan." << Kind::Plan << plan << ""
        << "";
    QTest::newRow("prose, an inline plan, prose") << "Ready: " + plan + " Shall I?" << Kind::Plan << plan << "Ready:"
                                                  << "Shall I?";
    const QString web =
        "{\"__type\":\"web_search\",\"summary\":\"Sum\",\"sources\":[{\"title\":\"A\",\"url\":\"https://a.example\"}]}";
    QTest::newRow("web search with the separator")
        << web + "\n" + kSep + "\nThe answer is 42." << Kind::WebSearch << web << ""
        << "The answer is 42.";
    QTest::newRow("web search with the separator and the interim source list")
        << web + "\n" + kSep + "\n### Search Results" << Kind::WebSearch << web << ""
        << "### Search Results";
    QTest::newRow("two separators, web search at the start")
        << web + "\n" + kSep + "\nA " + kSep + " B" << Kind::WebSearch << web << "" << kSep + "\nA " + kSep + " B";
    QTest::newRow("two separators, web search not at the start")
        << "Intro " + web + "\n" + kSep + "\nA " + kSep + " B" << Kind::Markdown << ""
        << ""
        << "";
    QTest::newRow("web search at the start") << "\n " + web + " And so on." << Kind::WebSearch << web << ""
                                             << "And so on.";
    QTest::newRow("another __type") << "{\"__type\":\"table\",\"rows\":[]} see above" << Kind::Markdown << ""
                                    << ""
                                    << "";
    QTest::newRow("UI and plan in one text, UI wins")
        << plan + "\n```json\n" + ui + "\n```" << Kind::Ui << ui << plan << "";
    QTest::newRow("a UI object with a wrongly typed key")
        << "{\"__type\":\"hv_ui\",\"widget\":\"text\",\"content\":5}" << Kind::Markdown << ""
        << ""
        << "";
    QTest::newRow("a rejected block, then the next strategy")
        << "```json\n{\"__type\":\"hv_ui\",\"widget\":\"slider\",\"min\":\"low\"}\n```\nOr propose_ui label: "
           "\"Low\" action: send:low"
        << Kind::Ui
        << "{\"widget\":\"column\",\"gap\":8,\"children\":[{\"widget\":\"button\",\"label\":\"Low\",\"variant\":"
           "\"primary\",\"action\":\"send:low\"}]}"
        << "```json\n{\"__type\":\"hv_ui\",\"widget\":\"slider\",\"min\":\"low\"}\n```\nOr"
        << "";
    QTest::newRow("UI after the separator is not seen") << "Intro\n" + kSep + "\n" + ui << Kind::Markdown << ""
                                                        << ""
                                                        << "";
    QTest::newRow("plain markdown") << "# Title\n\nSome *text* and `code`.\n"
                                    << Kind::Markdown << ""
                                    << ""
                                    << "";
  }
  void decision() {
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QFETCH(QString, payload);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const AnswerDecision d = answer_payloads::decideAnswer(text);
    QVERIFY2(d.kind == kind, qPrintable(describe(d)));
    QCOMPARE(QString::fromStdString(d.payload.is_null() ? std::string() : d.payload.dump()), payload);
    QCOMPARE(d.before, before);
    QCOMPARE(d.after, after);
    // The extractors agree with the decision they feed.
    if (kind == Kind::Ui) QCOMPARE(LLMResponseWidget::_extractHvUi(text).map, d.payload);
    if (kind == Kind::Plan) {
      QVERIFY(!LLMResponseWidget::_extractHvUi(text).map);
      QCOMPARE(LLMResponseWidget::_extractPlanProposal(text).map, d.payload);
    }
  }

  void decisionWhileStreaming_data() { decision_data(); }
  void decisionWhileStreaming() {
    QFETCH(QString, text);
    QVERIFY(agreesOnEveryPrefix(test::streamTokens(text)));
    QVERIFY(agreesOnEveryPrefix(characters(text)));
  }

  void streamedFragmentsAgreeWithScratch() {
    // Pieces that make and break markers, fences, separators and objects across chunks.
    const QStringList pieces{"{",
                             "}",
                             "\"",
                             "\\",
                             "```",
                             "json",
                             "yaml",
                             "\n",
                             " ",
                             "\r",
                             "widget",
                             "children",
                             ":",
                             "_",
                             "propose",
                             "propose_ui",
                             "ui",
                             "label: \"A\"",
                             "send:x",
                             "action: ",
                             "\u2022",
                             "x",
                             "}```",
                             "\"__type\":\"hv_ui\"",
                             "{\"__type\":\"hv_ui\"",
                             "\"__type\": \"hv_ui\"",
                             "{\"__type\":\"plan_execution_proposal\"",
                             kSep,
                             "<<<CONTENT_",
                             "SEPARATOR>>>",
                             "{\"__type\":\"web_search\"}",
                             "\"widget\":\"text\"",
                             "widget: column\nchildren:\n - widget: text\n   content: x\n",
                             "thought ",
                             "call: ",
                             uiText()};
    QRandomGenerator random(20261215);
    for (int round = 0; round < 3000; ++round) {
      QStringList chunks;
      const int n = random.bounded(1, 24);
      for (int i = 0; i < n; ++i) chunks << pieces[random.bounded(int(pieces.size()))];
      QVERIFY(agreesOnEveryPrefix(chunks));
    }
  }

  void aTextThatDoesNotExtendStartsOver() {
    AnswerDecider decider;
    QCOMPARE(decider.update(uiText()).kind, Kind::Ui);
    QCOMPARE(decider.update(QStringLiteral("{\"__type\":\"hv")).kind, Kind::Markdown);
    QCOMPARE(decider.update(QStringLiteral("Plain.")), answer_payloads::decideAnswer(QStringLiteral("Plain.")));
    const QString web = "{\"__type\":\"web_search\",\"summary\":\"S\"}" + kSep + "x";
    QCOMPARE(decider.update(web), answer_payloads::decideAnswer(web));
  }

  void streamingCostsInProportionToTheChange() {
    // A long answer with code, inline braces and a UI block halfway, streamed a token at a
    // time: each chunk costs its own length and a marker's length of overlap, so twice the
    // answer costs twice as much (deciding every prefix from scratch would cost four times).
    const auto answerOf = [](int paragraphs) {
      QString answer;
      for (int i = 0; i < paragraphs; ++i) {
        answer += QStringLiteral("Paragraph %1 says {something} in \"quotes\" and `code`.\n\n").arg(i);
        if (i % 10 == 0) answer += QStringLiteral("```cpp\nint f() { return %1; }\n```\n\n").arg(i);
        if (i == paragraphs / 2) answer += QStringLiteral("```json\n") + uiText() + QStringLiteral("\n```\n\n");
      }
      return answer;
    };
    struct Cost {
      qint64 scanned = 0;
      int decodes = 0;
    };
    const auto costOf = [](const QString& answer) {
      AnswerDecider decider;
      QString prefix;
      for (const QString& token : test::streamTokens(answer)) {
        prefix += token;
        (void)decider.update(prefix);
      }
      if (!(decider.update(answer) == answer_payloads::decideAnswer(answer))) return Cost{-1, -1};
      return Cost{decider.charactersScanned(), decider.decodes()};
    };
    const QString answer = answerOf(150);
    const QString twice = answerOf(300);
    const Cost one = costOf(answer);
    const Cost two = costOf(twice);
    QVERIFY(one.scanned > 0 && two.scanned > 0);
    const double ratio = double(two.scanned) / double(one.scanned);
    QVERIFY2(ratio < 2.3,
             qPrintable(QStringLiteral("%1 then %2 characters scanned").arg(one.scanned).arg(two.scanned)));
    QVERIFY2(one.scanned < 40 * answer.size(), qPrintable(QString::number(one.scanned)));
    // The UI block is decoded once, not once per chunk after it.
    QVERIFY2(one.decodes < 10 && two.decodes < 10,
             qPrintable(QStringLiteral("%1, %2").arg(one.decodes).arg(two.decodes)));
  }
};

HV_TEST_GUILESS_MAIN(TestAnswerDecision)
#include "test_answer_decision.moc"
