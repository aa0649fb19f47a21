// The chain that prepares an answer's text for the renderer, function by function.
#include "transcript/answer_text.h"

#include "config/env.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

SandboxLinks local() {
  return SandboxLinks{.mode = QStringLiteral("local"), .backendHost = QStringLiteral("api.halvenor.test")};
}

SandboxLinks cloud(bool withTicket) {
  SandboxLinks l{.mode = QStringLiteral("cloud"), .backendHost = QStringLiteral("api.halvenor.test")};
  if (withTicket) l.sign = [](const QString& u) { return u + QStringLiteral("?t=TICKET"); };
  return l;
}

}  // namespace

class TestAnswerText : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    Env::overrideForTesting(QStringLiteral("baseUrl"), QStringLiteral("https://api.halvenor.test"));
  }

  void stripLeakedPipeTokens_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("opening token") << "a<|im_start|>b"
                                   << "ab";
    QTest::newRow("closing token") << "a<tool_call|>b"
                                   << "ab";
    QTest::newRow("lone < and |") << "x < y | z"
                                  << "x < y | z";
    QTest::newRow("neither pair") << "plain <b> text"
                                  << "plain <b> text";
    QTest::newRow("pair without a token keeps the rest") << "a <| b"
                                                         << "a <| b";
  }
  void stripLeakedPipeTokens() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(_stripLeakedPipeTokens(in), out);
  }

  void smallRewrites_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("propose_ui removed across lines") << "ui"
                                                     << "a propose_ui(kind=\"x\",\n body=1, inline=true) b"
                                                     << "a  b";
    QTest::newRow("propose-ui with false") << "ui"
                                           << "propose-ui ( inline = false )!"
                                           << "!";
    QTest::newRow("propose_ui: two calls, then one never closed")
        << "ui"
        << "a propose_ui(x, inline=true) b propose_ui(y,\ninline = false) c propose_ui(z"
        << "a  b  c propose_ui(z";
    QTest::newRow("propose_ui: a call inside another ends at the first end")
        << "ui"
        << "propose_ui(a propose_ui(b inline=true) inline=true)"
        << " inline=true)";
    QTest::newRow("listing tags") << "tags"
                                  << "[DIR] src\n[FILE] a\n[SYMLINK] l [LINK] k [EXEC] run"
                                  << "\U0001F4C1 src\n\U0001F4C4 a\n\U0001F517 l \U0001F517 k \u2699\uFE0F run";
    QTest::newRow("image note, plain path") << "note"
                                            << "[Image: /tmp/a.png ]"
                                            << "![Image](file:///tmp/a.png)";
    QTest::newRow("image note keeps one scheme") << "note"
                                                 << "[image:file:///x.png]"
                                                 << "![Image](file:///x.png)";
    QTest::newRow("unclosed image notes before a closed one") << "note"
                                                              << "[Image: a [Image: b [Image: /c.png]"
                                                              << "[Image: a [Image: b ![Image](file:///c.png)";
    QTest::newRow("image note other case is text") << "note"
                                                   << "[iMage: x]"
                                                   << "[iMage: x]";
    QTest::newRow("img with source only") << "img"
                                          << "<img src=\"a.png\">"
                                          << "![Image](a.png)";
    QTest::newRow("img with alt") << "img"
                                  << "<IMG alt=' Chart ' SRC='c.png' />"
                                  << "![Chart](c.png)";
    QTest::newRow("img with empty alt") << "img"
                                        << "<img alt=\"\" src=\"c.png\">"
                                        << "![](c.png)";
    QTest::newRow("img without source disappears") << "img"
                                                   << "a<img alt=\"x\">b"
                                                   << "ab";
  }
  void smallRewrites() {
    QFETCH(QString, step);
    QFETCH(QString, in);
    QFETCH(QString, out);
    const QString got = step == u"ui"     ? _removeProposeUiCalls(in)
                        : step == u"tags" ? _replaceListingTags(in)
                        : step == u"note" ? _convertImageNotes(in)
                                          : _convertHtmlImages(in);
    QCOMPARE(got, out);
  }

  void convertExternalImageLinks_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("link to a page stays") << "[docs](https://x.org/docs)"
                                          << "[docs](https://x.org/docs)";
    QTest::newRow("upper-case image extension with a query") << "[pic](https://x.org/a.PNG?w=2)"
                                                             << "![pic](https://x.org/a.PNG?w=2)";
    QTest::newRow("bare image url") << "see https://x.org/img/cat.jpg?s=1 now"
                                    << "see ![cat.jpg](https://x.org/img/cat.jpg?s=1) now";
    QTest::newRow("already an image") << "![c](https://x.org/c.gif)"
                                      << "![c](https://x.org/c.gif)";
    QTest::newRow("sandbox link stays") << "[f](https://h/files/a.png)"
                                        << "[f](https://h/files/a.png)";
    QTest::newRow("an unclosed bracket before an image link") << "[a [pic](https://x.org/a.png)"
                                                              << "[a ![pic](https://x.org/a.png)";
    QTest::newRow("svg is not a web image") << "[s](https://x.org/a.svg)"
                                            << "[s](https://x.org/a.svg)";
  }
  void convertExternalImageLinks() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(_convertExternalImageLinks(in), out);
  }

  void smallHelpers_data() {
    QTest::addColumn<QString>("fn");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("extOfUrl query and fragment") << "extOfUrl"
                                                 << "https://x/a/B.PnG?x=1#y"
                                                 << "png";
    QTest::newRow("extOfUrl none") << "extOfUrl"
                                   << "https://x/a/b"
                                   << "";
    QTest::newRow("extOfUrl dot in folder") << "extOfUrl"
                                            << "https://x/v1.2/readme"
                                            << "";
    QTest::newRow("clean full stop") << "clean"
                                     << "/files/a.pdf."
                                     << "/files/a.pdf";
    QTest::newRow("clean emphasis run") << "clean"
                                        << "/files/a.pdf**`%60_~"
                                        << "/files/a.pdf";
    QTest::newRow("clean only one full stop") << "clean"
                                              << "/files/a.."
                                              << "/files/a.";
    QTest::newRow("extOf query") << "extOf"
                                 << "/files/x/Chart.SVG?v=2"
                                 << "svg";
    QTest::newRow("extOf none") << "extOf"
                                << "dir/name"
                                << "";
  }
  void smallHelpers() {
    QFETCH(QString, fn);
    QFETCH(QString, in);
    QFETCH(QString, out);
    const QString got = fn == u"extOfUrl" ? _extOfUrl(in) : fn == u"clean" ? _clean(in) : _extOf(in);
    QCOMPARE(got, out);
  }

  void isSandboxPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sandbox");
    QTest::newRow("files") << "/files/a" << true;
    QTest::newRow("halvenor-files") << "/halvenor-files/a" << true;
    QTest::newRow("relative") << "files/a" << false;
    QTest::newRow("other") << "/home/a" << false;
  }
  void isSandboxPath() {
    QFETCH(QString, path);
    QFETCH(bool, sandbox);
    QCOMPARE(_isSandboxPath(path), sandbox);
  }

  void sandboxHttpUrl_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("local 9090") << "local"
                                << "/files/out/report.pdf"
                                << "http://localhost:9090/files/out/report.pdf";
    QTest::newRow("local halvenor-files") << "local"
                                          << "/halvenor-files/a b.txt"
                                          << "http://localhost:9090/files/a%20b.txt";
    QTest::newRow("local from another host") << "local"
                                             << "http://sandbox:8080/files/x.png"
                                             << "http://localhost:9090/files/x.png";
    QTest::newRow("dot segments dropped") << "local"
                                          << "/files/../../etc/passwd"
                                          << "http://localhost:9090/files/etc/passwd";
    QTest::newRow("query and fragment escaped") << "local"
                                                << "/files/a?b#c"
                                                << "http://localhost:9090/files/a%3Fb%23c";
    QTest::newRow("an encoded url is encoded once") << "local"
                                                    << "http://localhost:9090/files/my%20r%C3%A9sum%C3%A9%231.pdf"
                                                    << "http://localhost:9090/files/my%20r%C3%A9sum%C3%A9%231.pdf";
    QTest::newRow("cloud with ticket") << "cloud+ticket"
                                       << "/files/x.png"
                                       << "https://api.halvenor.test/api/v1/chat/files/x.png?t=TICKET";
    QTest::newRow("cloud without ticket") << "cloud"
                                          << "/files/x.png"
                                          << "https://api.halvenor.test/api/v1/chat/files/x.png";
  }
  void sandboxHttpUrl() {
    QFETCH(QString, mode);
    QFETCH(QString, in);
    QFETCH(QString, out);
    const SandboxLinks links = mode == u"local" ? local() : cloud(mode.endsWith(QLatin1String("ticket")));
    QCOMPARE(_sandboxHttpUrl(in, 9090, links), out);
  }

  void sandboxHosts_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("sandbox");
    QTest::newRow("localhost with port") << "localhost:9090" << true;
    QTest::newRow("loopback range") << "127.8.0.1" << true;
    QTest::newRow("ipv6 loopback") << "::1" << true;
    QTest::newRow("any address") << "0.0.0.0:80" << true;
    QTest::newRow("container name") << "sandbox:8080" << true;
    QTest::newRow("backend host") << "API.halvenor.test" << true;
    QTest::newRow("public host") << "example.org" << false;
    QTest::newRow("private lan address") << "192.168.1.4" << false;
  }
  void sandboxHosts() {
    QFETCH(QString, host);
    QFETCH(bool, sandbox);
    QCOMPARE(isSandboxHost(host, QStringLiteral("api.halvenor.test")), sandbox);
  }

  void extractSandboxArtifacts_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("artifacts");  // "name|ext|url"
    const QString L = QStringLiteral("http://localhost:9090/files/");
    QTest::newRow("bare path at the end of a sentence, mentioned twice")
        << "local"
        << "Saved to /files/report.pdf. Open /files/report.pdf"
        << "Saved to " + L + "report.pdf Open " + L + "report.pdf" << QStringList{"report.pdf|pdf|" + L + "report.pdf"};
    QTest::newRow("sandbox image with alt text, one bang")
        << "local"
        << "![Chart](/files/chart.png)"
        << "![Chart](" + L + "chart.png)" << QStringList{"chart.png|png|" + L + "chart.png"};
    QTest::newRow("bare path with a space is cut there") << "local"
                                                         << "at /files/my file.txt"
                                                         << "at " + L + "my file.txt"
                                                         << QStringList{
                                                                "my|"
                                                                "|" +
                                                                L + "my"};
    QTest::newRow("link to a sandbox image becomes an image")
        << "local"
        << "[plot](/files/p.svg)"
        << "![plot](" + L + "p.svg)" << QStringList{"p.svg|svg|" + L + "p.svg"};
    QTest::newRow("link to a sandbox file") << "local"
                                            << "[data](/halvenor-files/d.csv)"
                                            << "[data](" + L + "d.csv)" << QStringList{};
    QTest::newRow("link on a container host") << "local"
                                              << "![x](http://box:8000/files/a.png)"
                                              << "![x](" + L + "a.png)" << QStringList{"a.png|png|" + L + "a.png"};
    QTest::newRow("public host left alone")
        << "local"
        << "See https://example.org/files/report.pdf and [r](https://example.org/files/r.pdf)"
        << "See https://example.org/files/report.pdf and [r](https://example.org/files/r.pdf)" << QStringList{};
    QTest::newRow("path inside a word or url is not a sandbox path") << "local"
                                                                     << "x/files/a.txt"
                                                                     << "x/files/a.txt" << QStringList{};
    QTest::newRow("empty last segment stays") << "local"
                                              << "in /files/ now"
                                              << "in /files/ now" << QStringList{};
    QTest::newRow("dots only stays") << "local"
                                     << "in /files/.. now"
                                     << "in /files/.. now" << QStringList{};
    // A bare path becomes a local URL, which the collecting pass reads again: its name and
    // address are those of the file, encoded once.
    QTest::newRow("bare path with a hash")
        << "local"
        << "see /files/notes#1.txt"
        << "see " + L + "notes%231.txt" << QStringList{"notes#1.txt|txt|" + L + "notes%231.txt"};
    QTest::newRow("bare path with a percent sign")
        << "local"
        << "see /files/100%.csv"
        << "see " + L + "100%25.csv" << QStringList{"100%.csv|csv|" + L + "100%25.csv"};
    QTest::newRow("bare path outside ASCII")
        << "local"
        << "see /halvenor-files/résumé.pdf"
        << "see " + L + "r%C3%A9sum%C3%A9.pdf" << QStringList{"résumé.pdf|pdf|" + L + "r%C3%A9sum%C3%A9.pdf"};
    QTest::newRow("encoded url with a space")
        << "local"
        << "see http://localhost:9090/files/my%20report.pdf"
        << "see " + L + "my%20report.pdf" << QStringList{"my report.pdf|pdf|" + L + "my%20report.pdf"};
    QTest::newRow("sandbox image outside ASCII")
        << "local"
        << "![c](/files/gráfico.png)"
        << "![c](" + L + "gr%C3%A1fico.png)" << QStringList{"gráfico.png|png|" + L + "gr%C3%A1fico.png"};
    QTest::newRow("cloud with ticket collects nothing")
        << "cloud+ticket"
        << "get /files/x.png"
        << "get https://api.halvenor.test/api/v1/chat/files/x.png?t=TICKET" << QStringList{};
    QTest::newRow("cloud without ticket") << "cloud"
                                          << "get /files/x.png"
                                          << "get https://api.halvenor.test/api/v1/chat/files/x.png" << QStringList{};
  }
  void extractSandboxArtifacts() {
    QFETCH(QString, mode);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QStringList, artifacts);
    const SandboxLinks links = mode == u"local" ? local() : cloud(mode.endsWith(QLatin1String("ticket")));
    const auto [text, got] = _extractSandboxArtifacts(in, 9090, links);
    QCOMPARE(text, out);
    QStringList flat;
    for (const auto& a : got) flat << a.name + u'|' + a.ext + u'|' + a.url;
    QCOMPARE(flat, artifacts);
  }

  void extractSources_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("sources");  // "n=url"
    QTest::newRow("heading and two sources")
        << "Prose 【Source 2】.\n\nSources:\n1. [A](https://a.org)\n2. https://b.org/x  \n"
        << "Prose 【Source 2】." << QStringList{"1=https://a.org", "2=https://b.org/x"};
    QTest::newRow("number without url") << "P\n1. plain words\n2. https://b.org"
                                        << "P\n1. plain words" << QStringList{"2=https://b.org"};
    QTest::newRow("upper line wins") << "P\n3. https://up.org\n3. https://down.org"
                                     << "P" << QStringList{"3=https://up.org"};
    QTest::newRow("no list") << "Just text\n"
                             << "Just text\n"
                             << QStringList{};
    QTest::newRow("number too large stops the walk")
        << "P\n99999999999. https://x.org\n1. https://a.org"
        << "P\n99999999999. https://x.org" << QStringList{"1=https://a.org"};
  }
  void extractSources() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QStringList, sources);
    const auto [text, map] = _extractSourcesFromText(in);
    QCOMPARE(text, out);
    QStringList flat;
    for (auto it = map.begin(); it != map.end(); ++it) flat << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    QCOMPARE(flat, sources);
  }

  void injectCitationLinks_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("linked") << "a 【Source 2】"
                            << "a [【2】](https://b.org)";
    QTest::newRow("leading zeros and no space") << "【Source002】"
                                                << "[【2】](https://b.org)";
    QTest::newRow("number without url") << "【Source 3】"
                                        << "【3】";
    QTest::newRow("unknown number") << "【Source 9】"
                                    << "【9】";
  }
  void injectCitationLinks() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    const QMap<int, QString> map{{2, QStringLiteral("https://b.org")}, {3, QString()}};
    QCOMPARE(_injectCitationLinks(in, map), out);
  }

  void extractStandaloneImages_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("two lines of images") << "Intro\n\n![a](u1)\n\n\n\n  ![b]( u2 ) \n\nEnd"
                                         << "Intro\n\nEnd" << QStringList{"u1", "u2"};
    QTest::newRow("one stays inline") << "Intro\n![a](u1)\nEnd"
                                      << "Intro\n![a](u1)\nEnd" << QStringList{};
    QTest::newRow("repeated url once") << "![a](u)\n![b](u)"
                                       << "" << QStringList{"u"};
    QTest::newRow("image inside a sentence is not stand-alone") << "x ![a](u1)\n![b](u2)"
                                                                << "x ![a](u1)\n![b](u2)" << QStringList{};
  }
  void extractStandaloneImages() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QStringList, urls);
    const auto [text, images] = _extractStandaloneImages(in);
    QCOMPARE(text, out);
    QStringList got;
    for (const auto& i : images) got << i.url;
    QCOMPARE(got, urls);
  }

  void normalizeMarkdown_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("cut inside a fence") << "```py\nx"
                                        << "```py\nx\n```";
    QTest::newRow("unpaired bold") << "**a** **b"
                                   << "**a** **b**";
    QTest::newRow("odd single backticks") << "a `b"
                                          << "a `b`";
    // Runs are counted whole, left to right: "***" holds one "**", "````" one fence.
    QTest::newRow("bold italic left open") << "***a"
                                           << "***a**";
    QTest::newRow("bold italic closed") << "***a***"
                                        << "***a***";
    QTest::newRow("four backticks open a fence") << "````\nx"
                                                 << "````\nx\n````";
    QTest::newRow("four backticks closed") << "````\nx\n````"
                                           << "````\nx\n````";
    QTest::newRow("balanced") << "```\nx\n``` **a** `c`"
                              << "```\nx\n``` **a** `c`";
    // A "**" in code is no bold mark: it leaves nothing to close.
    QTest::newRow("bold marks in a fence") << "```py\nf(**kwargs)\n```\nDone."
                                           << "```py\nf(**kwargs)\n```\nDone.";
    QTest::newRow("bold marks in a code span") << "Use `2**8` here."
                                               << "Use `2**8` here.";
    QTest::newRow("open bold after code") << "```\n**\n```\n**a"
                                          << "```\n**\n```\n**a**";
    QTest::newRow("a blank line ends a code span") << "`a\n\n**b"
                                                   << "`a\n\n**b**`";
  }
  void normalizeMarkdown() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(_normalizeMarkdown(in), out);
  }

  void wholeChain() {
    const QString answer = QStringLiteral(
        "<|assistant|>Here is the chart:\n\n![Chart](/files/chart.png)\n![Raw](/files/raw.png)\n\n"
        "The report is at /files/report.pdf. It cites 【Source 1】.\n\nSources:\n1. https://a.org\n");
    const PreparedAnswer p = prepareAnswerText(answer, 9090, local());
    QCOMPARE(p.gallery.size(), size_t(2));
    QCOMPARE(p.gallery[0].url, QStringLiteral("http://localhost:9090/files/chart.png"));
    QCOMPARE(p.fileCards.size(), size_t(1));
    QCOMPARE(p.fileCards[0].name, QStringLiteral("report.pdf"));
    QCOMPARE(p.markdown,
             QStringLiteral("Here is the chart:\n\nThe report is at http://localhost:9090/files/report.pdf It "
                            "cites [【1】](https://a.org)."));
  }
};

HV_TEST_GUILESS_MAIN(TestAnswerText)
#include "test_answer_text.moc"
