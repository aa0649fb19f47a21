// The development service's tool servers answer the voice client and the sandbox tester's
// client as a real speech server and sandbox would: languages, speakers, a playable WAV
// URL; the health probe; the quick tests' calls in order.
#include "api/http.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "services/legacy_mcp/mcp_voice_client.h"
#include "services/legacy_mcp/sandbox_test_client.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "test_main.h"

using namespace hv;

class DevToolServersTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;

 private slots:
  void initTestCase() { QVERIFY2(service_.start(), qPrintable(service_.failure())); }

  void voiceServerSpeaks() {
    const McpVoiceClient voice(service_.baseUrl() + QStringLiteral("/mcp/voice/sse"));
    QCOMPARE(test::await(voice.detectTtsTool()).value_or(QString()), QStringLiteral("speak"));
    QCOMPARE(test::await(voice.listLanguages()), (QStringList{"English", "German", "French"}));
    QCOMPARE(test::await(voice.listSpeakers(QStringLiteral("English"))), (QStringList{"Anna", "Bernd", "Clara"}));
    const QString url = test::await(voice.speak({.language = "English", .text = "Hello"}));
    QNetworkAccessManager nam;
    const HttpResponse wav = test::await(Http::get(nam, QUrl(url)));
    QCOMPARE(wav.status, 200);
    QVERIFY(wav.body.startsWith("RIFF"));
  }

  void sandboxServerRunsTheQuickTests() {
    const SandboxTestClient sandbox(service_.baseUrl() + QStringLiteral("/mcp/sandbox/sse"));
    test::await(sandbox.connect());
    const auto text = [&](const char* tool, const Json& args) {
      const Json result = test::await(sandbox.callTool(QString::fromLatin1(tool), args));
      return QString::fromStdString(result["content"][0]["text"].get<std::string>());
    };
    QVERIFY(text("install_package", Json{{"package_name", "cowsay"}}).contains("\"installed\""));
    QVERIFY(text("execute_command", Json{{"command", "cowsay hello"}}).contains("< hello >"));
    text("write_file", Json{{"path", "/halvenor-files/test.txt"}, {"content", "test123"}});
    QVERIFY(text("read_file", Json{{"path", "/halvenor-files/test.txt"}}).contains("test123"));
    QVERIFY(text("list_directory", Json{{"path", "/halvenor-files"}}).contains("test.txt"));
    QVERIFY(text("install_package", Json{{"package_name", "cowsay"}}).contains("already installed"));
    try {
      (void)test::await(sandbox.callTool(QStringLiteral("read_file"), Json{{"path", "/nope"}}));
      QFAIL("no failure");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("No such file: /nope"));
    }
  }
};

HV_TEST_GUILESS_MAIN(DevToolServersTest)
#include "test_dev_tool_servers.moc"
