#include "async_test.h"
#include "fake_backend.h"
#include "fixtures.h"
#include "platform/preferences.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <stdexcept>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Records what the settings hand to the bridge supervisor.
class RecordingBridge final : public McpServerControl {
 public:
  QStringList calls;
  QCoro::Task<void> setSandboxMode(const QString& mode) override {
    calls << QStringLiteral("mode:") + mode;
    co_return;
  }
  QCoro::Task<void> setDesktopCapabilities(bool read, bool write, bool exec) override {
    calls << QStringLiteral("caps:%1%2%3").arg(read ? "r" : "-", write ? "w" : "-", exec ? "x" : "-");
    co_return;
  }
};

/// A store whose reads fail, as an unreadable settings file would.
class UnreadablePreferences final : public PreferencesStore {
 public:
  std::optional<QVariant> value(const QString&) const override { throw std::runtime_error("settings file locked"); }
  void setValue(const QString& key, const QVariant& v) override { written[key] = v; }
  void remove(const QString&) override {}
  bool contains(const QString&) const override { throw std::runtime_error("settings file locked"); }
  QMap<QString, QVariant> written;
};

QStringList ids(const QList<McpServerEntry>& list) {
  QStringList out;
  for (const auto& e : list) out << e.id;
  return out;
}

QString storedList(const MemoryPreferences& prefs) {
  return prefs.getString(QStringLiteral("mcpServers")).value_or(QStringLiteral("<none>"));
}

const QString kDefaultIds = QStringLiteral("__builtin_file_tools__,__ide_intellij__,__ide_vscode__,__desktop_files__");

}  // namespace

class SettingsCubitTest : public QObject {
  Q_OBJECT
 private slots:
  void firstRunPublishesDefaultsAndWritesNothing() {
    MemoryPreferences prefs;
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    const auto& s = cubit.state();
    QCOMPARE(ids(s.mcpServers).join(','), kDefaultIds);
    QCOMPARE(s.mcpServers, McpServerEntry::defaults());
    QVERIFY(s.showContextIndicator);
    QVERIFY(s.uiCanvasEnabled && s.gitInitEnabled);
    QVERIFY(!s.showProjectTabsForDefault && !s.floatingInputMode);
    QCOMPARE(s.sandboxMode, QStringLiteral("local"));
    QVERIFY(s.sandboxDownloadPath.isEmpty());
    QCOMPARE(bridge.calls, (QStringList{"mode:local", "caps:r--"}));
    QVERIFY(prefs.all().isEmpty());
    QCOMPARE(ids(s.enabledServers()).join(','), QStringLiteral("__builtin_file_tools__,__desktop_files__"));
  }

  void loadReadsTheStoredSwitches() {
    MemoryPreferences prefs;
    prefs.setBool("showContextIndicator", false);
    prefs.setString("sandboxDownloadPath", "/data/dl");
    prefs.setBool("showProjectTabsForDefault", true);
    prefs.setBool("uiCanvasEnabled", false);
    prefs.setBool("gitInitEnabled", false);
    prefs.setBool("floatingInputMode", true);
    prefs.setString("sandboxMode", "LOCAL");
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    const auto& s = cubit.state();
    QVERIFY(!s.showContextIndicator && s.showProjectTabsForDefault && !s.uiCanvasEnabled && !s.gitInitEnabled &&
            s.floatingInputMode);
    QCOMPARE(s.sandboxDownloadPath, QStringLiteral("/data/dl"));
    QCOMPARE(s.sandboxMode, QStringLiteral("LOCAL"));  // as stored; the supervisor normalises
    QCOMPARE(bridge.calls.first(), QStringLiteral("mode:LOCAL"));
  }

  void migratesStoredLists_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expectedIds");
    QTest::addColumn<QString>("expectedNames");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QString>("caps");

