// The lesson viewer over a scripted service: facets and levels, the refresh while the
// lesson is written, the side diagram's width rule, diagram repair, source links (web and
// project files), the hand-off to the chat, the Markdown export, the toolbox's examples,
// the keyboard, and its look in both palettes.
#include "async_test.h"
#include "courses/ui/toolbox_view.h"
#include "courses/ui/topic_content_viewer.h"
#include "courses_backend.h"
#include "files/workspace_file_opener.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// A facet text with the same entry at every level but Expert.
std::string facet(const std::string& field, const std::string& text) {
  std::string indented;
  for (char c : text) indented += c == '\n' ? std::string("\n      ") : std::string(1, c);
  std::string out = "audience_levels:\n";
  for (const char* level : {"Beginner", "Practitioner"})
    out += std::string("  - audience: ") + level + "\n    " + field + ": |\n      " + indented + "\n";
  return out;
}

/// A diagrams facet: Beginner's source does not draw (it holds "(("), Practitioner's does.
std::string diagrams(const std::string& beginner) {
  return "audience_levels:\n  - audience: Beginner\n    mermaid_diagram: |\n      " + beginner +
         "\n    description: The flow.\n  - audience: Practitioner\n    mermaid_diagram: |\n      graph TD\n"
         "        P --> Q\n";
}

Json lessonTopic(const std::string& status = "complete") {
  return Json{{"topicId", "t1"},
              {"title", "Ownership"},
              {"status", status},
              {"facets",
               {{"content", facet("content", "Every value has **one** Owner.")},
                {"code", facet("code_output", "```rust\nlet a = 1;\n```")},
                {"diagrams", diagrams("graph TD\n        A --> B")},
                {"toolbox", facet("content", "**Core**\n- **git**: keeps versions\n- **jq** - reads JSON")},
                {"hands-on", facet("content", "Try it.")},
                {"glossary", facet("content", "- **Owner**: the one holding a value")}}},
              {"toolExamples", {{"Beginner|git", "`git log`"}}},
              {"research",
               {{"sources", Json::array({Json{{"title", "The book"}, {"url", "https://example.org/book"}},
                                         Json{{"title", "Handler"}, {"url", "code://src/main.rs:12"}},
                                         Json{{"title", "Outside"}, {"url", "code://../secret.txt"}},
                                         Json{{"title", "Bare"}, {"url", "example.org/page"}},
                                         Json{{"title", "No link"}, {"url", ""}}})}}}};
}

