// The MCP servers and IDEs section over a real settings container on memory preferences:
// what a fresh store shows, connecting an IDE, the add form, the JSON import, the rows of
// custom and built-in servers, and the desktop capabilities handed to the bridge.
#include "async_test.h"
#include "dialog_driver.h"
#include "keyboard_audit.h"
#include "platform/preferences.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"
#include "settings/ui/mcp_section.h"
#include "settings/ui/mcp_voice_panel.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::settings_views;

namespace {

/// Records the capabilities the bridge was asked for.
class McpRecordingBridge final : public McpServerControl {
 public:
  QList<std::array<bool, 3>> calls;
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool read, bool write, bool exec) override {
    calls.append({read, write, exec});
    co_return;
  }
};

const QString kMcpIntellij = QString::fromLatin1(McpServerEntry::kIntellijId);
const QString kMcpVsCode = QString::fromLatin1(McpServerEntry::kVsCodeId);

struct McpFixture {
  MemoryPreferences prefs;
  McpRecordingBridge bridge;
  SettingsCubit settings{prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; }};
  QWidget window;
  _McpSection* section = nullptr;
  SnackBarHost* snacks = nullptr;

  McpFixture() {
    window.resize(760, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    section = new _McpSection(&settings, &window);
    layout->addWidget(section);
    snacks = new SnackBarHost(&window);
  }
  McpServerEntry entry(const QString& id) const {
    for (const auto& e : settings.state().mcpServers)
      if (e.id == id) return e;
    return {};
  }
  QList<McpServerEntry> customs() const {
    QList<McpServerEntry> out;
    for (const auto& e : settings.state().mcpServers)
      if (e.type == McpServerType::custom) out << e;
    return out;
  }
};

}  // namespace

