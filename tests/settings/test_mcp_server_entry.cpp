#include "settings/mcp_server_entry.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(hv::McpServerEntry)

namespace {
Json parse(const char* text) { return json::parse(QByteArray(text)); }
QString dumped(const Json& j) { return QString::fromUtf8(json::dump(j)); }
}  // namespace

class McpServerEntryTest : public QObject {
  Q_OBJECT
 private slots:
  void fromJsonReadsTolerantly_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("caps");  // "none" or the names joined by ","

    QTest::newRow("name and url only") << R"({"name":"Docs","url":"http://x/sse"})"
                                       << "Docs" << true << false << "custom"
                                       << "none";
    QTest::newRow("built-in wins over serverType") << R"({"id":"a","name":"A","isBuiltIn":true,"serverType":"ide"})"
                                                   << "a" << true << true << "builtIn"
                                                   << "none";
    QTest::newRow("unknown serverType") << R"({"name":"A","serverType":"quantum"})"
                                        << "A" << true << false << "custom"
                                        << "none";
    QTest::newRow("serverType not text") << R"({"name":"A","serverType":3})"
                                         << "A" << true << false << "custom"
                                         << "none";
    QTest::newRow("ide keeps its type") << R"({"id":"i","name":"I","serverType":"ide","enabled":false})"
                                        << "i" << false << false << "ide"
                                        << "none";
    QTest::newRow("desktop enabled, no caps") << R"({"id":"d","name":"D","serverType":"desktop","enabled":true})"
                                              << "d" << true << false << "desktop"
                                              << "read";
    QTest::newRow("desktop disabled, no caps") << R"({"id":"d","name":"D","serverType":"desktop","enabled":false})"
                                               << "d" << false << false << "desktop"
                                               << "";
    QTest::newRow("desktop caps decide enabled")
        << R"({"id":"d","name":"D","serverType":"desktop","enabled":false,"enabledCapabilities":["write","fly",7,"write"]})"
        << "d" << true << false << "desktop"
        << "write";
    QTest::newRow("desktop empty caps disable")
        << R"({"id":"d","name":"D","serverType":"desktop","enabled":true,"enabledCapabilities":[]})"
        << "d" << false << false << "desktop"
        << "";
    QTest::newRow("caps keep stored order")
        << R"({"id":"d","name":"D","serverType":"desktop","enabledCapabilities":["exec","read"]})"
        << "d" << true << false << "desktop"
        << "exec,read";
    QTest::newRow("caps not a list on custom") << R"({"name":"C","enabledCapabilities":"read"})"
                                               << "C" << true << false << "custom"
                                               << "none";
    QTest::newRow("caps list on custom kept") << R"({"name":"C","enabledCapabilities":["read"]})"
                                              << "C" << true << false << "custom"
                                              << "read";
    QTest::newRow("null id falls back to name") << R"({"id":null,"name":"N"})"
                                                << "N" << true << false << "custom"
                                                << "none";
  }

  void fromJsonReadsTolerantly() {
    QFETCH(QString, input);
    QFETCH(QString, id);
    QFETCH(bool, enabled);
    QFETCH(bool, builtIn);
    QFETCH(QString, type);
    QFETCH(QString, caps);
    const auto e = McpServerEntry::fromJson(json::parse(input.toUtf8()));
    QCOMPARE(e.id, id);
    QCOMPARE(e.enabled, enabled);
    QCOMPARE(e.isBuiltIn, builtIn);
    QCOMPARE(toName(e.type), type);
    if (caps == QLatin1String("none")) {
      QVERIFY(!e.enabledCapabilities);
    } else {
      QVERIFY(e.enabledCapabilities);
      QStringList names;
      for (auto c : *e.enabledCapabilities) names << toName(c);
      QCOMPARE(names.join(QLatin1Char(',')), caps);
    }
    QCOMPARE(e.routingStatus, McpServerRoutingStatus::unregistered);
    QVERIFY(!e.assignedAgents && !e.discoveredToolCount && !e.lowConfidenceReason);
  }

  void fromJsonRejectsWrongTypes_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("no name") << R"({"id":"x","url":""})";
    QTest::newRow("name not text") << R"({"name":5})";
    QTest::newRow("id not text") << R"({"id":1,"name":"A"})";
    QTest::newRow("url not text") << R"({"name":"A","url":false})";
    QTest::newRow("isBuiltIn not bool") << R"({"name":"A","isBuiltIn":"true"})";
    QTest::newRow("enabled not bool") << R"({"name":"A","enabled":1})";
    QTest::newRow("not an object") << R"(["A"])";
  }

  void fromJsonRejectsWrongTypes() {
    QFETCH(QString, input);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)McpServerEntry::fromJson(json::parse(input.toUtf8())));
  }

  void voiceIsKeptAsStoredOnlyWhenAnObject() {
    auto e = McpServerEntry::fromJson(parse(R"({"name":"V","voice":{"language":"de","speaker":2,"x":{"y":1}}})"));
    QVERIFY(e.voice);
    QCOMPARE(dumped(*e.voice), QStringLiteral(R"({"language":"de","speaker":2,"x":{"y":1}})"));
    e = McpServerEntry::fromJson(parse(R"({"name":"V","voice":"de"})"));
    QVERIFY(!e.voice);
  }

  void toJsonWritesKeysInOrder_data() {
    QTest::addColumn<McpServerEntry>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file tools")
        << McpServerEntry::builtinFileTools()
        << R"({"id":"__builtin_file_tools__","name":"File System","url":"","enabled":true,"isBuiltIn":true,"serverType":"builtIn"})";
    QTest::newRow("desktop")
        << McpServerEntry::desktopFiles()
        << R"({"id":"__desktop_files__","name":"Desktop File Access","url":"","enabled":true,"isBuiltIn":false,"serverType":"desktop","enabledCapabilities":["read"]})";
    QTest::newRow("empty caps still written")
        << McpServerEntry::desktopFiles().copyWith({.enabled = false, .enabledCapabilities = DesktopCapabilities{}})
        << R"({"id":"__desktop_files__","name":"Desktop File Access","url":"","enabled":false,"isBuiltIn":false,"serverType":"desktop","enabledCapabilities":[]})";
    McpServerEntry custom{.id = "u1", .name = "Mine", .url = "http://h/sse", .voice = Json::object()};
    QTest::newRow("empty voice not written")
        << custom
        << R"({"id":"u1","name":"Mine","url":"http://h/sse","enabled":true,"isBuiltIn":false,"serverType":"custom"})";
    QTest::newRow("voice last")
        << custom.copyWith({.voice = Json{{"speaker", "ava"}}})
        << R"({"id":"u1","name":"Mine","url":"http://h/sse","enabled":true,"isBuiltIn":false,"serverType":"custom","voice":{"speaker":"ava"}})";
    QTest::newRow("routing never written")
        << custom.copyWith({.routingStatus = McpServerRoutingStatus::routed,
                            .assignedAgents = QStringList{"a"},
                            .discoveredToolCount = 3,
                            .lowConfidenceReason = QStringLiteral("r")})
        << R"({"id":"u1","name":"Mine","url":"http://h/sse","enabled":true,"isBuiltIn":false,"serverType":"custom"})";
  }

  void toJsonWritesKeysInOrder() {
    QFETCH(McpServerEntry, entry);
    QFETCH(QString, expected);
    QCOMPARE(dumped(entry.toJson()), expected);
  }

  void roundTripKeepsStoredFields_data() {
    QTest::addColumn<McpServerEntry>("entry");
    for (const auto& e : McpServerEntry::defaults()) QTest::newRow(qPrintable(e.id)) << e;
    QTest::newRow("custom with voice") << McpServerEntry{
        .id = "c", .name = "C", .url = "u", .enabled = false, .voice = Json{{"language", "fr"}, {"rate", 1.5}}};
    QTest::newRow("desktop all caps") << McpServerEntry::desktopFiles().copyWith(
        {.enabledCapabilities =
             DesktopCapabilities{DesktopCapability::exec, DesktopCapability::write, DesktopCapability::read}});
    QTest::newRow("desktop no caps") << McpServerEntry::desktopFiles().copyWith(
        {.enabled = false, .enabledCapabilities = DesktopCapabilities{}});
  }

  void roundTripKeepsStoredFields() {
    QFETCH(McpServerEntry, entry);
    const auto back = McpServerEntry::fromJson(json::parse(json::dump(entry.toJson())));
    QCOMPARE(back, entry);
  }

  void builtInEntriesAreTheFourDefaults() {
    const auto list = McpServerEntry::defaults();
    QCOMPARE(list.size(), 4);
    QStringList summary;
    for (const auto& e : list)
      summary << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(e.id, e.name, toName(e.type), e.isBuiltIn ? "B" : "-", e.enabled ? "on" : "off",
                          e.url.isEmpty() && !e.voice ? "bare" : "extra");
    QCOMPARE(summary,
             (QStringList{"__builtin_file_tools__|File System|builtIn|B|on|bare",
                          "__ide_intellij__|IntelliJ IDEA|ide|-|off|bare", "__ide_vscode__|VS Code|ide|-|off|bare",
                          "__desktop_files__|Desktop File Access|desktop|-|on|bare"}));
    QCOMPARE(*list[3].enabledCapabilities, DesktopCapabilities{DesktopCapability::read});
    for (int i = 0; i < 3; ++i) QVERIFY(!list[i].enabledCapabilities);
  }

  void copyWithKeepsWhatIsNotGiven() {
    const McpServerEntry routed =
        McpServerEntry::builtinFileTools().copyWith({.routingStatus = McpServerRoutingStatus::routed,
                                                     .assignedAgents = QStringList{"coder", "planner"},
                                                     .discoveredToolCount = 12});
    const auto failed = routed.copyWith({.routingStatus = McpServerRoutingStatus::failed});
    QCOMPARE(failed.routingStatus, McpServerRoutingStatus::failed);
    QCOMPARE(*failed.assignedAgents, (QStringList{"coder", "planner"}));
    QCOMPARE(*failed.discoveredToolCount, 12);
    QCOMPARE(failed.id, routed.id);
    QCOMPARE(failed.name, routed.name);

    const McpServerEntry voiced{.id = "v", .name = "V", .voice = Json{{"language", "en"}}};
    QVERIFY(!voiced.copyWith({.voice = Json{{"language", "de"}}, .clearVoice = true}).voice);
    QCOMPARE(dumped(*voiced.copyWith({.url = QStringLiteral("x")}).voice), QStringLiteral(R"({"language":"en"})"));
  }

  void toStringNamesTheFields() {
    QCOMPARE(McpServerEntry::desktopFiles().toString(),
             QStringLiteral("McpServerEntry(id=__desktop_files__, name=Desktop File Access, url=, enabled=true, "
                            "type=desktop, caps={read}, routing=unregistered)"));
    QCOMPARE(McpServerEntry::vsCode().toString(),
             QStringLiteral("McpServerEntry(id=__ide_vscode__, name=VS Code, url=, enabled=false, type=ide, "
                            "caps=null, routing=unregistered)"));
  }
};

HV_TEST_GUILESS_MAIN(McpServerEntryTest)
#include "test_mcp_server_entry.moc"
