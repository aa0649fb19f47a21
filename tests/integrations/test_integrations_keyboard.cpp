// The integrations section and its two sheets for keyboard and screen-reader users (every
// control Tab reaches has a name and a visible focus), grabbed in light and dark.
#include "async_test.h"
#include "gallery.h"
#include "integrations/ui/add_mcp_tools_sheet.h"
#include "integrations/ui/integration_connect_sheet.h"
#include "integrations/ui/integrations_settings_section.h"
#include "keyboard_audit.h"
#include "scripted_integrations.h"
#include "shared/ui/in_window_dialog.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

ScriptedIntegrations keyboardService() {
  ScriptedIntegrations svc;
  RequirementsSpec github{.provider = "github", .displayName = "GitHub"};
  github.gitHosts = {QStringLiteral("github.com")};
  github.fields = {RequirementsSpecField{.key = "token",
                                         .label = "Personal access token",
                                         .required = true,
                                         .secret = true,
                                         .example = QStringLiteral("ghp_…"),
                                         .description = QStringLiteral("Needs the repo scope.")},
                   RequirementsSpecField{.key = "org", .label = "Organisation"}};
  github.setupSteps = {QStringLiteral("Create a token."), QStringLiteral("Paste it here.")};
  github.docsUrl = QStringLiteral("https://docs.example.com/tokens");
  svc.providers = {github, RequirementsSpec{.provider = "gitlab", .displayName = "GitLab"},
                   RequirementsSpec{.provider = "slack", .displayName = "Slack"},
                   RequirementsSpec{.provider = "notion", .displayName = "Notion"},
                   RequirementsSpec{.provider = "acme", .displayName = "Acme Tracker"}};
  IntegrationSummary gh = cubitSummary("i1");
  gh.status = QStringLiteral("connected");
  gh.config = Json{{"repoName", "shop-web"}, {"repoRemote", "github.com/demo/shop-web"}};
  IntegrationSummary slack = cubitSummary("i2", false);
  slack.provider = QStringLiteral("slack");
  slack.displayName = QStringLiteral("Slack");
  IntegrationSummary mcp = cubitSummary("i3");
  mcp.provider = QStringLiteral("my-server");
  mcp.displayName = QStringLiteral("My Server");
  mcp.kind = QStringLiteral("mcp");
  mcp.status = QStringLiteral("error");
  svc.connected = {gh, slack, mcp};
  return svc;
}

}  // namespace

class IntegrationsKeyboardTest : public QObject {
  Q_OBJECT
 private slots:
  void sectionKeyboard_data() { addLightAndDarkRows(); }
  void sectionKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ScriptedIntegrations svc = keyboardService();
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    QWidget window;
    window.resize(680, 620);
    auto* column = new QVBoxLayout(&window);
    auto* section = new IntegrationsSettingsSection(
        QStringLiteral("p1"), dark, [] { return std::nullopt; }, &cubit, &window);
    column->addWidget(section);
    column->addStretch(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    section->searchField()->setText(QStringLiteral("t"));
    // Rows and chips are made after the rest; they still read in their place, before
    // whatever follows the section on its page.
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    column->addWidget(after);
    section->searchField()->setText(QStringLiteral("git"));
    // Widgets added to a shown window show at its next layout pass.
    QTRY_VERIFY(after->isVisible() && !section->chips().isEmpty() && section->chips().first()->isVisible());
    const QString problems =
        screenProblems(&window, {"Add MCP tools (JSON)", "GitHub enabled", "Edit", "Remove", "Slack enabled", "Edit",
                                 "Remove", "My Server enabled", "Remove", "Search integrations", "Clear search",
                                 "GitHub, connected", "Connect GitLab", "After"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(&window, QStringLiteral("integrations-gallery"),
                       QStringLiteral("section-") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))));
  }

  void sheetsKeyboard_data() { addLightAndDarkRows(); }
  void sheetsKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ScriptedIntegrations svc = keyboardService();
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    // Tall enough that the add-MCP sheet shows every field without scrolling: the audit
    // sets focus directly, which does not scroll a field into view as Tab does.
    QWidget window;
    window.resize(760, 1100);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto lookup = [](QString) -> QCoro::Task<QList<_WorkspaceRepo>> {
      co_return QList<_WorkspaceRepo>{{QStringLiteral("shop-web"), QStringLiteral("git@github.com:demo/shop-web.git")},
                                      {QStringLiteral("shop-api"), QStringLiteral("https://github.com/demo/shop-api")}};
    };
    auto* sheet = openIntegrationConnectSheet(&window, {.spec = svc.providers[0],
                                                        .projectId = "p1",
                                                        .existing = svc.connected[0],
                                                        .sessionId = [] { return std::nullopt; },
                                                        .integrations = &cubit,
                                                        .repoLookup = lookup});
    QTRY_VERIFY(sheet->scopeBox());
    QTRY_VERIFY(QApplication::activeWindow() == sheet || sheet->isActiveWindow() || sheet->isVisible());
    // The drop-down (announced by its current entry), made after the form, reads in its
    // place; the button comes last.
    QString problems =
        screenProblems(sheet, {"Close", "Display Name", "shop-web", "Personal access token",
                               "Show Personal access token", "Organisation", "Setup steps", "Save changes"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(sheet, QStringLiteral("integrations-gallery"),
                       QStringLiteral("connect-sheet-") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))));
    sheet->reject();

    auto* mcp = openAddMcpToolsSheet(&window, QStringLiteral("p1"), {}, &cubit);
    mcp->nameField()->setText(QStringLiteral("GitHub tools"));
    mcp->configField()->setPlainText(
        QStringLiteral("{\"servers\":{\"gh\":{\"type\":\"http\",\"url\":\"https://example.com/mcp\",\"headers\":"
                       "{\"Authorization\":\"Bearer ${input:pat}\"}}},\"inputs\":[{\"id\":\"pat\",\"description\":"
                       "\"GitHub token\",\"password\":true}]}"));
    QTRY_VERIFY(mcp->isVisible());
    problems = screenProblems(mcp, {"Close", "Name", "MCP server config (JSON)", "GitHub token", "Add MCP tools"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(mcp, QStringLiteral("integrations-gallery"),
                       QStringLiteral("mcp-sheet-") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))));
    mcp->reject();
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  IntegrationsKeyboardTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_integrations_keyboard.moc"
