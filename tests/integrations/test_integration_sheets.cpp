// The connect sheet and the add-MCP-tools sheet over a scripted container: the form
// from the provider's requirements, the repository list and its preselection, the scope guard, the save
// with its MCP start for the session of the moment, and the pasted configuration's inputs.
#include "async_test.h"
#include "integrations/ui/add_mcp_tools_sheet.h"
#include "integrations/ui/integration_connect_sheet.h"
#include "scripted_integrations.h"
#include "shared/ui/snack_bar_host.h"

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

RequirementsSpec sheetSpec() {
  RequirementsSpec s;
  s.provider = QStringLiteral("github");
  s.displayName = QStringLiteral("GitHub");
  s.authType = QStringLiteral("token");
  s.gitHosts = {QStringLiteral("github.com")};
  s.fields = {RequirementsSpecField{.key = "token",
                                    .label = "Token",
                                    .required = true,
                                    .secret = true,
                                    .description = QStringLiteral("A fine-grained token.")},
              RequirementsSpecField{.key = "org", .label = "Organisation", .example = QStringLiteral("acme")}};
  s.setupSteps = {QStringLiteral("Open settings"), QStringLiteral("Create a token")};
  return s;
}

}  // namespace

class IntegrationSheetsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<ScriptedIntegrations> svc_;
  std::unique_ptr<IntegrationCubit> cubit_;
  QString session_;
  QList<_WorkspaceRepo> repos_;
  bool lookupFails_ = false;
  int lookups_ = 0;

  IntegrationConnectSheet* connectSheet(std::optional<IntegrationSummary> existing) {
    auto lookup = [this](QString) -> QCoro::Task<QList<_WorkspaceRepo>> {
      ++lookups_;
      if (lookupFails_) throw std::runtime_error("bridge down");
      co_return repos_;
    };
    auto* sheet = new IntegrationConnectSheet({.spec = sheetSpec(),
                                               .projectId = "p1",
                                               .existing = std::move(existing),
                                               .sessionId = [this] { return std::optional<QString>(session_); },
                                               .integrations = cubit_.get(),
                                               .repoLookup = lookup},
                                              window_.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->placeOver(window_.get());
    sheet->open();
    return sheet;
  }

 private slots:
  void init() {
    svc_ = std::make_unique<ScriptedIntegrations>();
    svc_->start = McpStartResponse{.mcpServerUrl = "http://mcp/sse", .running = true};
    cubit_ = std::make_unique<IntegrationCubit>(QStringLiteral("p1"), svc_->backend());
    await(cubit_->loadAll());
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 800);
    new SnackBarHost(window_.get());
    window_->show();
    session_.clear();
    repos_ = {{QStringLiteral("app"), QStringLiteral("git@host:Team/App.git")},
              {QStringLiteral("lib"), QStringLiteral("https://host/team/lib.git")}};
    lookupFails_ = false;
    lookups_ = 0;
  }
  void cleanup() {
    window_.reset();
    cubit_.reset();
  }

  void theFormFollowsTheSpec() {
    IntegrationConnectSheet* sheet = connectSheet(std::nullopt);
    QCOMPARE(sheet->titleText(), QStringLiteral("Connect GitHub"));
    QCOMPARE(sheet->actionButton()->text(), QStringLiteral("Connect"));
    QCOMPARE(sheet->displayNameField()->text(), QStringLiteral("GitHub"));
    QCOMPARE(sheet->displayNameField()->placeholderText(), QStringLiteral("e.g. github-my-project"));
    QCOMPARE(sheet->fieldLabel("token"), QStringLiteral("Token *"));
    QCOMPARE(sheet->fieldLabel("org"), QStringLiteral("Organisation"));
    QCOMPARE(sheet->field("org")->placeholderText(), QStringLiteral("acme"));
    QCOMPARE(sheet->field("token")->echoMode(), QLineEdit::Password);
    sheet->eyeButton("token")->click();
    QCOMPARE(sheet->field("token")->echoMode(), QLineEdit::Normal);
    sheet->eyeButton("token")->click();
    QCOMPARE(sheet->field("token")->echoMode(), QLineEdit::Password);
    QCOMPARE(sheet->fieldNote("token"), QStringLiteral("A fine-grained token."));
    QTRY_VERIFY(sheet->scopeBox());
    QCOMPARE(sheet->scopeBox()->count(), 3);
    QCOMPARE(sheet->scopeBox()->itemText(0), QStringLiteral("All repos (project default)"));
    QCOMPARE(sheet->scopeBox()->currentIndex(), 0);
  }

  void editingStartsFromTheIntegration() {
    IntegrationSummary existing = cubitSummary("i1");
    existing.displayName = QStringLiteral("Work GitHub");
    existing.config = Json{{"org", "acme"}, {"repoRemote", "host/team/app"}, {"repoName", "app"}};
    lookupFails_ = true;
    IntegrationConnectSheet* sheet = connectSheet(existing);
    QCOMPARE(sheet->titleText(), QStringLiteral("Update Work GitHub"));
    QCOMPARE(sheet->actionButton()->text(), QStringLiteral("Save changes"));
    QCOMPARE(sheet->fieldLabel("token"), QStringLiteral("Token"));  // no mark when editing
    QCOMPARE(sheet->field("org")->text(), QStringLiteral("acme"));
    QCOMPARE(sheet->field("token")->text(), QString());
    QCOMPARE(sheet->fieldNote("token"),
             QStringLiteral("A fine-grained token.  ·  Leave blank to keep the existing value."));
    QTRY_COMPARE(lookups_, 1);
    QTest::qWait(20);
    QVERIFY(!sheet->scopeBox());
    QCOMPARE(sheet->scopeLineText(), QStringLiteral("Applies to: app"));
  }

  void preselectsTheStoredRepository() {
    IntegrationSummary existing = cubitSummary("i1");
    existing.config = Json{{"repoRemote", "host/team/app"}};
    IntegrationConnectSheet* sheet = connectSheet(existing);
    QTRY_VERIFY(sheet->scopeBox());
    QCOMPARE(sheet->scopeBox()->currentText(), QStringLiteral("app"));
    QCOMPARE(sheet->selectedRepo()->remote, QStringLiteral("git@host:Team/App.git"));
  }

  void theScopeGuardStopsTheSave() {
    IntegrationSummary existing = cubitSummary("i1");
    existing.config = Json{{"repoRemote", "host/team/app"}, {"repoName", "app"}};
    IntegrationConnectSheet* sheet = connectSheet(existing);
    QTRY_VERIFY(sheet->scopeBox());
    QSignalSpy messages(sheet, &_IntegrationSheetFrame::messageShown);
    sheet->scopeBox()->setCurrentIndex(0);
    await(sheet->_save());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(),
             QStringLiteral("Enter the token for the project default — it is a separate credential."));
    QVERIFY(svc_->created.isEmpty());
    QVERIFY(sheet->isVisible());
  }

  // The session is read at the save: one that started after the sheet opened gets the tools.
  void savingConnectsStartsAndRegisters_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("closing");
    QTest::newRow("registered") << true << "✅ Mine connected — MCP tools registered!";
    QTest::newRow("not running") << false << "✅ Mine connected — ready for agents to use.";
  }
  void savingConnectsStartsAndRegisters() {
    QFETCH(bool, running);
    QFETCH(QString, closing);
    if (!running) svc_->start = McpStartResponse{.mcpServerUrl = "", .running = false};
    QPointer<IntegrationConnectSheet> sheet = connectSheet(std::nullopt);
    QTRY_VERIFY(sheet->scopeBox());
    sheet->displayNameField()->setText(QStringLiteral(" Mine "));
    sheet->field("token")->setText(QStringLiteral("ghp_1"));
    sheet->scopeBox()->setCurrentIndex(2);
    session_ = QStringLiteral("s-late");
    QSignalSpy messages(sheet.data(), &_IntegrationSheetFrame::messageShown);
    sheet->actionButton()->click();
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), closing);
    QTRY_VERIFY(!sheet);  // closed
    QCOMPARE(svc_->created.size(), 1);
    const Json body = svc_->created[0].toJson();
    QCOMPARE(QByteArray(json::dump(body)),
             QByteArray("{\"provider\":\"github\",\"displayName\":\"Mine\",\"scope\":\"project\",\"projectId\":\"p1\","
                        "\"credentials\":{\"token\":\"ghp_1\"},\"config\":{\"org\":\"\",\"repoRemoteUrl\":\"https://"
                        "host/team/lib.git\","
                        "\"repoName\":\"lib\"}}"));
    QCOMPARE(svc_->registered.size(), running ? 1 : 0);
    if (running) QCOMPARE(svc_->registered[0].first, QStringLiteral("s-late"));
  }

  void aRejectedSaveKeepsTheSheet() {
    svc_->failCreate = true;
    IntegrationConnectSheet* sheet = connectSheet(std::nullopt);
    sheet->field("token")->setText(QStringLiteral("t"));
    QSignalSpy messages(sheet, &_IntegrationSheetFrame::messageShown);
    await(sheet->_save());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("❌ rejected"));
    QVERIFY(sheet->isVisible());
    QVERIFY(!sheet->isSaving());
    QCOMPARE(sheet->field("token")->text(), QStringLiteral("t"));
  }

  void mcpInputsFollowTheText() {
    auto* sheet = openAddMcpToolsSheet(window_.get(), QStringLiteral("p1"), {}, cubit_.get());
    const QString withPat =
        "{\"servers\":{\"gh\":{\"type\":\"http\",\"url\":\"https://x\",\"headers\":{\"Authorization\":\"Bearer "
        "${input:pat}\"}}},"
        "\"inputs\":[{\"id\":\"pat\",\"description\":\"GitHub token\",\"password\":true}]}";
    sheet->configField()->setPlainText(withPat);
    QCOMPARE(sheet->inputs().size(), 1);
    QLineEdit* pat = sheet->inputField("pat");
    QVERIFY(pat);
    QCOMPARE(sheet->inputLabel("pat"), QStringLiteral("GitHub token"));
    QCOMPARE(pat->echoMode(), QLineEdit::Password);
    QCOMPARE(pat->placeholderText(), QStringLiteral("${input:pat}"));
    pat->setText(QStringLiteral("secret"));
    // A new description for the same id: the field and its label stay as they are.
    QString renamed = withPat;
    renamed.replace(QStringLiteral("GitHub token"), QStringLiteral("Token"));
    sheet->configField()->setPlainText(renamed);
    QCOMPARE(sheet->inputField("pat"), pat);
    QCOMPARE(sheet->inputLabel("pat"), QStringLiteral("GitHub token"));
    // Removing the inputs list removes the field and forgets its value.
    sheet->configField()->setPlainText(QStringLiteral("{\"servers\":{}}"));
    QVERIFY(sheet->inputs().isEmpty());
    QVERIFY(!sheet->inputField("pat"));
    sheet->configField()->setPlainText(withPat);
    QCOMPARE(sheet->inputField("pat")->text(), QString());
  }

  void mcpSaveStoresTheFilledText() {
    QPointer<AddMcpToolsSheet> sheet = openAddMcpToolsSheet(window_.get(), QStringLiteral("p1"), {}, cubit_.get());
    sheet->nameField()->setText(QStringLiteral("GitHub Tools"));
    sheet->configField()->setPlainText(
        "{\"servers\":{\"gh\":{\"type\":\"http\",\"headers\":{\"Authorization\":\"Bearer ${input:pat}\"}}},"
        "\"inputs\":[{\"id\":\"pat\",\"description\":\"GitHub token\",\"password\":true}]}");
    await(sheet->_save());
    QCOMPARE(sheet->errorMessage(), QStringLiteral("Enter a value for \"GitHub token\"."));
    QVERIFY(svc_->created.isEmpty());
    sheet->inputField("pat")->setText(QStringLiteral("tok"));
    QSignalSpy messages(sheet.data(), &_IntegrationSheetFrame::messageShown);
    sheet->actionButton()->click();
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("✅ MCP tools added — GitHub Tools"));
    QTRY_VERIFY(!sheet);
    QCOMPARE(svc_->created.size(), 1);
    QCOMPARE(QByteArray(json::dump(svc_->created[0].toJson())),
             QByteArray("{\"provider\":\"github-tools\",\"displayName\":\"GitHub "
                        "Tools\",\"scope\":\"project\",\"projectId\":\"p1\","
                        "\"kind\":\"mcp\",\"credentials\":{\"mcpServers\":\"{\\\"servers\\\":{\\\"gh\\\":{\\\"type\\\":"
                        "\\\"http\\\","
                        "\\\"headers\\\":{\\\"Authorization\\\":\\\"Bearer tok\\\"}}}}\"}}"));
    QVERIFY(svc_->registered.isEmpty());  // the sheet neither starts nor registers
  }

  void mcpServiceFailureKeepsTheSheet() {
    svc_->failCreate = true;
    auto* sheet = openAddMcpToolsSheet(window_.get(), QStringLiteral("p1"), {}, cubit_.get());
    sheet->nameField()->setText(QStringLiteral("Mine"));
    sheet->configField()->setPlainText(QStringLiteral("{\"mcpServers\":{\"a\":{\"url\":\"https://x\"}}}"));
    await(sheet->_save());
    QCOMPARE(sheet->errorMessage(), QStringLiteral("rejected"));
    QVERIFY(sheet->isVisible());
    QVERIFY(!sheet->isSaving());
    QCOMPARE(sheet->nameField()->text(), QStringLiteral("Mine"));
  }
};

HV_TEST_MAIN(IntegrationSheetsTest)
#include "test_integration_sheets.moc"
