// The sandbox tool tester against a fake tool server: the form's examples, which
// arguments each run sends, the quick tests, connecting, failures, and the result box.
#include "fake_http_server.h"
#include "fake_legacy_mcp.h"
#include "keyboard_audit.h"
#include "refused_port.h"
#include "settings/ui/sandbox_test_page.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// A tool server whose every tool answers with the arguments it got.
struct EchoServer {
  FakeHttpServer http;
  std::unique_ptr<FakeLegacyMcp> mcp;
  EchoServer() {
    http.listen();
    mcp = std::make_unique<FakeLegacyMcp>(http, QStringLiteral("/box"), http.baseUrl());
    for (const SandboxTool& t : sandboxToolCatalogue())
      mcp->addTool({.name = t.name, .handler = [name = t.name](const Json& a) {
                      return Json{{"tool", name.toStdString()}, {"got", a}};
                    }});
  }
  /// The arguments of the last call, as compact JSON.
  [[nodiscard]] QString lastArguments() const {
    return QString::fromUtf8(json::dump(mcp->requests().last()["params"]["arguments"]));
  }
  [[nodiscard]] QString lastTool() const {
    return QString::fromStdString(mcp->requests().last()["params"]["name"].get<std::string>());
  }
};

bool runAndWait(SandboxTestPage& page, QAbstractButton* button) {
  QSignalSpy ended(&page, &SandboxTestPage::runEnded);
  button->click();
  return ended.wait(10'000);
}

}  // namespace

class TestSandboxTestPage : public QObject {
  Q_OBJECT

 private slots:
  void opensOnExecuteCommandWithItsExamples() {
    EchoServer server;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    QCOMPARE(page.chosenTool().value_or(QString()), QStringLiteral("execute_command"));
    QCOMPARE(page.toolBox()->currentText(), QStringLiteral("execute_command"));
    QCOMPARE(page.toolBox()->count(), 7);
    QCOMPARE(page.paramField("command")->toPlainText(), QStringLiteral("ls -la /halvenor-files"));
    QCOMPARE(page.paramField("timeout")->toPlainText(), QStringLiteral("120"));
    QCOMPARE(page.paramField("working_dir")->toPlainText(), QStringLiteral("/halvenor-files"));
    QCOMPARE(page.statusText(), QStringLiteral("Disconnected"));
    QCOMPARE(page.resultText(), QString());
    QVERIFY(!page.copyButton()->isVisible());

    QVERIFY(runAndWait(page, page.executeButton()));
    QCOMPARE(server.lastTool(), QStringLiteral("execute_command"));
    QCOMPARE(server.lastArguments(),
             QStringLiteral(R"({"command":"ls -la /halvenor-files","timeout":"120","working_dir":"/halvenor-files"})"));
    // Not connected before, so the run connected first.
    QCOMPARE(page.statusText(), QStringLiteral("🟢 Connected"));
    QVERIFY(page.resultText().startsWith("{\n  \"content\"") || page.resultText().startsWith("{\n  \"tool\""));
    QVERIFY(json::parse(page.resultText().toUtf8())["got"]["timeout"] == Json("120"));
  }

