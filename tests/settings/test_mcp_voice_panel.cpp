// The voice panel against a fake speech server: discovery once, the controls it builds
// from what the server offers, the test call and playback, and what Save writes.
#include "fake_http_server.h"
#include "fake_legacy_mcp.h"
#include "keyboard_audit.h"
#include "platform/preferences.h"
#include "refused_port.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"
#include "settings/ui/mcp_voice_panel.h"
#include "settings/ui/voice_player.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

class QuietBridge final : public McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};

/// What the panel's players were asked to do.
struct PlayLog {
  QStringList played;
  int stops = 0;
  QString failWith;
};

class FakePlayer final : public VoicePlayer {
 public:
  explicit FakePlayer(PlayLog* log) : log_(log) {}
  ~FakePlayer() override = default;
  void stop() override { ++log_->stops; }
  QCoro::Task<void> play(QUrl url) override {
    if (!log_->failWith.isEmpty()) throw std::runtime_error(log_->failWith.toStdString());
    log_->played << url.toString();
    co_return;
  }

 private:
  PlayLog* log_;
};

/// A speech server, the settings holding one custom server pointing at it, and a player log.
struct Fixture {
  FakeHttpServer http;
  std::unique_ptr<FakeLegacyMcp> mcp;
  MemoryPreferences prefs;
  QuietBridge bridge;
  SettingsCubit settings{prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; }};
  PlayLog log;

  explicit Fixture(bool voiceTools = true) {
    http.listen();
    mcp = std::make_unique<FakeLegacyMcp>(http, QStringLiteral("/voice"), http.baseUrl());
    if (voiceTools) installVoiceTools(*mcp, http);
    settings.addServer(QStringLiteral("Voices"), mcp->sseUrl());
  }
  [[nodiscard]] McpServerEntry entry() const { return settings.state().mcpServers.last(); }
  void saveVoice(const Json& voice) { settings.updateServerVoice(entry().id, voice); }
  [[nodiscard]] std::unique_ptr<McpVoicePanel> panel() {
    return std::make_unique<McpVoicePanel>(
        entry(), &settings, McpVoicePanelOptions{.makePlayer = [this] { return std::make_unique<FakePlayer>(&log); }});
  }
  [[nodiscard]] int calls(const char* method, const char* tool = nullptr) const {
    int n = 0;
    for (const Json& r : mcp->requests())
      if (r["method"] == method && (!tool || r["params"]["name"] == tool)) ++n;
    return n;
  }
  [[nodiscard]] QString lastArguments() const {
    return QString::fromUtf8(json::dump(mcp->requests().last()["params"]["arguments"]));
  }
  [[nodiscard]] QString savedVoice() const {
    const std::optional<Json> voice = entry().voice;
    return voice ? QString::fromUtf8(json::dump(*voice)) : QStringLiteral("none");
  }
};