    QTest::newRow("only custom entries")
        << R"([{"id":"c1","name":"One","url":"http://a"},{"id":"c2","name":"Two","url":"http://b"}])"
        << "__builtin_file_tools__,c1,c2,__ide_intellij__,__ide_vscode__,__desktop_files__"
        << "File System,One,Two,IntelliJ IDEA,VS Code,Desktop File Access" << false << "caps:r--";
    QTest::newRow("built-in under an old name")
        << R"([{"id":"old-fs","name":"Local Files","url":"u","enabled":false,"isBuiltIn":true,"voice":{"a":1},"enabledCapabilities":["read"]}])"
        << "old-fs,__ide_intellij__,__ide_vscode__,__desktop_files__"
        << "File System,IntelliJ IDEA,VS Code,Desktop File Access" << true << "caps:r--";
    QTest::newRow("complete list kept in its order")
        << R"([{"id":"__desktop_files__","name":"Desktop File Access","serverType":"desktop","enabledCapabilities":["write","exec"]},{"id":"__ide_vscode__","name":"VS Code","serverType":"ide","enabled":true},{"id":"__builtin_file_tools__","name":"File System","isBuiltIn":true},{"id":"__ide_intellij__","name":"IntelliJ IDEA","serverType":"ide"}])"
        << "__desktop_files__,__ide_vscode__,__builtin_file_tools__,__ide_intellij__"
        << "Desktop File Access,VS Code,File System,IntelliJ IDEA" << false << "caps:-wx";
    QTest::newRow("desktop switched off")
        << R"([{"id":"__desktop_files__","name":"Desktop File Access","serverType":"desktop","enabled":false}])"
        << "__builtin_file_tools__,__desktop_files__,__ide_intellij__,__ide_vscode__"
        << "File System,Desktop File Access,IntelliJ IDEA,VS Code" << false << "caps:---";
  }

  void migratesStoredLists() {
    QFETCH(QString, stored);
    QFETCH(QString, expectedIds);
    QFETCH(QString, expectedNames);
    QFETCH(bool, rewritten);
    QFETCH(QString, caps);
    MemoryPreferences prefs;
    prefs.setString("mcpServers", stored);
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    const auto& list = cubit.state().mcpServers;
    QCOMPARE(ids(list).join(','), expectedIds);
    QStringList names;
    for (const auto& e : list) names << e.name;
    QCOMPARE(names.join(','), expectedNames);
    QCOMPARE(bridge.calls.last(), caps);
    if (!rewritten) {
      QCOMPARE(storedList(prefs), stored);
      return;
    }
    // The renamed built-in keeps id, URL and enabled flag, loses capabilities and voice,
    // and the whole list is written back at once.
    const auto& fs = list.first();
    QCOMPARE(fs.url, QStringLiteral("u"));
    QVERIFY(!fs.enabled);
    QVERIFY(!fs.voice && !fs.enabledCapabilities);
    QCOMPARE(fs.type, McpServerType::builtIn);
    Json expected = Json::array();
    for (const auto& e : list) expected.push_back(e.toJson());
    QCOMPARE(storedList(prefs), QString::fromUtf8(json::dump(expected)));
  }

  void corruptListFallsBackForTheRun_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << "[{\"id\":";
    QTest::newRow("not an array") << R"({"id":"a","name":"A"})";
    QTest::newRow("element not an object") << R"([{"id":"a","name":"A"},3])";
    QTest::newRow("element without name") << R"([{"id":"a","url":"http://x"}])";
    QTest::newRow("enabled not a boolean") << R"([{"id":"a","name":"A","enabled":"yes"}])";
  }

  void corruptListFallsBackForTheRun() {
    QFETCH(QString, stored);
    MemoryPreferences prefs;
    prefs.setString("mcpServers", stored);
    prefs.setBool("showContextIndicator", false);
    prefs.setString("sandboxMode", "cloud");
    RecordingBridge bridge;
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(R"(^\[SettingsCubit\] could not load persisted settings \(.+\) )"
                                            R"(— falling back to defaults AND restoring Desktop )"
                                            R"(capabilities from the default entry\.$)"));
    SettingsCubit cubit(prefs, bridge);
    QCOMPARE(cubit.state().mcpServers, McpServerEntry::defaults());
    QVERIFY(!cubit.state().showContextIndicator);  // the switches still apply
    QCOMPARE(cubit.state().sandboxMode, QStringLiteral("cloud"));
    QCOMPARE(bridge.calls, (QStringList{"mode:cloud", "caps:r--"}));
    QCOMPARE(storedList(prefs), stored);  // the user's text is not overwritten
  }

  void unreadableStoreUsesDefaultsWithoutPushingTheMode() {
    UnreadablePreferences prefs;
    RecordingBridge bridge;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(R"(^\[SettingsCubit\] preferences are unreadable \(settings )"
                                                        R"(file locked\))"));
    SettingsCubit cubit(prefs, bridge);
    QCOMPARE(cubit.state().mcpServers, McpServerEntry::defaults());
    QCOMPARE(bridge.calls, QStringList{"caps:r--"});
    // Later operations still try to write.
    cubit.toggleGitInit();
    QCOMPARE(prefs.written.value("gitInitEnabled").toBool(), false);
  }

  void loadPublishesExactlyOnce_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("nothing stored") << "";
    QTest::newRow("custom list") << R"([{"name":"A"}])";
    QTest::newRow("renamed built-in") << R"([{"id":"x","name":"Old","isBuiltIn":true}])";
    QTest::newRow("corrupt") << "nope";
  }

  void loadPublishesExactlyOnce() {
    QFETCH(QString, stored);
    MemoryPreferences prefs;
    if (!stored.isEmpty()) prefs.setString("mcpServers", stored);
    RecordingBridge bridge;
    if (stored == QLatin1String("nope")) QTest::ignoreMessage(QtDebugMsg, QRegularExpression("could not load"));
    SettingsCubit cubit(prefs, bridge);
    QSignalSpy spy(&cubit, &CubitBase::changed);
    if (stored == QLatin1String("nope")) QTest::ignoreMessage(QtDebugMsg, QRegularExpression("could not load"));
    cubit.load();
    QCOMPARE(spy.count(), 1);
  }

  void setSandboxModeNormalisesAndSkipsNoChange_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("changes");
    QTest::newRow("LOCAL means cloud") << "local"
                                       << "LOCAL"
                                       << "cloud" << true;
    QTest::newRow("cloud to local") << "cloud"
                                    << "local"
                                    << "local" << true;
    QTest::newRow("cloud again") << "cloud"
                                 << "cloud"
                                 << "cloud" << false;
    QTest::newRow("local again") << "local"
                                 << "local"
                                 << "local" << false;
    QTest::newRow("other text while cloud") << "cloud"
                                            << "remote"
                                            << "cloud" << false;
    QTest::newRow("empty while local") << "local"
                                       << ""
                                       << "cloud" << true;
  }

  void setSandboxModeNormalisesAndSkipsNoChange() {
    QFETCH(QString, current);
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    QFETCH(bool, changes);
    MemoryPreferences prefs;
    prefs.setString("sandboxMode", current);
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    bridge.calls.clear();
    prefs.remove("sandboxMode");
    QSignalSpy spy(&cubit, &CubitBase::changed);
    await(cubit.setSandboxMode(requested));
    QCOMPARE(cubit.state().sandboxMode, expected);
    QCOMPARE(spy.count(), changes ? 1 : 0);
    QCOMPARE(prefs.getString("sandboxMode"), changes ? std::optional<QString>(expected) : std::nullopt);
    QCOMPARE(bridge.calls, changes ? QStringList{"mode:" + expected} : QStringList{});
  }

  void desktopCapabilitiesAreStoredAndPushed_data() {
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("exec");
    QTest::addColumn<QString>("storedCaps");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("call");
    QTest::newRow("nothing") << false << false << false << "[]" << false << "caps:---";
    QTest::newRow("all") << true << true << true << R"(["read","write","exec"])" << true << "caps:rwx";
    QTest::newRow("write and exec") << false << true << true << R"(["write","exec"])" << true << "caps:-wx";
  }

  void desktopCapabilitiesAreStoredAndPushed() {
    QFETCH(bool, read);
    QFETCH(bool, write);
    QFETCH(bool, exec);
    QFETCH(QString, storedCaps);
    QFETCH(bool, enabled);
    QFETCH(QString, call);
    MemoryPreferences prefs;
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    bridge.calls.clear();
    await(cubit.setDesktopCapabilities({.read = read, .write = write, .exec = exec}));
    QCOMPARE(bridge.calls, QStringList{call});
    const Json stored = json::parse(storedList(prefs).toUtf8());
    const Json& desktop = stored.at(3);
    QCOMPARE(QString::fromStdString(desktop.at("id").get<std::string>()), QStringLiteral("__desktop_files__"));
    QCOMPARE(QString::fromUtf8(json::dump(desktop.at("enabledCapabilities"))), storedCaps);
    QCOMPARE(desktop.at("enabled").get<bool>(), enabled);
    QCOMPARE(cubit.state().mcpServers.at(3).enabled, enabled);
  }

  void serverOperationsPublishAndWrite() {
    MemoryPreferences prefs;
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    QSignalSpy spy(&cubit, &CubitBase::changed);

    cubit.addServer(QStringLiteral("  Docs  "), QStringLiteral(" http://docs.local/sse \n"));
    const auto added = cubit.state().mcpServers.last();
    QCOMPARE(added.name, QStringLiteral("Docs"));
    QCOMPARE(added.url, QStringLiteral("http://docs.local/sse"));
    QVERIFY(added.enabled && !added.isBuiltIn && added.type == McpServerType::custom && !added.enabledCapabilities);
    QVERIFY(!QUuid::fromString(added.id).isNull());
    QCOMPARE(QUuid::fromString(added.id).version(), QUuid::Random);

    cubit.updateServerUrl(added.id, QStringLiteral(" http://docs.local/v2 "));
    QCOMPARE(cubit.state().mcpServers.last().url, QStringLiteral("http://docs.local/v2"));

    cubit.updateServerVoice(added.id, Json{{"language", "de"}, {"speaker", "ava"}});
    QVERIFY(storedList(prefs).contains(R"("voice":{"language":"de","speaker":"ava"})"));
    cubit.updateServerVoice(added.id, Json::object());
    QVERIFY(!storedList(prefs).contains("voice"));
    QVERIFY(!cubit.state().mcpServers.last().voice);

    // Built-in, IDE and desktop entries cannot be removed; the list is still published and written.
    prefs.remove("mcpServers");
    for (const char* id : {"__builtin_file_tools__", "__ide_intellij__", "__desktop_files__"}) cubit.removeServer(id);
    QCOMPARE(cubit.state().mcpServers.size(), 5);
    QVERIFY(prefs.contains("mcpServers"));

    cubit.toggleServer(QStringLiteral("__desktop_files__"));
    QVERIFY(!cubit.state().mcpServers.at(3).enabled);

    cubit.removeServer(added.id);
    QCOMPARE(ids(cubit.state().mcpServers).join(','), kDefaultIds);
    QCOMPARE(spy.count(), 9);

    // The desktop toggle lasts for this run only: a new load derives it from the capabilities.
    RecordingBridge bridge2;
    SettingsCubit reloaded(prefs, bridge2);
    QVERIFY(reloaded.state().mcpServers.at(3).enabled);
  }

  void togglesFlipPublishAndWrite_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("initial");
    QTest::newRow("context indicator") << "showContextIndicator" << true;
    QTest::newRow("floating input") << "floatingInputMode" << false;
    QTest::newRow("ui canvas") << "uiCanvasEnabled" << true;
    QTest::newRow("git init") << "gitInitEnabled" << true;
    QTest::newRow("project tabs") << "showProjectTabsForDefault" << false;
  }

  void togglesFlipPublishAndWrite() {
    QFETCH(QString, key);
    QFETCH(bool, initial);
    MemoryPreferences prefs;
    RecordingBridge bridge;
    QList<bool> sentToService;
    SettingsCubit cubit(prefs, bridge, [&](bool v) -> QCoro::Task<void> {
      sentToService << v;
      co_return;
    });
    QSignalSpy spy(&cubit, &CubitBase::changed);
    auto value = [&] {
      const auto& s = cubit.state();
      if (key == "showContextIndicator") return s.showContextIndicator;
      if (key == "floatingInputMode") return s.floatingInputMode;
      if (key == "uiCanvasEnabled") return s.uiCanvasEnabled;
      if (key == "gitInitEnabled") return s.gitInitEnabled;
      return s.showProjectTabsForDefault;
    };
    auto toggle = [&] {
      if (key == "showContextIndicator") cubit.toggleContextIndicator();
      if (key == "floatingInputMode") cubit.toggleFloatingInputMode();
      if (key == "uiCanvasEnabled") cubit.toggleUiCanvas();
      if (key == "gitInitEnabled") cubit.toggleGitInit();
      if (key == "showProjectTabsForDefault") cubit.toggleProjectTabsForDefault();
    };
    QCOMPARE(value(), initial);
    toggle();
    QCOMPARE(value(), !initial);
    QCOMPARE(prefs.getBool(key), std::optional<bool>(!initial));
    toggle();
    QCOMPARE(prefs.getBool(key), std::optional<bool>(initial));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(sentToService, (key == "uiCanvasEnabled" ? QList<bool>{false, true} : QList<bool>{}));
  }

  void uiCanvasSwitchReachesTheServiceByDefault() {
    FakeBackend server(QStringLiteral("t-1"));
    QVERIFY(server.isListening());
    server.canned("PATCH", "/api/v1/chat/preferences", FakeResponse::json(200, Json::object()));
    MemoryPreferences prefs;
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    QSignalSpy received(&server, &FakeHttpServer::requestReceived);
    cubit.toggleUiCanvas();
    QVERIFY(received.wait());
    QCOMPARE(server.requests().first().body, QByteArray(R"({"uiCanvasEnabled":false})"));
    QCOMPARE(server.requests().first().header("Authorization"), QByteArray("Bearer t-1"));
  }

  void routingStatusLivesOnlyInTheState() {
    MemoryPreferences prefs;
    prefs.setString("mcpServers", R"([{"id":"a","name":"Twin"},{"id":"b","name":"Twin"},{"id":"c","name":"Solo"}])");
    RecordingBridge bridge;
    SettingsCubit cubit(prefs, bridge);
    const QString storedBefore = storedList(prefs);
    QSignalSpy spy(&cubit, &CubitBase::changed);

    cubit.updateRoutingStatus("Twin", McpServerRoutingStatus::routed,
                              {.assignedAgents = QStringList{"coder"}, .discoveredToolCount = 7});
    cubit.updateRoutingStatus("Twin", McpServerRoutingStatus::failed);
    cubit.updateRoutingStatus("Nobody", McpServerRoutingStatus::routed);
    QCOMPARE(spy.count(), 3);
    for (int i : {1, 2}) {
      const auto& e = cubit.state().mcpServers.at(i);
      QCOMPARE(e.routingStatus, McpServerRoutingStatus::failed);
      QCOMPARE(*e.assignedAgents, QStringList{"coder"});
      QCOMPARE(*e.discoveredToolCount, 7);
    }
    QCOMPARE(cubit.state().mcpServers.at(3).routingStatus, McpServerRoutingStatus::unregistered);
    QCOMPARE(storedList(prefs), storedBefore);
  }

  void listSurvivesTheRealSettingsFile() {
    TempHome home;
    RecordingBridge bridge;
    QList<McpServerEntry> before;
    {
      QSettingsPreferences prefs;
      SettingsCubit cubit(prefs, bridge);
      cubit.addServer("Docs, notes & more", "http://h/sse?a=1,2");
      cubit.updateServerVoice(cubit.state().mcpServers.last().id, Json{{"language", "de"}});
      before = cubit.state().mcpServers;
      prefs.sync();
    }
    QSettingsPreferences prefs;
    SettingsCubit cubit(prefs, bridge);
    QCOMPARE(cubit.state().mcpServers, before);
  }
};

HV_TEST_GUILESS_MAIN(SettingsCubitTest)
#include "test_settings_cubit.moc"