  void executeSendsWhatTheFormHolds_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("edits");  // name=value, applied in order
    QTest::addColumn<QString>("arguments");
    QTest::newRow("optional field cleared")
        << "execute_command" << QStringList{"timeout="}
        << R"({"command":"ls -la /halvenor-files","working_dir":"/halvenor-files"})";
    QTest::newRow("values trimmed") << "read_file" << QStringList{"path=  /a.txt \n", "max_lines= 5"}
                                    << R"({"path":"/a.txt","max_lines":"5"})";
    QTest::newRow("required cleared is left out too")
        << "install_package" << QStringList{"package_name=   "} << R"({"pip_packages":"requests"})";
    QTest::newRow("no parameters") << "system_info" << QStringList{} << "{}";
    QTest::newRow("multi-line content") << "write_file" << QStringList{"content=a\nb"}
                                        << R"({"path":"/halvenor-files/test.txt","content":"a\nb","mode":"overwrite"})";
  }
  void executeSendsWhatTheFormHolds() {
    QFETCH(QString, tool);
    QFETCH(QStringList, edits);
    QFETCH(QString, arguments);
    EchoServer server;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    page.toolBox()->setCurrentText(tool);
    emit page.toolBox()->activated(page.toolBox()->currentIndex());
    QCOMPARE(page.chosenTool().value_or(QString()), tool);
    for (const QString& edit : edits) {
      const QString name = edit.section('=', 0, 0);
      QVERIFY2(page.paramField(name), qPrintable(name));
      page.paramField(name)->setPlainText(edit.section('=', 1));
    }
    QVERIFY(runAndWait(page, page.executeButton()));
    QCOMPARE(server.lastTool(), tool);
    QCOMPARE(server.lastArguments(), arguments);
  }

  void quickTests_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("0") << 0 << "system_info"
                       << "system_info"
                       << "{}";
    QTest::newRow("1") << 1 << "install cowsay"
                       << "install_package"
                       << R"({"package_name":"cowsay"})";
    QTest::newRow("2") << 2 << "cowsay hello"
                       << "execute_command"
                       << R"({"command":"cowsay hello"})";
    QTest::newRow("3") << 3 << "write test.txt"
                       << "write_file"
                       << R"({"path":"/halvenor-files/test.txt","content":"test123"})";
    QTest::newRow("4") << 4 << "read test.txt"
                       << "read_file"
                       << R"({"path":"/halvenor-files/test.txt"})";
    QTest::newRow("5") << 5 << "list /halvenor-files"
                       << "list_directory"
                       << R"({"path":"/halvenor-files"})";
    QTest::newRow("6") << 6 << "install cowsay again"
                       << "install_package"
                       << R"({"package_name":"cowsay"})";
  }
  // Each quick test sends exactly its own arguments, and leaves its tool in the form.
  void quickTests() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, tool);
    QFETCH(QString, arguments);
    EchoServer server;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    QPushButton* button = page.quickTestButtons().at(index);
    QCOMPARE(button->text(), label);
    QVERIFY(runAndWait(page, button));
    QCOMPARE(server.lastTool(), tool);
    QCOMPARE(server.lastArguments(), arguments);
    QCOMPARE(page.chosenTool().value_or(QString()), tool);
    QCOMPARE(page.toolBox()->currentText(), tool);
  }

  void writeQuickTestShowsTheFormButSendsOnlyItsArguments() {
    EchoServer server;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    QVERIFY(runAndWait(page, page.quickTestButtons().at(3)));
    QCOMPARE(page.paramField("path")->toPlainText(), QStringLiteral("/halvenor-files/test.txt"));
    QCOMPARE(page.paramField("content")->toPlainText(), QStringLiteral("test123"));
    QCOMPARE(page.paramField("mode")->toPlainText(), QStringLiteral("overwrite"));
    QVERIFY(!server.lastArguments().contains("mode"));
  }

  void anUnreachableServerFailsInStatusAndResult() {
    RefusedPort refused;
    SandboxTestPage page({.url = QStringLiteral("http://127.0.0.1:%1/sse").arg(refused.port())});
    QVERIFY(runAndWait(page, page.executeButton()));
    QVERIFY2(page.statusText().startsWith(QStringLiteral("🔴 Failed: ")), qPrintable(page.statusText()));
    QVERIFY2(page.resultText().startsWith(QStringLiteral("Error: ")), qPrintable(page.resultText()));
    QVERIFY(!page.isConnected());
    // The buttons stay usable.
    QVERIFY(page.executeButton()->isEnabled());
    QVERIFY(page.quickTestButtons().first()->isEnabled());
  }

  void anyHealthAnswerConnects_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("200") << 200;
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
  }
  void anyHealthAnswerConnects() {
    QFETCH(int, status);
    EchoServer server;
    server.mcp->healthStatus = status;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    QVERIFY(runAndWait(page, page.connectButton()));
    QCOMPARE(page.statusText(), QStringLiteral("🟢 Connected"));
    QVERIFY(page.isConnected());
    QCOMPARE(server.http.requestsTo(QStringLiteral("/box/health")).size(), 1);
  }

  // Connected means the last probe answered: editing the URL does not reset it, and
  // Execute goes on calling the server of the last connect.
  void anEditedUrlCountsFromTheNextConnect() {
    EchoServer first;
    EchoServer second;
    SandboxTestPage page({.url = first.mcp->sseUrl()});
    QVERIFY(runAndWait(page, page.connectButton()));
    page.urlField()->setText(second.mcp->sseUrl());
    QVERIFY(runAndWait(page, page.executeButton()));
    QCOMPARE(first.mcp->requests().size(), 1);
    QCOMPARE(second.mcp->requests().size(), 0);
    QVERIFY(runAndWait(page, page.connectButton()));
    QVERIFY(runAndWait(page, page.executeButton()));
    QCOMPARE(second.mcp->requests().size(), 1);
  }

  void whileNotConnectedExecuteConnectsToTheEditedUrl() {
    EchoServer first;
    EchoServer second;
    SandboxTestPage page({.url = first.mcp->sseUrl()});
    page.urlField()->setText(QStringLiteral("  ") + second.mcp->sseUrl() + QStringLiteral(" "));
    QVERIFY(runAndWait(page, page.executeButton()));
    QCOMPARE(first.mcp->requests().size(), 0);
    QCOMPARE(second.mcp->requests().size(), 1);
    QCOMPARE(page.clientUrl(), second.mcp->sseUrl());
  }

  void busyDisablesTheRunsAndTheResultCopies() {
    EchoServer server;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    QSignalSpy ended(&page, &SandboxTestPage::runEnded);
    page.quickTestButtons().first()->click();
    QVERIFY(page.isBusy());
    QVERIFY(!page.executeButton()->isEnabled());
    QVERIFY(!page.connectButton()->isEnabled());
    for (QPushButton* b : page.quickTestButtons()) QVERIFY(!b->isEnabled());
    QCOMPARE(page.resultText(), QStringLiteral("Running quick test: system_info..."));
    QVERIFY(ended.wait(10'000));
    QVERIFY(!page.isBusy());
    QVERIFY(page.executeButton()->isEnabled());
    page.show();
    QVERIFY(page.copyButton()->isVisible());
    QCOMPARE(page.copyButton()->toolTip(), QStringLiteral("Copy"));
    page.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), page.resultText());
  }

  void aServerErrorShowsItsMessage() {
    FakeHttpServer http;
    QVERIFY(http.listen());
    FakeLegacyMcp mcp(http, QString(), http.baseUrl());
    mcp.addTool({.name = QStringLiteral("system_info"),
                 .handler = [](const Json&) -> Json { throw FakeToolError("sandbox is not running"); }});
    SandboxTestPage page({.url = mcp.sseUrl()});
    QVERIFY(runAndWait(page, page.quickTestButtons().first()));
    QCOMPARE(page.resultText(), QStringLiteral("Error: sandbox is not running"));
  }

  void keyboardAndNames_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void keyboardAndNames() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    EchoServer server;
    SandboxTestPage page({.url = server.mcp->sseUrl()});
    page.resize(820, 980);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QVERIFY(runAndWait(page, page.quickTestButtons().at(3)));
    const QString problems =
        screenProblems(&page, {"Back", "MCP Server URL", "Connect", "write_file", "path (required)",
                               "content (required)", "mode", "Execute", "system_info"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    saveScreenshot(&page, dark ? QStringLiteral("sandbox-tester-dark") : QStringLiteral("sandbox-tester-light"));
    AppTheme::apply(AppTheme::light());
  }

  void escapeAndBackClose() {
    SandboxTestPage page;
    QSignalSpy closed(&page, &SandboxTestPage::closed);
    QTest::keyClick(&page, Qt::Key_Escape);
    QCOMPARE(closed.size(), 1);
    page.findChild<QToolButton*>(QStringLiteral("SandboxTestBack"))->click();
    QCOMPARE(closed.size(), 2);
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  TestSandboxTestPage test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_sandbox_test_page.moc"