bool expandAndSettle(McpVoicePanel& panel) {
  QSignalSpy settled(&panel, &McpVoicePanel::settled);
  panel.header()->click();
  return settled.wait(10'000);
}

bool testAndSettle(McpVoicePanel& panel) {
  QSignalSpy settled(&panel, &McpVoicePanel::settled);
  panel.testButton()->click();
  return settled.wait(10'000);
}

void chooseItem(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

}  // namespace

class TestMcpVoicePanel : public QObject {
  Q_OBJECT

 private slots:
  // The desktop's media player is made for the first Test only: a backend missing some of
  // its elements crashed the app as soon as a server row showed its panel.
  void theRealPlayerLoadsNoMediaBackendUntilItPlays() {
    auto player = makeMediaVoicePlayer();
    player->stop();
    player.reset();
  }

  void discoversOnceAndBuildsItsControls() {
    Fixture f;
    auto panel = f.panel();
    QVERIFY(!panel->isExpanded());
    QCOMPARE(f.mcp->requests().size(), 0);
    QVERIFY(expandAndSettle(*panel));
    QVERIFY(panel->discovered());
    QCOMPARE(panel->speechTool().value_or(QString()), QStringLiteral("speak"));
    QCOMPARE(panel->languages(), (QStringList{"English", "German", "French"}));
    QCOMPARE(panel->chosenLanguage().value_or(QString()), QStringLiteral("English"));
    QCOMPARE(panel->speakers(), (QStringList{"Anna", "Bernd", "Clara"}));
    QCOMPARE(panel->_configParams(), (QStringList{"speed", "pitch"}));
    auto* speed = qobject_cast<QComboBox*>(panel->configControl("speed"));
    QVERIFY(speed);
    QCOMPARE(speed->count(), 4);
    QCOMPARE(speed->itemText(0), QStringLiteral("Default"));
    auto* pitch = qobject_cast<QLineEdit*>(panel->configControl("pitch"));
    QVERIFY(pitch);
    QCOMPARE(pitch->placeholderText(), QStringLiteral("semitones, e.g. -2"));
    QCOMPARE(panel->speakerBox()->itemText(0), QStringLiteral("Default voice"));
    QCOMPARE(panel->sampleField()->text(), QStringLiteral("This is a test of the selected voice."));

    const int before = f.mcp->requests().size();
    panel->header()->click();
    panel->header()->click();
    QTest::qWait(20);
    QCOMPARE(f.mcp->requests().size(), before);
    QCOMPARE(f.calls("tools/list"), 2);  // the tool, then the speech tool's schema
    QCOMPARE(f.calls("tools/call", "list_languages"), 1);
  }

  void blockingMessages_data() {
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("message");
    QTest::newRow("no speech tool") << QStringList{"say", "list_languages"} << true
                                    << "This server does not expose a text-to-speech tool.";
    QTest::newRow("unreachable") << QStringList{} << false << "Could not reach the server: ";
  }
  void blockingMessages() {
    QFETCH(QStringList, tools);
    QFETCH(bool, reachable);
    QFETCH(QString, message);
    Fixture f(false);
    for (const QString& t : tools) f.mcp->addTool({.name = t, .handler = [](const Json&) { return Json::object(); }});
    RefusedPort refused;
    if (!reachable)
      f.settings.updateServerUrl(f.entry().id, QStringLiteral("http://127.0.0.1:%1/sse").arg(refused.port()));
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    QVERIFY(panel->blockingMessage());
    QVERIFY2(panel->blockingMessage()->startsWith(message), qPrintable(*panel->blockingMessage()));
    QVERIFY(!panel->testButton());
  }

  void testSpeaksAndPlays() {
    Fixture f;
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    chooseItem(panel->speakerBox(), 2);
    chooseItem(qobject_cast<QComboBox*>(panel->configControl("speed")), 3);
    QVERIFY(testAndSettle(*panel));
    QCOMPARE(
        f.lastArguments(),
        QStringLiteral(
            R"({"text":"This is a test of the selected voice.","language":"English","speaker":"Bernd","speed":"fast"})"));
    QCOMPARE(f.log.played, QStringList{f.mcp->baseUrl() + QStringLiteral("/voice/audio/sample.wav")});
    QVERIFY(f.log.stops >= 1);
    QCOMPARE(panel->statusText().value_or(QString()), QStringLiteral("Played · English · Bernd"));
    QVERIFY(panel->testButton()->isEnabled());
  }

  void testFailures_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("playerError");
    QTest::addColumn<QString>("status");
    QTest::newRow("no URL") << "Saved to /tmp/a.wav"
                            << ""
                            << "Test failed: TTS tool returned no audio URL: Saved to /tmp/a.wav";
    QTest::newRow("player error") << "At http://127.0.0.1:1/a.wav"
                                  << "Resource not found"
                                  << "Test failed: Resource not found";
  }
  void testFailures() {
    QFETCH(QString, answer);
    QFETCH(QString, playerError);
    QFETCH(QString, status);
    Fixture f(false);
    f.mcp->addTool({.name = QStringLiteral("text_to_speech"),
                    .handler = [answer](const Json&) { return FakeLegacyMcp::textResult(answer); }});
    f.saveVoice(Json{{"language", "English"}});
    f.log.failWith = playerError;
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    QVERIFY(panel->freeText());
    QVERIFY(testAndSettle(*panel));
    QCOMPARE(panel->statusText().value_or(QString()), status);
    QVERIFY(!panel->testing());
  }

  void testNeedsALanguageAndASample() {
    Fixture f(false);
    f.mcp->addTool({.name = QStringLiteral("speak"), .handler = [](const Json&) { return Json::object(); }});
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    QVERIFY(panel->freeText());
    panel->testButton()->click();
    QCOMPARE(panel->statusText().value_or(QString()), QStringLiteral("Pick a language first."));
    panel->languageField()->setText(QStringLiteral("  German "));
    QCOMPARE(panel->chosenLanguage().value_or(QString()), QStringLiteral("German"));
    QCOMPARE(panel->sampleField()->text(), QString());
    QCOMPARE(panel->sampleField()->placeholderText(),
             QStringLiteral("Type text in German — a German voice can't read English"));
    panel->testButton()->click();
    QCOMPARE(panel->statusText().value_or(QString()), QStringLiteral("Type sample text in German to test the voice."));
    QCOMPARE(f.calls("tools/call", "speak"), 0);
  }

  void theSampleFollowsTheLanguageUntilEdited() {
    Fixture f;
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    QSignalSpy settled(panel.get(), &McpVoicePanel::settled);
    chooseItem(panel->languageBox(), 1);
    QCOMPARE(panel->chosenLanguage().value_or(QString()), QStringLiteral("German"));
    QCOMPARE(panel->sampleField()->text(), QString());
    QVERIFY(settled.wait(10'000));
    QCOMPARE(panel->speakers(), (QStringList{"Dieter", "Eva"}));
    QCOMPARE(panel->chosenSpeaker(), std::nullopt);
    QTest::keyClicks(panel->sampleField(), QStringLiteral("Hallo Welt"));
    chooseItem(panel->languageBox(), 0);
    QCOMPARE(panel->sampleField()->text(), QStringLiteral("Hallo Welt"));
  }

  void savedVoiceComesBackAndSaveRules_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<int>("speakerIndex");
    QTest::addColumn<QString>("afterSave");
    QTest::newRow("listed speaker kept") << R"({"language":"German","speaker":"Eva","speed":"slow"})" << 1 << 2
                                         << R"({"language":"German","speaker":"Eva","speed":"slow"})";
    QTest::newRow("unlisted speaker dropped")
        << R"({"language":"English","speaker":"Zed"})" << 0 << 0 << R"({"language":"English"})";
    QTest::newRow("unlisted language kept")
        << R"({"language":"Klingon","pitch":"-2"})" << -1 << 0 << R"({"language":"Klingon","pitch":"-2"})";
    QTest::newRow("nothing saved takes the first language") << "{}" << 0 << 0 << R"({"language":"English"})";
  }
  void savedVoiceComesBackAndSaveRules() {
    QFETCH(QString, saved);
    QFETCH(int, languageIndex);
    QFETCH(int, speakerIndex);
    QFETCH(QString, afterSave);
    Fixture f;
    f.saveVoice(json::parse(saved.toUtf8()));
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    QCOMPARE(panel->languageBox()->currentIndex(), languageIndex);
    QCOMPARE(panel->speakerBox()->currentIndex(), speakerIndex);
    panel->saveButton()->click();
    QCOMPARE(f.savedVoice(), afterSave);
    QCOMPARE(panel->statusText().value_or(QString()), QStringLiteral("Saved (playground memory)."));
  }

  void anUnlistedSpeakerIsNotSent() {
    Fixture f;
    f.saveVoice(Json{{"language", "English"}, {"speaker", "Zed"}});
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    QVERIFY(testAndSettle(*panel));
    QVERIFY(!f.lastArguments().contains("speaker"));
    QCOMPARE(panel->statusText().value_or(QString()), QStringLiteral("Played · English · default voice"));
  }

  void savingNothingClearsTheVoice() {
    Fixture f(false);
    f.mcp->addTool({.name = QStringLiteral("speak"), .handler = [](const Json&) { return Json::object(); }});
    f.saveVoice(Json{{"language", "English"}});
    auto panel = f.panel();
    QVERIFY(expandAndSettle(*panel));
    panel->languageField()->clear();
    panel->saveButton()->click();
    QCOMPARE(f.savedVoice(), QStringLiteral("none"));
  }

  void keyboardAndNames_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void keyboardAndNames() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Fixture f;
    auto panel = f.panel();
    panel->resize(560, 520);
    panel->show();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QVERIFY(expandAndSettle(*panel));
    QVERIFY(testAndSettle(*panel));
    const QString problems = screenProblems(panel.get(), {"Voice & config", "English", "Default voice", "Default",
                                                          "pitch (optional)", "Sample text", "Save", "Test"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    saveScreenshot(panel.get(), dark ? QStringLiteral("voice-panel-dark") : QStringLiteral("voice-panel-light"));
    AppTheme::apply(AppTheme::light());
  }

  void thePlayerStopsWhenThePanelGoes() {
    Fixture f;
    auto panel = f.panel();
    const int before = f.log.stops;
    panel.reset();
    QCOMPARE(f.log.stops, before + 1);
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  TestMcpVoicePanel test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_mcp_voice_panel.moc"
