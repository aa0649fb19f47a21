// The development service's integration service, read through the real client and
// container: the catalogue, the web shop's connected GitHub, a scoped connection with
// its canonical remote, toggle, MCP start, delete, and failures on demand.
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "integrations/integration_api.h"
#include "integrations/integration_cubit.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

class DevIntegrationsTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void catalogueAndShop() {
    IntegrationCubit shop(QStringLiteral("demo-webshop"));
    await(shop.loadAll());
    const IntegrationLoaded* loaded = shop.loaded();
    QVERIFY(loaded);
    QStringList ids;
    for (const auto& p : loaded->providers) ids << p.provider;
    QCOMPARE(ids, (QStringList{"github", "gitlab", "slack", "acme-tracker"}));
    QVERIFY(!loaded->providers[0].gitHosts.isEmpty());
    QCOMPARE(loaded->connected.size(), 1);
    QCOMPARE(loaded->connected[0].provider, QStringLiteral("github"));
    QVERIFY(!loaded->connected[0].config.contains("token"));  // credentials are never answered
  }

  void connectToggleStartDelete() {
    IntegrationCubit cubit(QStringLiteral("demo-field-notes"));
    await(cubit.loadAll());
    SaveIntegrationRequest r{.provider = "gitlab", .displayName = "Work GitLab", .projectId = "demo-field-notes"};
    r.credentials = Json{{"token", "glpat-1"}};
    r.config = Json{{"baseUrl", ""}, {"repoRemoteUrl", "git@gitlab.com:Team/Notes.git"}, {"repoName", "notes"}};
    const IntegrationSummary saved = await(cubit.connect(r));
    QCOMPARE(saved.configText("repoRemote"), QStringLiteral("gitlab.com/team/notes"));
    QCOMPARE(cubit.loaded()->connected.size(), 1);
    await(cubit.setEnabled(saved.integrationId, false));
    QVERIFY(!cubit.loaded()->connected[0].enabled);
    QVERIFY(!await(cubit.startMcpAndRegister(saved.integrationId, saved.provider, std::nullopt)));  // off
    await(cubit.setEnabled(saved.integrationId, true));
    QVERIFY(await(cubit.startMcpAndRegister(saved.integrationId, saved.provider, std::nullopt)));
    QCOMPARE(cubit.loaded()->connected[0].status, QStringLiteral("running"));
    await(cubit.deleteIntegration(saved.integrationId));
    QVERIFY(cubit.loaded()->connected.isEmpty());
  }

  void failuresOnDemand() {
    test::DevServiceProcess failing;
    QVERIFY2(failing.start({{QStringLiteral("HV_DEV_INTEGRATIONS_FAIL"), QStringLiteral("providers,delete")}}),
             qPrintable(failing.failure()));
    test::BackendOverride over(failing.baseUrl(), QStringLiteral("dev-token"));
    IntegrationCubit cubit(QStringLiteral("demo-webshop"));
    await(cubit.loadAll());
    const auto* error = std::get_if<IntegrationError>(&cubit.state());
    QVERIFY(error);
    QCOMPARE(error->message,
             QStringLiteral("Failed to load integrations: ApiException: getProviders failed (HTTP 503) (Status: 503)"));
    bool threw = false;
    try {
      await(IntegrationApi::deleteIntegration(QStringLiteral("int-shop-github")));
    } catch (const ApiException& e) {
      threw = e.status() == 503;
    }
    QVERIFY(threw);
  }
};

HV_TEST_MAIN(DevIntegrationsTest)
#include "test_dev_integrations.moc"