class TestMcpSection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { KeyboardAccess::install(*qApp); }
  void cleanup() { test::closeOpenDialogs(); }

  void aFreshStoreShowsTheDefaults() {
    McpFixture f;
    for (const QString& id : {kMcpIntellij, kMcpVsCode}) {
      _IdeCard* card = f.section->ideCard(id);
      QVERIFY(card);
      QCOMPARE(card->chipText(), QStringLiteral("Not configured"));
      QVERIFY(!card->toggle()->isChecked());
      QVERIFY(card->toggle()->isEnabled());
      QCOMPARE(card->urlField()->text(), QString());
      QVERIFY(!card->connectButton()->isEnabled());
      QCOMPARE(card->connectButton()->text(), QStringLiteral("Connect"));
    }
    QVERIFY(f.section->emptyLineShown());
    QCOMPARE(f.section->customRows().size(), 0);
    const auto builtIns = f.section->builtInRows();
    QCOMPARE(builtIns.size(), 1);
    QCOMPARE(builtIns[0]->entry().name, QStringLiteral("File System"));
    QCOMPARE(builtIns[0]->subtitle(), QStringLiteral("Built-in · read, write, search, move files & dirs · localhost"));
    QVERIFY(!builtIns[0]->removeButton());
    _DesktopAccessCard* desktop = f.section->desktopCard();
    QVERIFY(desktop->active());
    QVERIFY(desktop->pillText().endsWith(QStringLiteral("Active")));
    QVERIFY(desktop->row(DesktopCapability::read)->toggle()->isChecked());
    QVERIFY(!desktop->row(DesktopCapability::write)->toggle()->isChecked());
    QVERIFY(!desktop->row(DesktopCapability::exec)->toggle()->isChecked());
    QVERIFY(!desktop->warningShown());
    QVERIFY(!f.section->addFormShown());
  }

  void connectTrimsAndEnables_data() {
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedUrl");
    QTest::addColumn<bool>("enabledAfter");
    QTest::addColumn<QString>("snack");
    QTest::newRow("off: stored and turned on") << false << "  http://localhost:63342/mcp/sse  "
                                               << "http://localhost:63342/mcp/sse" << true << "IntelliJ IDEA connected";
    QTest::newRow("on: stays on") << true << "http://127.0.0.1:9000/sse"
                                  << "http://127.0.0.1:9000/sse" << true << "IntelliJ IDEA connected";
    QTest::newRow("not http: nothing") << false << "localhost:63342/sse"
                                       << "" << false << "";
    QTest::newRow("blank: nothing") << false << "   "
                                    << "" << false << "";
  }
  void connectTrimsAndEnables() {
    QFETCH(bool, enabledBefore);
    QFETCH(QString, typed);
    QFETCH(QString, storedUrl);
    QFETCH(bool, enabledAfter);
    QFETCH(QString, snack);
    McpFixture f;
    f.window.show();
    if (enabledBefore) f.settings.toggleServer(kMcpIntellij);
    _IdeCard* card = f.section->ideCard(kMcpIntellij);
    card->urlField()->setText(typed);
    test::await(card->_connect());
    QCOMPARE(f.entry(kMcpIntellij).url, storedUrl);
    QCOMPARE(f.entry(kMcpIntellij).enabled, enabledAfter);
    QCOMPARE(f.snacks->currentText(), snack);
    QVERIFY(!card->connecting());
    if (!storedUrl.isEmpty()) {
      QCOMPARE(card->chipText(), QStringLiteral("Connected"));
      QCOMPARE(card->connectButton()->text(), QStringLiteral("Update"));
      QVERIFY(card->toggle()->isChecked());
    }
    // The other card is untouched.
    QCOMPARE(f.entry(kMcpVsCode).url, QString());
  }

  void reconnectingKeepsItOnAndTurningItOffKeepsTheUrl() {
    McpFixture f;
    _IdeCard* card = f.section->ideCard(kMcpVsCode);
    card->urlField()->setText("http://localhost:3000/sse");
    QTest::mouseClick(card->connectButton(), Qt::LeftButton);
    QTRY_COMPARE(f.entry(kMcpVsCode).url, QStringLiteral("http://localhost:3000/sse"));
    card->urlField()->setText("http://localhost:3001/sse");
    test::await(card->_connect());
    QCOMPARE(f.entry(kMcpVsCode).url, QStringLiteral("http://localhost:3001/sse"));
    QVERIFY(f.entry(kMcpVsCode).enabled);
    QCOMPARE(card->connectButton()->text(), QStringLiteral("Update"));

    QTest::mouseClick(card->toggle(), Qt::LeftButton);
    QVERIFY(!f.entry(kMcpVsCode).enabled);
    QCOMPARE(f.entry(kMcpVsCode).url, QStringLiteral("http://localhost:3001/sse"));
    QCOMPARE(card->chipText(), QStringLiteral("Not configured"));
    QCOMPARE(card->urlField()->text(), QStringLiteral("http://localhost:3001/sse"));
    QCOMPARE(card->toggle()->toolTip(), QStringLiteral("Enable"));
  }

  void theFieldIsFilledOnceFromTheStore() {
    MemoryPreferences prefs;
    McpRecordingBridge bridge;
    SettingsCubit settings{prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; }};
    settings.updateServerUrl(kMcpIntellij, "http://localhost:63342/mcp/sse");
    _McpSection section(&settings);
    QCOMPARE(section.ideCard(kMcpIntellij)->urlField()->text(), QStringLiteral("http://localhost:63342/mcp/sse"));
    settings.updateServerUrl(kMcpIntellij, "http://elsewhere/sse");
    QCOMPARE(section.ideCard(kMcpIntellij)->urlField()->text(), QStringLiteral("http://localhost:63342/mcp/sse"));
  }

  void theSetupStepsFold() {
    McpFixture f;
    f.window.show();
    _IdeCard* card = f.section->ideCard(kMcpIntellij);
    QVERIFY(!card->expanded());
    QVERIFY(card->stepsView()->isHidden());
    QTest::mouseClick(card->howToButton(), Qt::LeftButton);
    QVERIFY(card->expanded());
    QVERIFY(card->stepsView()->isVisible());
    QTest::mouseClick(card->howToButton(), Qt::LeftButton);
    QVERIFY(!card->expanded());
    QTRY_VERIFY(card->stepsView()->isHidden());
  }

  void addFormValidation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    QTest::newRow("saved, trimmed") << "  Speech  "
                                    << " http://localhost:8000/sse "
                                    << "";
    QTest::newRow("no name") << "  "
                             << "http://localhost:8000/sse"
                             << "Name is required";
    QTest::newRow("no url") << "Speech"
                            << ""
                            << "Enter a valid URL (http://…)";
    QTest::newRow("not http") << "Speech"
                              << "ws://localhost:8000/sse"
                              << "Enter a valid URL (http://…)";
  }
  void addFormValidation() {
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, error);
    McpFixture f;
    f.window.show();
    QTest::mouseClick(f.section->addServerButton(), Qt::LeftButton);
    QVERIFY(f.section->addFormShown());
    QVERIFY(!f.section->emptyLineShown());
    QVERIFY(!f.section->addServerButton()->isVisible());
    f.section->addForm()->nameField()->setText(name);
    f.section->addForm()->urlField()->setText(url);
    QTest::mouseClick(f.section->addForm()->saveButton(), Qt::LeftButton);
    QCOMPARE(f.section->addForm()->errorText(), error);
    if (error.isEmpty()) {
      QCOMPARE(f.customs().size(), 1);
      QCOMPARE(f.customs()[0].name, QStringLiteral("Speech"));
      QCOMPARE(f.customs()[0].url, QStringLiteral("http://localhost:8000/sse"));
      QVERIFY(f.customs()[0].enabled);
      QVERIFY(!f.section->addFormShown());
      QCOMPARE(f.section->addForm()->nameField()->text(), QString());
      QCOMPARE(f.section->customRows().size(), 1);
    } else {
      QCOMPARE(f.customs().size(), 0);
      QVERIFY(f.section->addFormShown());
      // Cancel hides the form and forgets what was typed and the error.
      QTest::mouseClick(f.section->addForm()->cancelButton(), Qt::LeftButton);
      QVERIFY(!f.section->addFormShown());
      QCOMPARE(f.section->addForm()->errorText(), QString());
      QCOMPARE(f.section->addForm()->urlField()->text(), QString());
      QVERIFY(f.section->emptyLineShown());
    }
  }

  void importFromJson_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("two servers, extras ignored")
        << "{\"mcpServers\": {\"speech\": {\"url\": \"http://localhost:8000/sse\", \"command\": \"x\", \"args\": []}, "
           "\"files\": {\"url\": \"https://files.example/sse\", \"headers\": {\"a\": \"b\"}}}}"
        << "" << QStringList{"speech", "files"};
    QTest::newRow("empty") << ""
                           << "Paste a JSON block first" << QStringList{};
    QTest::newRow("not json") << "{ mcpServers: "
                              << "Invalid JSON — check for syntax errors" << QStringList{};
    QTest::newRow("array") << "[1, 2]"
                           << "Expected an object — e.g. { \"mcpServers\": { … } }" << QStringList{};
    QTest::newRow("no key") << "{\"servers\": {}}"
                            << "No \"mcpServers\" key found or it is empty" << QStringList{};
    QTest::newRow("empty object") << "{\"mcpServers\": {}}"
                                  << "No \"mcpServers\" key found or it is empty" << QStringList{};
    QTest::newRow("not an object") << "{\"mcpServers\": []}"
                                   << "No \"mcpServers\" key found or it is empty" << QStringList{};
    QTest::newRow("nothing valid")
        << "{\"mcpServers\": {\"a\": {\"url\": \"ftp://x\"}, \"\": {\"url\": \"http://y/sse\"}, \"c\": 3, \"d\": {}}}"
        << "No valid entries found — each server needs a \"url\" starting with http://" << QStringList{};
    QTest::newRow("url not text, earlier kept")
        << "{\"mcpServers\": {\"first\": {\"url\": \"http://a/sse\"}, \"second\": {\"url\": 42}}}"
        << "Failed to parse — check the format and try again" << QStringList{"first"};
  }
  void importFromJson() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QStringList, added);
    MemoryPreferences prefs;
    McpRecordingBridge bridge;
    SettingsCubit settings{prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; }};
    const std::optional<QString> got = _importFromJson(settings, text);
    QCOMPARE(got.value_or(QString()), message);
    QStringList names;
    for (const auto& e : settings.state().mcpServers)
      if (e.type == McpServerType::custom) names << e.name;
    QCOMPARE(names, added);
  }

  void theImportDialogStaysOpenOnAProblemAndAddsTwice() {
    McpFixture f;
    f.window.show();
    QTest::mouseClick(f.section->pasteJsonButton(), Qt::LeftButton);
    auto dialogs = test::openDialogs<_PasteJsonDialog>();
    QCOMPARE(dialogs.size(), 1);
    _PasteJsonDialog* dialog = dialogs[0];
    QCOMPARE(dialog->focusWidget(), dialog->field());
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    QCOMPARE(dialog->errorText(), QStringLiteral("Paste a JSON block first"));
    QVERIFY(dialog->isVisible());
    const QString block = "{ \"mcpServers\": { \"speech\": { \"url\": \"http://localhost:8000/sse\" } } }";
    dialog->field()->setPlainText("  " + block + "\n");
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    QTRY_VERIFY(test::openDialogs<_PasteJsonDialog>().isEmpty());
    QCOMPARE(f.snacks->currentText(), QString());
    QVERIFY(!_importFromJson(f.settings, block));
    QCOMPARE(f.customs().size(), 2);
    QVERIFY(f.customs()[0].id != f.customs()[1].id);
    QCOMPARE(f.section->customRows().size(), 2);
  }

  void customRowsRemoveAndVoicePanels() {
    MemoryPreferences prefs;
    // An entry without a URL only comes from earlier stored data.
    prefs.setString("mcpServers",
                    "[{\"id\":\"old\",\"name\":\"Old\",\"url\":\"\",\"enabled\":true,\"isBuiltIn\":false,"
                    "\"serverType\":\"custom\"}]");
    McpRecordingBridge bridge;
    SettingsCubit settings{prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; }};
    settings.addServer("Speech", "http://localhost:8000/sse");
    _McpSection section(&settings);
    const auto rows = section.customRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->subtitle(), QStringLiteral("No URL configured"));
    QVERIFY(!section.voicePanel("old"));
    QCOMPARE(rows[1]->subtitle(), QStringLiteral("http://localhost:8000/sse"));
    const QString speechId = rows[1]->entry().id;
    McpVoicePanel* panel = section.voicePanel(speechId);
    QVERIFY(panel);
    QVERIFY(!section.emptyLineShown());

    // A toggle keeps the row and its panel.
    QTest::mouseClick(rows[1]->toggle(), Qt::LeftButton);
    QCOMPARE(section.customRows()[1], rows[1]);
    QCOMPARE(section.voicePanel(speechId), panel);
    QVERIFY(!rows[1]->toggle()->isChecked());
    QCOMPARE(rows[1]->toggle()->toolTip(), QStringLiteral("Enable"));

    // Removed at once, without a question.
    QVERIFY(rows[0]->removeButton());
    QTest::mouseClick(rows[0]->removeButton(), Qt::LeftButton);
    QCOMPARE(section.customRows().size(), 1);
    QVERIFY(test::openDialogs<QDialog>().isEmpty());
    QStringList left;
    for (const auto& e : settings.state().mcpServers) left << e.id;
    QVERIFY(!left.contains("old"));
  }

  void capabilityToggles_data() {
    QTest::addColumn<QString>("before");  // capabilities on, as letters r w x
    QTest::addColumn<QString>("flip");
    QTest::addColumn<QString>("asked");  // what the bridge is asked for
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("warning");
    QTest::newRow("write on") << "r"
                              << "w"
                              << "rw" << true << true;
    QTest::newRow("exec on") << "r"
                             << "x"
                             << "rx" << true << true;
    QTest::newRow("read off: empty set disables") << "r"
                                                  << "r"
                                                  << "" << false << false;
    QTest::newRow("read on again") << ""
                                   << "r"
                                   << "r" << true << false;
    QTest::newRow("exec on from nothing") << ""
                                          << "x"
                                          << "x" << true << true;
    QTest::newRow("write off, read stays") << "rw"
                                           << "w"
                                           << "r" << true << false;
  }
  void capabilityToggles() {
    QFETCH(QString, before);
    QFETCH(QString, flip);
    QFETCH(QString, asked);
    QFETCH(bool, active);
    QFETCH(bool, warning);
    McpFixture f;
    f.window.show();
    test::await(f.settings.setDesktopCapabilities(
        {.read = before.contains('r'), .write = before.contains('w'), .exec = before.contains('x')}));
    f.bridge.calls.clear();
    const DesktopCapability cap = flip == "r"   ? DesktopCapability::read
                                  : flip == "w" ? DesktopCapability::write
                                                : DesktopCapability::exec;
    _DesktopAccessCard* card = f.section->desktopCard();
    QTest::mouseClick(card->row(cap)->toggle(), Qt::LeftButton);
    QTRY_COMPARE(f.bridge.calls.size(), 1);
    const std::array<bool, 3> want{asked.contains('r'), asked.contains('w'), asked.contains('x')};
    QCOMPARE(f.bridge.calls[0], want);
    const McpServerEntry desktop = f.entry(QString::fromLatin1(McpServerEntry::kDesktopFilesId));
    QCOMPARE(desktop.enabled, active);
    QCOMPARE(card->active(), active);
    QVERIFY(card->pillText().endsWith(active ? QStringLiteral("Active") : QStringLiteral("Off")));
    QCOMPARE(card->warningShown(), warning);
    QCOMPARE(card->row(DesktopCapability::read)->toggle()->isChecked(), asked.contains('r'));
  }

  void keyboardAlone() {
    McpFixture f;
    // Tall enough that every control is on screen when the audit focuses it.
    f.window.resize(760, 1500);
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    const QString problems = test::screenProblems(f.section, {});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // Enter in the URL field connects.
    _IdeCard* card = f.section->ideCard(kMcpIntellij);
    card->urlField()->setFocus();
    QTest::keyClicks(card->urlField(), "http://localhost:63342/mcp/sse");
    QTest::keyClick(card->urlField(), Qt::Key_Return);
    QTRY_COMPARE(f.entry(kMcpIntellij).url, QStringLiteral("http://localhost:63342/mcp/sse"));
    // Space on "Add Server" opens the form with the focus in its name field; Enter saves.
    f.section->addServerButton()->setFocus();
    QTest::keyClick(f.section->addServerButton(), Qt::Key_Space);
    QVERIFY(f.section->addForm()->nameField()->hasFocus());
    QTest::keyClicks(f.section->addForm()->nameField(), "Speech");
    QTest::keyClick(f.section->addForm()->nameField(), Qt::Key_Tab);
    QVERIFY(f.section->addForm()->urlField()->hasFocus());
    QTest::keyClicks(f.section->addForm()->urlField(), "http://localhost:8000/sse");
    QTest::keyClick(f.section->addForm()->urlField(), Qt::Key_Return);
    QCOMPARE(f.customs().size(), 1);
    QVERIFY(f.section->addServerButton()->hasFocus());
  }

  void screenshots() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      McpFixture f;
      f.settings.addServer("Speech", "http://localhost:8000/sse");
      test::await(f.settings.setDesktopCapabilities({.read = true, .write = true, .exec = false}));
      f.section->ideCard(kMcpIntellij)->urlField()->setText("http://localhost:63342/mcp/sse");
      test::await(f.section->ideCard(kMcpIntellij)->_connect());
      f.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&f.window));
      test::saveScreenshot(f.section, dark ? "mcp_section_dark" : "mcp_section_light");
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(TestMcpSection)
#include "test_mcp_section.moc"