QByteArray png() {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct ViewerRig {
  CoursesBackend backend;
  Json topic = lessonTopic();
  int topicStatus = 200;
  Json repairReply = Json{{"mermaid_diagram", "graph TD\n  A --> B"}};
  int repairStatus = 200;
  Json toolReply = Json{{"markdown", "`jq .`"}};
  int toolStatus = 200;
  QByteArray exportBody = "# Ownership\n\nEvery value has one owner.\n";
  ManualClock clock;
  QWidget window;
  TopicContentViewer* viewer = nullptr;
  QTemporaryDir folder;
  // The chat: "accept", "refuse" or "none".
  QString chatMode = QStringLiteral("accept");
  QStringList asked;
  QList<AttachmentDraft> attached;
  QList<QUrl> browsed;
  std::optional<QString> savePath;
  QString suggested;
  int mermaidRenders = 0;

  explicit ViewerRig(int width = 1000, std::function<void(ViewerRig&)> setup = {}) {
    if (setup) setup(*this);
    backend.server.route("GET", "/api/v1/tovrin/topics/{id}",
                         [this](const FakeRequest&) { return FakeResponse::json(topicStatus, topic); });
    backend.server.route("POST", "/api/v1/tovrin/topics/{id}/repair-diagram", [this](const FakeRequest&) {
      if (repairStatus == 200) topic["facets"]["diagrams"] = diagrams("graph TD\n        A --> Fixed");
      return FakeResponse::json(repairStatus, repairReply);
    });
    backend.server.route("POST", "/api/v1/tovrin/topics/{id}/tool-example",
                         [this](const FakeRequest&) { return FakeResponse::json(toolStatus, toolReply); });
    backend.server.route("GET", "/api/v1/tovrin/topics/{id}/export.md",
                         [this](const FakeRequest&) { return FakeResponse::text(200, exportBody, "text/markdown"); });
    QDir().mkpath(folder.path() + "/proj/src");
    QFile main(folder.path() + "/proj/src/main.rs");
    main.open(QIODevice::WriteOnly);
    main.write("fn main() {}\n");
    main.close();

    TopicViewerServices services;
    services.clock = &clock;
    services.hostRoot = [this] { return std::optional<QString>(folder.path() + "/proj/"); };
    services.openUrl = [this](const QUrl& url) { browsed << url; };
    services.chooseSavePath = [this](QWidget*, QString, QString name) -> QCoro::Task<std::optional<QString>> {
      suggested = name;
      co_return savePath;
    };
    services.mermaidSource = [this](QString, QString, QString code, QString) -> QCoro::Task<QByteArray> {
      ++mermaidRenders;
      if (code.contains(QStringLiteral("((")) || code.contains(QStringLiteral("A --> B")))
        throw MermaidBackendRenderError(QStringLiteral("Parse error on line 2"));
      co_return png();
    };
    services.chat.askTovrin = [this](const QString& text) {
      if (chatMode == QLatin1String("none")) throw std::runtime_error("no chat");
      asked << text;
    };
    services.chat.addTovrinContext = [this](const AttachmentDraft& draft) {
      if (chatMode == QLatin1String("none")) throw std::runtime_error("no chat");
      if (chatMode == QLatin1String("refuse")) return false;
      attached << draft;
      return true;
    };
    window.resize(width, 640);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    viewer = new TopicContentViewer(QStringLiteral("t1"), QStringLiteral("Ownership"), AppTheme::current().isDark,
                                    std::move(services), &window);
    col->addWidget(viewer);
    new SnackBarHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!viewer->loading());
  }

  ~ViewerRig() { delete viewer; }

  [[nodiscard]] int topicRequests() const { return backend.count("/api/v1/tovrin/topics/t1"); }
  [[nodiscard]] QString snack() const { return SnackBarHost::of(viewer)->currentText(); }
  [[nodiscard]] QPushButton* row(const QString& key) const {
    auto* r = viewer->findChild<QWidget*>(QStringLiteral("facet-") + key);
    return r ? r->findChild<QPushButton*>(QStringLiteral("facet-button")) : nullptr;
  }
  [[nodiscard]] QPushButton* level(const QString& name) const {
    return viewer->findChild<QPushButton*>(QStringLiteral("level-") + name);
  }
  [[nodiscard]] QString shownText(const QString& objectName) const {
    auto* label = viewer->facetView() ? viewer->facetView()->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QString();
  }
  [[nodiscard]] QPushButton* source(const QString& title) const {
    for (auto* b : viewer->facetView()->findChildren<QPushButton*>(QStringLiteral("source-link")))
      if (b->accessibleName() == title) return b;
    return nullptr;
  }
};

}  // namespace

class TopicViewerTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { setDialogsShowInsideWindow(true); }

  // Which view a facet and a level give.
  void facetsAndLevels_data() {
    QTest::addColumn<QString>("facetKey");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("object");  // a child of the facet view that must be there
    QTest::addColumn<QString>("text");    // its text, when it is a label
    QTest::newRow("lesson") << "content"
                            << "Beginner"
                            << "facet-markdown"
                            << "";
    QTest::newRow("lesson, Expert missing") << "content"
                                            << "Expert"
                                            << "facet-missing"
                                            << "No \"Expert\" content for this facet.";
    QTest::newRow("code") << "code"
                          << "Practitioner"
                          << "facet-markdown"
                          << "";
    QTest::newRow("toolbox") << "toolbox"
                             << "Beginner"
                             << "toolbox-view"
                             << "";
    QTest::newRow("hands-on has the disclaimer") << "hands-on"
                                                 << "Beginner"
                                                 << "ai-disclaimer"
                                                 << "";
    QTest::newRow("diagrams, Expert missing") << "diagrams"
                                              << "Expert"
                                              << "facet-missing"
                                              << "No \"Expert\" content for this facet.";
    QTest::newRow("diagrams") << "diagrams"
                              << "Practitioner"
                              << "diagram-pane"
                              << "";
  }
  void facetsAndLevels() {
    QFETCH(QString, facetKey);
    QFETCH(QString, level);
    QFETCH(QString, object);
    QFETCH(QString, text);
    ViewerRig rig;
    QCOMPARE(rig.viewer->shownFacet(), QStringLiteral("content"));
    rig.row(facetKey)->click();
    rig.level(level)->click();
    QCOMPARE(rig.viewer->shownFacet(), facetKey);
    QCOMPARE(rig.viewer->level(), level);
    QVERIFY(rig.level(level)->isChecked());
    auto* found = rig.viewer->facetView()->findChild<QWidget*>(object);
    QVERIFY2(found, qPrintable(object));
    if (!text.isEmpty()) QCOMPARE(rig.shownText(object), text);
  }

  void pollsWhileWrittenAndShowsPendingFacets() {
    ViewerRig rig(1000, [](ViewerRig& r) {
      r.topic = lessonTopic("queued");
      r.topic["facets"] = Json{{"content", facet("content", "Hello.")}};
    });
    QCOMPARE(rig.viewer->railKeys().size(), 9);
    QVERIFY(rig.viewer->polling());
    rig.row("code")->click();
    QCOMPARE(rig.shownText("facet-loading-title"), QStringLiteral("Generating \"Code\"…"));

    const int before = rig.topicRequests();
    rig.topic["facets"]["code"] = facet("code_output", "`x`");
    rig.clock.advance(TopicContentViewer::kPollMs);
    QTRY_COMPARE(rig.topicRequests(), before + 1);
    QTRY_VERIFY(rig.viewer->facetView()->findChild<QWidget*>("facet-markdown"));
    QCOMPARE(rig.viewer->shownFacet(), QStringLiteral("code"));  // the choice survives

    rig.topic["status"] = "complete";
    rig.clock.advance(TopicContentViewer::kPollMs);
    QTRY_COMPARE(rig.topicRequests(), before + 2);
    QTRY_VERIFY(!rig.viewer->polling());
    QCOMPARE(rig.viewer->railKeys(), (QStringList{"content", "code"}));
    rig.clock.advance(TopicContentViewer::kPollMs * 3);
    QCoreApplication::processEvents();
    QCOMPARE(rig.topicRequests(), before + 2);
  }

  void loadFailureThenRetry() {
    ViewerRig rig(1000, [](ViewerRig& r) { r.topicStatus = 500; });
    QVERIFY(rig.viewer->error());
    QVERIFY(rig.viewer->error()->contains("getTopic failed (HTTP 500)"));
    rig.topicStatus = 200;
    auto* retry = rig.viewer->findChild<QPushButton*>("topic-retry");
    QVERIFY(retry && retry->isVisible());
    retry->click();
    QTRY_VERIFY(rig.viewer->topic().has_value());
    QVERIFY(!rig.viewer->error());
  }

  void sideDiagramNeedsTheWidth_data() {
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<bool>("split");
    QTest::newRow("719") << 719 << false;
    QTest::newRow("720") << 720 << true;
  }
  void sideDiagramNeedsTheWidth() {
    QFETCH(int, areaWidth);
    ViewerRig rig(1000);
    rig.level("Practitioner")->click();  // a diagram that draws
    QWidget* area = rig.viewer->facetView()->parentWidget();
    const int chrome = rig.window.width() - area->width();
    rig.window.resize(areaWidth + chrome, 640);
    QTRY_COMPARE(area->width(), areaWidth);
    QTEST(rig.viewer->facetView()->objectName() == QLatin1String("lesson-split"), "split");
  }

  void repairsADiagramOnce() {
    ViewerRig rig;
    rig.row("diagrams")->click();
    QTRY_VERIFY(rig.viewer->diagramErrors().contains("Beginner"));
    QVERIFY(rig.viewer->diagramPane()->findChild<QFrame*>("diagram-banner")->isVisible());
    // The banner belongs to the level that failed.
    rig.level("Practitioner")->click();
    QTRY_VERIFY(rig.viewer->diagramPane());
    QVERIFY(!rig.viewer->diagramPane()->findChild<QFrame*>("diagram-banner")->isVisible());
    rig.level("Beginner")->click();
    QVERIFY(rig.viewer->diagramPane()->findChild<QFrame*>("diagram-banner")->isVisible());

    const int fetches = rig.topicRequests();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    auto* fix = rig.viewer->diagramPane()->findChild<QPushButton*>("fix-diagram");
    fix->setFocus();
    QTest::keyClick(fix, Qt::Key_Space);
    // The button gives way to a spinner; the keyboard waits on the facet's row.
    QCOMPARE(QApplication::focusWidget(), rig.row("diagrams"));
    rig.viewer->_repairDiagram();  // a second press while the first runs
    QVERIFY(rig.viewer->repairing().contains("Beginner"));
    QTRY_VERIFY(rig.viewer->repairing().isEmpty());
    QCOMPARE(rig.backend.count("/api/v1/tovrin/topics/t1/repair-diagram"), 1);
    const Json sent = rig.backend.server.requestsTo("/api/v1/tovrin/topics/t1/repair-diagram").first().json();
    QCOMPARE(QString::fromStdString(sent.dump()),
             QString::fromStdString(Json{{"level", "Beginner"}, {"error", "Parse error on line 2"}}.dump()));
    QCOMPARE(rig.topicRequests(), fetches + 1);
    QTRY_VERIFY(!rig.viewer->diagramErrors().contains("Beginner"));  // the stored repair draws
  }

  void repairFailuresSay_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << 200 << "  "
                           << "Could not auto-repair this diagram. Try \"Ask Tovrin\" to regenerate it.";
    QTest::newRow("error") << 502 << ""
                           << "Repair failed: ApiException: repairDiagram failed (HTTP 502) (Status: 502)";
  }
  void repairFailuresSay() {
    QFETCH(int, status);
    QFETCH(QString, reply);
    ViewerRig rig;
    rig.repairStatus = status;
    rig.repairReply = Json{{"mermaid_diagram", reply.toStdString()}};
    rig.row("diagrams")->click();
    QTRY_VERIFY(rig.viewer->diagramErrors().contains("Beginner"));
    rig.viewer->_repairDiagram();
    QTRY_VERIFY(rig.viewer->repairing().isEmpty());
    QTEST(rig.snack(), "message");
    QVERIFY(rig.viewer->diagramErrors().contains("Beginner"));  // the banner stays
  }

  void sourcesOpenWhereTheyMay() {
    ViewerRig rig;
    QSignalSpy opened(&WorkspaceFileOpener::instance(), &WorkspaceFileOpener::onOpen);
    rig.source("The book")->click();
    QCOMPARE(rig.browsed, (QList<QUrl>{QUrl("https://example.org/book")}));
    rig.source("Handler")->click();
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), QDir(rig.folder.path()).canonicalPath() + "/proj/src/main.rs");
    rig.source("Outside")->click();
    QCOMPARE(rig.snack(), QStringLiteral("Cannot open source: code://../secret.txt"));
    rig.source("Bare")->click();
    QCOMPARE(rig.snack(), QStringLiteral("Cannot open source: example.org/page"));
    QVERIFY(!rig.source("No link"));  // shown, not a link
    QCoreApplication::processEvents();
    QCOMPARE(opened.size(), 1);
  }

  void handsOffToTheChat_data() {
    QTest::addColumn<QString>("chatMode");
    QTest::addColumn<int>("attachedCount");
    QTest::addColumn<QString>("addMessage");
    QTest::addColumn<QString>("askMessage");
    QTest::newRow("accepted") << "accept" << 1 << "Added \"Code\" to Tovrin chat — add your question and send."
                              << "Opened Tovrin in chat — add your question and send.";
    QTest::newRow("refused") << "refuse" << 0 << "Too many attachments (4)"
                             << "Opened Tovrin in chat — add your question and send.";
    QTest::newRow("no chat") << "none" << 0 << "Open the chat panel to add this to Tovrin."
                             << "Open the chat panel to ask Tovrin.";
  }
  void handsOffToTheChat() {
    QFETCH(QString, chatMode);
    ViewerRig rig;
    rig.chatMode = chatMode;
    rig.level("Practitioner")->click();
    auto* add = rig.viewer->findChild<QWidget*>("facet-code")->findChild<QToolButton*>("facet-add");
    QVERIFY(add);
    QCOMPARE(add->toolTip(), QStringLiteral("Add to Tovrin chat"));
    add->click();
    QTEST(rig.snack(), "addMessage");
    QTEST(int(rig.attached.size()), "attachedCount");
    if (!rig.attached.isEmpty()) {
      QCOMPARE(rig.attached.first().fileName, QStringLiteral("Ownership — Code (Practitioner)"));
      QCOMPARE(rig.attached.first().content, QStringLiteral("```rust\nlet a = 1;\n```"));
    }
    rig.viewer->findChild<QPushButton*>("topic-ask")->click();
    QTEST(rig.snack(), "askMessage");
    if (chatMode != QLatin1String("none"))
      QCOMPARE(rig.asked, QStringList{"About the lesson \"Ownership\" (Practitioner level): "});
    // A facet without text at the level offers nothing to attach.
    rig.level("Expert")->click();
    QVERIFY(!rig.viewer->findChild<QWidget*>("facet-code")->findChild<QToolButton*>("facet-add"));
  }

  void exportsMarkdownToTheChosenFile_data() {
    QTest::addColumn<bool>("allLevels");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("this level") << false << false;
    QTest::newRow("all levels") << true << false;
    QTest::newRow("cancelled") << false << true;
  }
  void exportsMarkdownToTheChosenFile() {
    QFETCH(bool, allLevels);
    QFETCH(bool, cancel);
    ViewerRig rig;
    const QString path = rig.folder.path() + "/out.md";
    QFile old(path);  // an older file there is replaced
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than the export itself, by quite a lot of characters");
    old.close();
    if (!cancel) rig.savePath = path;
    rig.level("Expert")->click();
    rig.viewer->findChild<QToolButton*>("topic-download")->click();
    QWidget* sheet = rig.window.findChild<QWidget*>("download-sheet");
    QVERIFY(sheet);
    auto* all = sheet->findChild<SwitchButton*>("all-levels");
    QCOMPARE(sheet->findChild<QLabel*>("all-levels-subtitle")->text(), QStringLiteral("Just Expert"));
    if (allLevels) {
      all->click();
      QCOMPARE(sheet->findChild<QLabel*>("all-levels-subtitle")->text(),
               QStringLiteral("Beginner + Practitioner + Expert"));
    }
    sheet->findChild<QPushButton*>("export-markdown")->click();
    QTRY_COMPARE(rig.backend.count("/api/v1/tovrin/topics/t1/export.md"), 1);
    const FakeRequest sent = rig.backend.server.requestsTo("/api/v1/tovrin/topics/t1/export.md").first();
    QCOMPARE(sent.queryValue("level"), QStringLiteral("Expert"));
    QCOMPARE(sent.queryValue("allLevels"), allLevels ? QStringLiteral("true") : QStringLiteral("false"));
    QTRY_COMPARE(rig.suggested, QStringLiteral("ownership.md"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    if (cancel) {
      QVERIFY(written.readAll().startsWith("old content"));
      QVERIFY(rig.snack().isEmpty());
      return;
    }
    QTRY_COMPARE(rig.snack(), "Saved to " + path);
    QCOMPARE(written.readAll(), rig.exportBody);
  }

  void exportFailureSays() {
    ViewerRig rig;
    rig.savePath = rig.folder.path() + "/no-such-folder/out.md";
    await(rig.viewer->_downloadMarkdown(false));
    QVERIFY2(rig.snack().startsWith("Download failed: "), qPrintable(rig.snack()));
  }

  void delegatesExportsToTheAgent() {
    ViewerRig rig;
    rig.viewer->findChild<QToolButton*>("topic-download")->click();
    QWidget* sheet = rig.window.findChild<QWidget*>("download-sheet");
    sheet->findChild<QPushButton*>("export-image")->click();
    QCOMPARE(rig.asked, QStringList{"Export an image of the lesson \"Ownership\" (Beginner level) — the diagram as a "
                                    "PNG and a lesson summary image."});
    QCOMPARE(rig.snack(), QStringLiteral("Asked Tovrin to create the image — review and press send in the chat."));
    QCOMPARE(rig.backend.count("/api/v1/tovrin/topics/t1/export.md"), 0);
  }

  void toolboxExamplesOnDemand() {
    ViewerRig rig;
    rig.row("toolbox")->click();
    auto* toolbox = rig.viewer->facetView()->findChild<_ToolboxView*>();
    QVERIFY(toolbox);
    QCOMPARE(toolbox->items().size(), 3);
    // Stored with the topic: opens without a request.
    QVERIFY(toolbox->_exampleFor("git"));
    toolbox->setOpen("git", true);
    QVERIFY(toolbox->findChild<QWidget*>("tool-git")->findChild<QWidget*>("tool-example"));
    // Asked for on demand, once, however often it is opened meanwhile.
    rig.toolStatus = 500;
    toolbox->setOpen("jq", true);
    toolbox->setOpen("jq", false);
    toolbox->setOpen("jq", true);
    QVERIFY(toolbox->isLoading("jq"));
    QTRY_VERIFY(!toolbox->isLoading("jq"));
    QCOMPARE(rig.backend.count("/api/v1/tovrin/topics/t1/tool-example"), 1);
    QVERIFY(toolbox->errorFor("jq"));
    auto* retry = toolbox->findChild<QWidget*>("tool-jq")->findChild<QPushButton*>("tool-retry");
    QVERIFY(retry);
    rig.toolStatus = 200;
    retry->click();
    QTRY_VERIFY(toolbox->_exampleFor("jq"));
    QCOMPARE(*toolbox->_exampleFor("jq"), QStringLiteral("`jq .`"));
    const Json sent = rig.backend.server.requestsTo("/api/v1/tovrin/topics/t1/tool-example").last().json();
    QCOMPARE(QString::fromStdString(sent.dump()),
             QString::fromStdString(Json{{"tool", "jq"}, {"level", "Beginner"}}.dump()));
  }

  void everyControlIsNamedAndShowsFocus() {
    ViewerRig rig;
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const auto findings = auditKeyboard(rig.viewer);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    // The keyboard alone: Tab from a facet row reaches its add button, Space acts.
    rig.row("content")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("facet-add"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(rig.attached.size(), 1);
  }

  // Grabs for people to look at (build/courses/viewer-*.png).
  void renders() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      const QString palette = dark ? QStringLiteral("dark") : QStringLiteral("light");
      ViewerRig rig(1100);
      rig.level("Practitioner")->click();
      QTest::qWait(50);
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "viewer-lesson-" + palette));
      rig.level("Beginner")->click();
      rig.row("diagrams")->click();
      QTRY_VERIFY(rig.viewer->diagramErrors().contains("Beginner"));
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "viewer-diagram-" + palette));
      rig.row("toolbox")->click();
      rig.viewer->facetView()->findChild<_ToolboxView*>()->setOpen("git", true);
      QTest::qWait(50);
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "viewer-toolbox-" + palette));
      rig.viewer->findChild<QToolButton*>("topic-download")->click();
      QTest::qWait(50);
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "viewer-export-" + palette));
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  AppTheme::apply(AppTheme::light());
  TopicViewerTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_topic_viewer.moc"
