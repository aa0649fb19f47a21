// The integrations section over a scripted container: search and chips, what a chip
// edits, connected rows, the toggle's failure, and removal only after confirming.
#include "async_test.h"
#include "dialog_driver.h"
#include "integrations/ui/add_mcp_tools_sheet.h"
#include "integrations/ui/integration_connect_sheet.h"
#include "integrations/ui/integrations_settings_section.h"
#include "integrations/ui/provider_brand_icon.h"
#include "scripted_integrations.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

RequirementsSpec sectionSpec(const char* id, const char* name) {
  return RequirementsSpec{.provider = QString::fromLatin1(id), .displayName = QString::fromLatin1(name)};
}

QList<RequirementsSpec> twelveProviders() {
  return {sectionSpec("github", "GitHub"),   sectionSpec("gitlab", "GitLab"),       sectionSpec("jira", "Jira"),
          sectionSpec("slack", "Slack"),     sectionSpec("notion", "Notion"),       sectionSpec("linear", "Linear"),
          sectionSpec("discord", "Discord"), sectionSpec("telegram", "Telegram"),   sectionSpec("gmail", "Gmail"),
          sectionSpec("k8s", "Kubernetes"),  sectionSpec("bitbucket", "Bitbucket"), sectionSpec("twilio", "twilio")};
}

IntegrationSummary sectionRow(const char* id, const char* provider, const Json& config = Json::object()) {
  IntegrationSummary s = cubitSummary(id);
  s.provider = QString::fromLatin1(provider);
  s.displayName = QString::fromLatin1(provider).toUpper();
  s.config = config;
  return s;
}

}  // namespace

class IntegrationsSectionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<ScriptedIntegrations> svc_;
  std::unique_ptr<IntegrationCubit> cubit_;
  IntegrationsSettingsSection* section_ = nullptr;
  QString session_ = QStringLiteral("s-early");

  IntegrationsSettingsSection* make(bool load = true) {
    cubit_ = std::make_unique<IntegrationCubit>(QStringLiteral("p1"), svc_->backend());
    window_ = std::make_unique<QWidget>();
    window_->resize(720, 800);
    auto* column = new QVBoxLayout(window_.get());
    section_ = new IntegrationsSettingsSection(
        QStringLiteral("p1"), false, [this] { return std::optional<QString>(session_); }, cubit_.get(), window_.get());
    column->addWidget(section_);
    column->addStretch(1);
    new SnackBarHost(window_.get());
    window_->show();
    if (load) await(cubit_->loadAll());
    return section_;
  }

 private slots:
  void init() {
    svc_ = std::make_unique<ScriptedIntegrations>();
    svc_->providers = twelveProviders();
    svc_->connected = {};
  }
  void cleanup() {
    closeOpenDialogs();
    section_ = nullptr;
    window_.reset();
    cubit_.reset();
  }

  void statesShowTheirBody() {
    make(false);
    QVERIFY(section_->showsSpinner());
    svc_->failLoad = true;
    await(cubit_->loadAll());
    QCOMPARE(section_->errorText(), QStringLiteral("Failed to load integrations: catalogue down"));
    QVERIFY(!section_->showsSpinner());
    svc_->failLoad = false;
    section_->retryButton()->click();
    QTRY_VERIFY(cubit_->loaded());
    QCOMPARE(section_->errorText(), QString());
    QCOMPARE(section_->addLabelText(), QStringLiteral("Add an integration"));
  }

  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("clearShown");
    QTest::newRow("empty") << "" << QStringList{} << "Start typing to find a provider — 12 available." << false;
    QTest::newRow("spaces only") << "   " << QStringList{} << "Start typing to find a provider — 12 available." << true;
    QTest::newRow(" Git matches two") << " Git " << QStringList{"GitHub", "GitLab"} << "" << true;
    QTest::newRow("by id") << "k8s" << QStringList{"Kubernetes"} << "" << true;
    QTest::newRow("upper case sorts first")
        << "t" << QStringList{"Bitbucket", "GitHub", "GitLab", "Kubernetes", "Notion", "Telegram", "twilio"} << ""
        << true;
    QTest::newRow("no match") << "Zap " << QStringList{} << "No provider matches \"Zap \"." << true;
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(QStringList, chips);
    QFETCH(QString, note);
    QFETCH(bool, clearShown);
    make();
    section_->searchField()->setText(query);
    QStringList got;
    for (auto* chip : section_->chips()) got << chip->spec().displayName;
    QCOMPARE(got, chips);
    QCOMPARE(section_->searchNote(), note);
    QCOMPARE(section_->clearButton()->isVisibleTo(section_), clearShown);
    if (clearShown) {
      section_->clearButton()->click();
      QCOMPARE(section_->searchField()->text(), QString());
      QVERIFY(section_->chips().isEmpty());
    }
  }

  void emptyCatalogueStillListsConnected() {
    svc_->providers = {};
    svc_->connected = {sectionRow("i1", "github")};
    make();
    QVERIFY(section_->showsNoProviders());
    QCOMPARE(section_->rows().size(), 1);
    QVERIFY(!section_->rows()[0]->editButton()->isEnabled());  // no requirements to edit with
    QCOMPARE(section_->addLabelText(), QStringLiteral("Add another"));
  }

  void chipTarget_data() {
    QTest::addColumn<QByteArray>("firstConfig");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<QString>("target");  // "" connects anew
    QTest::newRow("scoped and default: edits the default") << QByteArray("{\"repoRemote\":\"h/t/a\"}") << true << "i2";
    QTest::newRow("only scoped: connects anew") << QByteArray("{\"repoRemote\":\"h/t/a\"}") << false << "";
    QTest::newRow("empty remote counts as default") << QByteArray("{\"repoRemote\":\"\"}") << false << "i1";
  }
  void chipTarget() {
    QFETCH(QByteArray, firstConfig);
    QFETCH(bool, withDefault);
    QFETCH(QString, target);
    svc_->connected = {sectionRow("i1", "github", json::parse(firstConfig))};
    if (withDefault) svc_->connected.push_back(sectionRow("i2", "github"));
    make();
    section_->searchField()->setText(QStringLiteral("github"));
    QCOMPARE(section_->chips().size(), 1);
    QVERIFY(section_->chips()[0]->isConnected());  // whatever the scope
    section_->chips()[0]->click();
    IntegrationConnectSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = window_->findChild<IntegrationConnectSheet*>()) != nullptr ||
                !openDialogs<IntegrationConnectSheet>().isEmpty());
    if (!sheet) sheet = openDialogs<IntegrationConnectSheet>().first();
    QCOMPARE(sheet->isEditing(), !target.isEmpty());
    QCOMPARE(sheet->form().existing ? sheet->form().existing->integrationId : QString(), target);
  }

  void rows_data() {
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("dot");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<double>("opacity");
    QTest::newRow("connected") << QByteArray(
                                      "{\"integrationId\":\"i1\",\"provider\":\"github\",\"displayName\":\"GitHub\","
                                      "\"status\":\"Connected\"}")
                               << "GitHub"
                               << "github"
                               << "#ff4caf50" << true << 1.0;
    QTest::newRow("scoped by name") << QByteArray(
                                           "{\"integrationId\":\"i1\",\"provider\":\"github\",\"status\":\"running\","
                                           "\"config\":{\"repoName\":\"app\",\"repoRemote\":\"h/t/app\"}}")
                                    << "github"
                                    << "github · app"
                                    << "#ff4caf50" << true << 1.0;
    QTest::newRow("scoped by remote") << QByteArray(
                                             "{\"integrationId\":\"i1\",\"provider\":\"gitlab\",\"status\":\"failed\","
                                             "\"config\":{\"repoRemote\":\"h/t/app\"}}")
                                      << "gitlab"
                                      << "gitlab · h/t/app"
                                      << "#fff44336" << true << 1.0;
    QTest::newRow("pasted MCP server") << QByteArray(
                                              "{\"integrationId\":\"i1\",\"provider\":\"my-server\",\"displayName\":"
                                              "\"My Server\",\"kind\":\"mcp\",\"status\":\"pending\"}")
                                       << "MCP: My Server"
                                       << "MCP server"
                                       << "#ffff9800" << false << 1.0;
    QTest::newRow("off") << QByteArray(
                                "{\"integrationId\":\"i1\",\"provider\":\"github\",\"status\":\"connected\","
                                "\"enabled\":false}")
                         << "github"
                         << "github · off — hidden from agents"
                         << "disabled" << true << 0.45;
  }
  void rows() {
    QFETCH(QByteArray, summary);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, dot);
    QFETCH(bool, editable);
    QFETCH(double, opacity);
    svc_->providers = {sectionSpec("github", "GitHub"), sectionSpec("gitlab", "GitLab")};
    const IntegrationSummary parsed = IntegrationSummary::fromJson(json::parse(summary));
    svc_->connected = {parsed};
    make();
    QCOMPARE(section_->rows().size(), 1);
    _ConnectedRow* row = section_->rows()[0];
    QVERIFY(row);
    const bool enabled = parsed.enabled;
    QCOMPARE(row->titleText(), title);
    QCOMPARE(row->subtitleText(), subtitle);
    if (dot == "disabled")
      QVERIFY(row->dotColor().alpha() < 255);
    else
      QCOMPARE(row->dotColor().name(QColor::HexArgb), dot);
    QCOMPARE(row->editButton()->isEnabled(), editable);
    QCOMPARE(row->icon()->opacity(), opacity);
    QCOMPARE(row->toggle()->isChecked(), enabled);
    QCOMPARE(row->toggle()->toolTip(), enabled ? QStringLiteral("On — agents can use this integration")
                                               : QStringLiteral("Off — kept, but hidden from agents"));
  }

  void aFailedToggleSaysSoAndFlipsBack() {
    svc_->connected = {sectionRow("i1", "github")};
    make();
    QSignalSpy messages(section_, &IntegrationsSettingsSection::messageShown);
    section_->rows()[0]->toggle()->click();
    QTRY_VERIFY(!section_->rows().isEmpty() && !section_->rows()[0]->toggle()->isChecked());  // at once
    QCOMPARE(svc_->toggleGates.size(), 1);
    svc_->toggleGates[0]->open(false);
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("❌ toggle refused"));
    QTRY_VERIFY(section_->rows()[0]->toggle()->isChecked());
  }

  void removeOnlyAfterConfirming_data() {
    QTest::addColumn<QString>("answer");  // "Cancel", "Remove", "dismiss"
    QTest::addColumn<bool>("removed");
    QTest::newRow("cancel") << "Cancel" << false;
    QTest::newRow("dismissed") << "dismiss" << false;
    QTest::newRow("remove") << "Remove" << true;
  }
  void removeOnlyAfterConfirming() {
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    svc_->connected = {sectionRow("i1", "github")};
    make();
    section_->rows()[0]->removeButton()->click();
    ChoiceDialog* dialog = waitForChoice(QStringLiteral("Remove integration?"));
    QVERIFY(dialog);
    QVERIFY(svc_->deleted.isEmpty());
    if (answer == "dismiss")
      dialog->reject();
    else
      QVERIFY(press(dialog, answer));
    if (removed) {
      QTRY_COMPARE(svc_->deleted, QStringList{"i1"});
      QTRY_VERIFY(section_->rows().isEmpty());
    } else {
      QTest::qWait(50);
      QVERIFY(svc_->deleted.isEmpty());
      QCOMPARE(section_->rows().size(), 1);
    }
  }

  void aFailedRemovalKeepsTheRow() {
    svc_->connected = {sectionRow("i1", "github")};
    svc_->failDelete = true;
    make();
    QSignalSpy messages(section_, &IntegrationsSettingsSection::messageShown);
    section_->rows()[0]->removeButton()->click();
    ChoiceDialog* dialog = waitForChoice(QStringLiteral("Remove integration?"));
    QVERIFY(dialog && press(dialog, QStringLiteral("Remove")));
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("❌ delete refused"));
    QCOMPARE(section_->rows().size(), 1);
    QVERIFY(!cubit_->loaded()->isSaving);
  }

  void theMcpSheetKnowsTheConnectedProviders() {
    svc_->connected = {sectionRow("i1", "github")};
    make();
    auto* sheet = qobject_cast<AddMcpToolsSheet*>(section_->_openMcpSheet());
    QVERIFY(sheet);
    sheet->nameField()->setText(QStringLiteral("GitHub"));
    sheet->configField()->setPlainText(QStringLiteral("{\"servers\":{}}"));
    await(sheet->_save());
    QCOMPARE(sheet->errorMessage(),
             QStringLiteral("An integration named \"GitHub\" (github) already exists on this project."));
  }
};

HV_TEST_MAIN(IntegrationsSectionTest)
#include "test_integrations_section.moc"
