// The rules of the connect and add-MCP sheets: canonical remotes, the repository list a
// bridge answers, preselection, what a save sends (maps and scope keys), the scope
// guard, and the pasted MCP configuration's checks and placeholders.
#include "integrations/integration_forms.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

RequirementsSpec formsSpec() {
  RequirementsSpec s;
  s.provider = QStringLiteral("github");
  s.displayName = QStringLiteral("GitHub");
  s.gitHosts = {QStringLiteral("github.com")};
  s.fields = {RequirementsSpecField{.key = "token", .label = "Token", .required = true, .secret = true},
              RequirementsSpecField{.key = "org", .label = "Organisation"}};
  return s;
}

IntegrationSummary formsExisting(const Json& config) {
  IntegrationSummary s;
  s.integrationId = QStringLiteral("i1");
  s.provider = QStringLiteral("github");
  s.displayName = QStringLiteral("GitHub");
  s.config = config;
  return s;
}

const _WorkspaceRepo kApp{QStringLiteral("app"), QStringLiteral("git@host:Team/App.git")};
const _WorkspaceRepo kLib{QStringLiteral("lib"), QStringLiteral("https://host/team/lib")};

}  // namespace

class IntegrationFormsTest : public QObject {
  Q_OBJECT
 private slots:
  void canonRemote_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");  // "-" for none
    QTest::newRow("scp-like") << "git@host:Team/App.git"
                              << "host/team/app";
    QTest::newRow("https with slash") << "https://host/Team/App.git/"
                                      << "host/team/app";
    QTest::newRow("ssh with user and port") << "ssh://git@host:22/team/app"
                                            << "host/team/app";
    QTest::newRow("https with credentials") << "https://user:tok@Host/x/y.git"
                                            << "host/x/y";
    QTest::newRow("scp without user") << "host:team/app"
                                      << "host/team/app";
    QTest::newRow("spaces around") << "  git@host:team/app  "
                                   << "host/team/app";
    QTest::newRow("only one .git dropped") << "https://host/a/b.git.git"
                                           << "host/a/b.git";
    QTest::newRow("file scheme") << "file:///srv/repos/app.git"
                                 << "-";
    QTest::newRow("bare local path") << "/srv/repos/app"
                                     << "-";
    QTest::newRow("relative path") << "../app"
                                   << "-";
    QTest::newRow("empty") << "   "
                           << "-";
    QTest::newRow("host only") << "https://host/"
                               << "-";
    QTest::newRow("scp with a space") << "git@host:team/my app"
                                      << "-";
    QTest::newRow("scheme at the start") << "://host/a"
                                         << "-";
  }
  void canonRemote() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(_canonRemote(url).value_or(QStringLiteral("-")), expected);
  }

  void reposFromToolResults_data() {
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("list") << QByteArray(
                                 "{\"repositories\":[{\"path\":\"/w/app\",\"remote\":\"git@h:a/app.git\"},{\"path\":\"/"
                                 "w/none\",\"remote\":\"\"},"
                                 "{\"path\":\"C:\\\\w\\\\win\",\"remote\":\"https://h/a/win\"},{\"path\":\"/w/trailing/"
                                 "\",\"remote\":\"https://h/a/t\"},"
                                 "7,{\"remote\":\"https://h/a/nopath\"}]}")
                          << QStringList{"app", "win", "https://h/a/t", "https://h/a/nopath"};
    QTest::newRow("structured content")
        << QByteArray("{\"structuredContent\":{\"repositories\":[{\"path\":\"/w/x\",\"remote\":\"r\"}]}}")
        << QStringList{"x"};
    QTest::newRow("text content") << QByteArray(
                                         "{\"content\":[{\"type\":\"text\",\"text\":\"{\\\"repositories\\\":[{"
                                         "\\\"path\\\":\\\"/w/y\\\",\\\"remote\\\":\\\"r\\\"}]}\"}]}")
                                  << QStringList{"y"};
    QTest::newRow("not a list") << QByteArray("{\"repositories\":{\"a\":1}}") << QStringList{};
    QTest::newRow("not an object") << QByteArray("[1,2]") << QStringList{};
  }
  void reposFromToolResults() {
    QFETCH(QByteArray, result);
    QFETCH(QStringList, names);
    QStringList got;
    for (const _WorkspaceRepo& r : parseWorkspaceRepos(json::parse(result))) got << r.name;
    QCOMPARE(got, names);
  }

  void preselectionByCanonicalRemote_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");  // -1 none
    QTest::newRow("scp-like remote on disk") << "host/team/app" << 0;
    QTest::newRow("url remote on disk") << "host/team/lib" << 1;
    QTest::newRow("no stored scope") << "" << -1;
    QTest::newRow("nothing matches") << "host/team/other" << -1;
    QTest::newRow("not canonical") << "git@host:Team/App.git" << -1;
  }
  void preselectionByCanonicalRemote() {
    QFETCH(QString, stored);
    QFETCH(int, index);
    QCOMPARE(preselectRepo({kApp, kLib}, stored).value_or(-1), index);
  }

  // form -> guard message or the request's credentials and configuration
  void connectSave_data() {
    QTest::addColumn<QByteArray>("existingConfig");  // empty: connecting anew
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("selected");  // "", "app", "lib"
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<QByteArray>("credentials");
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("new, project default") << QByteArray() << true << ""
                                          << " t1 "
                                          << "" << QByteArray("{\"token\":\"t1\"}") << QByteArray("{\"org\":\"acme\"}");
    QTest::newRow("new, scoped")
        << QByteArray() << true << "app"
        << "t1"
        << "" << QByteArray("{\"token\":\"t1\"}")
        << QByteArray("{\"org\":\"acme\",\"repoRemoteUrl\":\"git@host:Team/App.git\",\"repoName\":\"app\"}");
    QTest::newRow("new, no list, repo impossible") << QByteArray() << false << ""
                                                   << ""
                                                   << "" << QByteArray("{}") << QByteArray("{\"org\":\"acme\"}");
    QTest::newRow("edit default, rename only") << QByteArray("{\"org\":\"acme\"}") << true << ""
                                               << ""
                                               << "" << QByteArray("{}") << QByteArray("{\"org\":\"acme\"}");
    QTest::newRow("edit scoped, to default, no token")
        << QByteArray("{\"repoRemote\":\"host/team/app\",\"repoName\":\"app\"}") << true << ""
        << ""
        << "Enter the token for the project default — it is a separate credential." << QByteArray() << QByteArray();
    QTest::newRow("edit default, to a repo, no token")
        << QByteArray("{\"org\":\"acme\"}") << true << "lib"
        << ""
        << "Enter the token for lib — each repo scope keeps its own credential." << QByteArray() << QByteArray();
    QTest::newRow("edit, other repo with token")
        << QByteArray("{\"repoRemote\":\"host/team/app\",\"repoName\":\"app\",\"repoId\":\"r1\"}") << true << "lib"
        << "t2"
        << "" << QByteArray("{\"token\":\"t2\"}")
        << QByteArray("{\"org\":\"acme\",\"repoRemoteUrl\":\"https://host/team/lib\",\"repoName\":\"lib\"}");
    QTest::newRow("edit scoped, same repo, no token")
        << QByteArray("{\"repoRemote\":\"host/team/app\",\"repoName\":\"app\"}") << true << "app"
        << ""
        << "" << QByteArray("{}")
        << QByteArray("{\"org\":\"acme\",\"repoRemoteUrl\":\"git@host:Team/App.git\",\"repoName\":\"app\"}");
    QTest::newRow("edit scoped, no list: stored scope sent back")
        << QByteArray("{\"repoRemote\":\"host/team/app\",\"repoName\":\"app\",\"repoId\":\"r1\"}") << false << ""
        << "t3"
        << "" << QByteArray("{\"token\":\"t3\"}")
        << QByteArray("{\"org\":\"acme\",\"repoRemote\":\"host/team/app\",\"repoName\":\"app\",\"repoId\":\"r1\"}");
    QTest::newRow("edit, no list, empty stored keys skipped")
        << QByteArray("{\"repoRemote\":\"\",\"repoName\":null}") << false << ""
        << ""
        << "" << QByteArray("{}") << QByteArray("{\"org\":\"acme\"}");
  }
  void connectSave() {
    QFETCH(QByteArray, existingConfig);
    QFETCH(bool, listed);
    QFETCH(QString, selected);
    QFETCH(QString, token);
    QFETCH(QString, guard);
    QFETCH(QByteArray, credentials);
    QFETCH(QByteArray, config);
    ConnectForm form;
    form.spec = formsSpec();
    form.projectId = QStringLiteral("p1");
    if (!existingConfig.isEmpty()) form.existing = formsExisting(json::parse(existingConfig));
    form.displayName = QStringLiteral("  ");
    form.values = {{"token", token}, {"org", " acme "}};
    form.reposListed = listed;
    if (selected == "app") form.selected = kApp;
    if (selected == "lib") form.selected = kLib;
    const ConnectSave save = _buildConnectSave(form);
    QCOMPARE(save.guardMessage.value_or(QString()), guard);
    if (!guard.isEmpty()) return;
    QCOMPARE(save.request.displayName, QStringLiteral("GitHub"));  // blank name: the provider's own
    QCOMPARE(save.request.provider, QStringLiteral("github"));
    QVERIFY(!save.request.kind);
    QCOMPARE(json::dump(save.request.credentials), credentials);
    QCOMPARE(json::dump(save.request.config), config);
  }

  void aNonSecretFieldEmptiedIsSentEmpty() {
    ConnectForm form;
    form.spec = formsSpec();
    form.displayName = QStringLiteral("Mine");
    const ConnectSave save = _buildConnectSave(form);
    QCOMPARE(json::dump(save.request.config), QByteArray("{\"org\":\"\"}"));
    QVERIFY(save.request.credentials.empty());
    QCOMPARE(save.request.displayName, QStringLiteral("Mine"));
  }

  void remoteCredentialsStayHome_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("sent");
    QTest::newRow("token as https user") << "https://ghp_abc@github.com/a/b.git"
                                         << "https://github.com/a/b.git";
    QTest::newRow("user and password") << "https://me:pw@host/a/b"
                                       << "https://host/a/b";
    QTest::newRow("ssh keeps its user") << "ssh://git:pw@host/a/b"
                                        << "ssh://git@host/a/b";
    QTest::newRow("scp-like as it is") << "git@host:a/b.git"
                                       << "git@host:a/b.git";
  }
  void remoteCredentialsStayHome() {
    QFETCH(QString, remote);
    QFETCH(QString, sent);
    ConnectForm form;
    form.spec = formsSpec();
    form.reposListed = true;
    form.selected = _WorkspaceRepo{QStringLiteral("b"), remote};
    const ConnectSave save = _buildConnectSave(form);
    QCOMPARE(QString::fromStdString(save.request.config["repoRemoteUrl"].get<std::string>()), sent);
  }

  void mcpInputs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("described");  // id|label|password
    QTest::newRow("declared")
        << "{\"servers\":{},\"inputs\":[{\"id\":\"pat\",\"description\":\"GitHub token\",\"password\":true},"
           "{\"id\":\"org\"},{\"description\":\"no id\"},{\"id\":null},{\"id\":3,\"password\":\"true\"},\"x\"]}"
        << QStringList{"pat|GitHub token|1", "org|org|0", "3|3|0"};
    QTest::newRow("not JSON") << "{ servers" << QStringList{};
    QTest::newRow("inputs not a list") << "{\"inputs\":{}}" << QStringList{};
    QTest::newRow("a list") << "[{\"inputs\":[{\"id\":\"a\"}]}]" << QStringList{};
  }
  void mcpInputs() {
    QFETCH(QString, text);
    QFETCH(QStringList, described);
    QStringList got;
    for (const _McpInput& i : _parseMcpInputs(text))
      got << QStringLiteral("%1|%2|%3").arg(i.id, i.label).arg(i.password);
    QCOMPARE(got, described);
  }

  void slugify_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    QTest::newRow("punctuation") << "My Server!"
                                 << "my-server";
    QTest::newRow("runs and ends") << "--A  b__c--"
                                   << "a-b-c";
    QTest::newRow("only punctuation") << "!!!"
                                      << "";
    QTest::newRow("non-ascii") << "Café 2"
                               << "caf-2";
  }
  void slugify() {
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QCOMPARE(_slugify(name), slug);
  }

  void mcpValidation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("value");  // the value typed for "pat" when declared
    QTest::addColumn<QString>("error");
    const QString ok = "{\"servers\":{\"gh\":{\"type\":\"http\",\"url\":\"https://x/mcp\"}}}";
    const QString withInput =
        "{\"servers\":{\"gh\":{\"type\":\"http\",\"url\":\"https://x\",\"headers\":{\"Authorization\":\"Bearer "
        "${input:pat}\"}}},"
        "\"inputs\":[{\"id\":\"pat\",\"description\":\"GitHub token\",\"password\":true}]}";
    QTest::newRow("no name") << "  " << ok << ""
                             << "Enter a name for this MCP server.";
    QTest::newRow("no letter or digit") << "!!" << ok << ""
                                        << "Name must contain at least one letter or digit.";
    QTest::newRow("taken") << "GitHub" << ok << ""
                           << "An integration named \"GitHub\" (github) already exists on this project.";
    QTest::newRow("no config") << "Mine"
                               << "  "
                               << ""
                               << "Paste the MCP server config JSON.";
    QTest::newRow("bad JSON") << "Mine"
                              << "{oops"
                              << ""
                              << "Invalid JSON: *";
    QTest::newRow("a list") << "Mine"
                            << "[1]"
                            << ""
                            << "JSON must have an \"mcpServers\" or \"servers\" object, e.g. {\"servers\":{…}}.";
    QTest::newRow("servers not an object") << "Mine"
                                           << "{\"servers\":[]}"
                                           << ""
                                           << "JSON must have an \"mcpServers\" or \"servers\" object, e.g. "
                                              "{\"servers\":{…}}.";
    QTest::newRow("input left empty") << "Mine" << withInput << "  "
                                      << "Enter a value for \"GitHub token\".";
    QTest::newRow("undeclared placeholder")
        << "Mine"
        << "{\"mcpServers\":{\"a\":{\"url\":\"https://x/${input:other}\"}}}"
        << ""
        << "The config still has an unresolved ${input:…} placeholder — declare it in \"inputs\" so it can be filled.";
    QTest::newRow("fine") << "Mine" << ok << ""
                          << "";
    QTest::newRow("fine with input") << "Mine" << withInput << "tok"
                                     << "";
  }
  void mcpValidation() {
    QFETCH(QString, name);
    QFETCH(QString, config);
    QFETCH(QString, value);
    QFETCH(QString, error);
    McpForm form{.projectId = "p1", .name = name, .configText = config};
    form.inputs = _parseMcpInputs(config);
    form.values = {{"pat", value}};
    form.connectedProviders = {QStringLiteral("github")};
    const McpSave save = _buildMcpSave(form);
    const QString got = save.error.value_or(QString());
    if (error.endsWith('*'))
      QVERIFY2(got.startsWith(error.chopped(1)) && got.size() > error.size(), qPrintable(got));
    else
      QCOMPARE(got, error);
  }

  void mcpPlaceholdersAndRequest_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("colon form, inputs dropped")
        << "{\"servers\":{\"gh\":{\"type\":\"http\",\"headers\":{\"Authorization\":\"Bearer ${input:pat}\"}}},"
           "\"inputs\":[{\"id\":\"pat\",\"description\":\"GitHub token\",\"password\":true}]}"
        << "tok 1"
        << QByteArray("{\"servers\":{\"gh\":{\"type\":\"http\",\"headers\":{\"Authorization\":\"Bearer tok 1\"}}}}");
    QTest::newRow("dotted form")
        << "{\"mcpServers\":{\"a\":{\"url\":\"https://x/${input.pat}\"}},\"inputs\":[{\"id\":\"pat\"}]}"
        << "k" << QByteArray("{\"mcpServers\":{\"a\":{\"url\":\"https://x/k\"}}}");
    QTest::newRow("a quote in the value stays inside its string")
        << "{\"mcpServers\":{\"a\":{\"url\":\"${input:pat}\"}},\"inputs\":[{\"id\":\"pat\"}]}"
        << "x\",\"evil\":\"1" << QByteArray("{\"mcpServers\":{\"a\":{\"url\":\"x\\\",\\\"evil\\\":\\\"1\"}}}");
    QTest::newRow("no inputs: text as pasted")
        << "  {\"mcpServers\": {\"a\": {\"url\": \"https://x\"}}}  "
        << "" << QByteArray("{\"mcpServers\": {\"a\": {\"url\": \"https://x\"}}}");
  }
  void mcpPlaceholdersAndRequest() {
    QFETCH(QString, config);
    QFETCH(QString, value);
    QFETCH(QByteArray, stored);
    McpForm form{.projectId = "p1", .name = " My Server! ", .configText = config};
    form.inputs = _parseMcpInputs(config);
    form.values = {{"pat", value}};
    const McpSave save = _buildMcpSave(form);
    QVERIFY2(!save.error, qPrintable(save.error.value_or(QString())));
    const Json body = save.request.toJson();
    QCOMPARE(QString::fromStdString(body["provider"].get<std::string>()), QStringLiteral("my-server"));
    QCOMPARE(QString::fromStdString(body["displayName"].get<std::string>()), QStringLiteral("My Server!"));
    QCOMPARE(QString::fromStdString(body["kind"].get<std::string>()), QStringLiteral("mcp"));
    QCOMPARE(QString::fromStdString(body["scope"].get<std::string>()), QStringLiteral("project"));
    QVERIFY(!body.contains("config"));
    QCOMPARE(QByteArray::fromStdString(body["credentials"]["mcpServers"].get<std::string>()), stored);
  }
};

HV_TEST_MAIN(IntegrationFormsTest)
#include "test_integration_forms.moc"
