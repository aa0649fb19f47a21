// The development service answers the settings' personal profile, agent instructions,
// account-wide embedding model and the "Local Mix" profile's own model list, driven by
// the client's real calls over real sockets.
#include "api/http.h"
#include "api/project_api.h"
#include "async_test.h"
#include "core/json.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "settings/personalization_api.h"
#include "settings/provider_models.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "test_main.h"

using namespace hv;

class DevPersonalizationTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  QNetworkAccessManager nam_;

 private slots:
  void initTestCase() { QVERIFY2(service_.start(), qPrintable(service_.failure())); }

  void localProfileListsItsModels() {
    test::BackendOverride backend(service_.baseUrl(), QStringLiteral("dev-token"));
    const auto profiles = test::await(
        Http::get(nam_, QUrl(service_.baseUrl() + "/api/v1/llm-profiles"), {{"Authorization", "Bearer dev-token"}}));
    QString localUrl;
    for (const Json& p : json::parse(profiles.body))
      if (p.value("provider", std::string()) == "local-mix") localUrl = json::toQ(p["inferenceUrl"].get<std::string>());
    QVERIFY(localUrl.startsWith(service_.baseUrl()));
    const QStringList models = test::await(fetchProviderModels(nam_, localUrl + "/", QString()));
    QCOMPARE(models.size(), 14);  // the nameless entry is dropped
    QVERIFY(models.contains("mix-coder-7b"));
  }

  void profileRoundTrip() {
    test::BackendOverride backend(service_.baseUrl(), QStringLiteral("dev-token"));
    UserProfile p = test::await(PersonalizationApi::getProfile());
    QVERIFY(!p.consentGiven);
    QVERIFY(p.facts.isEmpty());
    p = test::await(PersonalizationApi::setConsent(true, true));
    QVERIFY(p.consentGiven && p.learningEnabled);
    QCOMPARE(p.facts.size(), 2);
    p = test::await(PersonalizationApi::updateProfile(Json{{"preferredName", "Ada"},
                                                           {"occupation", "Engineer"},
                                                           {"interests", ""},
                                                           {"responseStyle", "  short  "},
                                                           {"about", ""}}));
    QCOMPARE(p.compiledSummary, QString("Ada \u00b7 Engineer \u00b7 short"));
    test::await(PersonalizationApi::deleteFact("fact/2 with space"));  // one encoded segment
    QCOMPARE(test::await(PersonalizationApi::getProfile()).facts.size(), 1);
    p = test::await(PersonalizationApi::setConsent(false));
    QVERIFY(!p.consentGiven);
    QVERIFY(p.preferredName.isEmpty());
  }

  void instructionsRoundTrip() {
    test::BackendOverride backend(service_.baseUrl(), QStringLiteral("dev-token"));
    const AgentInstructionsList list = test::await(PersonalizationApi::listAgentInstructions());
    QCOMPARE(list.maxChars, 2000);
    QCOMPARE(list.agents.size(), 3);
    const AgentInstructionEntry saved =
        test::await(PersonalizationApi::saveAgentInstructions("code reviewer", "Tests   first.", true));
    QCOMPARE(saved.compiledInstructions, QString("Tests first."));
    QVERIFY(saved.enabled);
    const AgentInstructionEntry global =
        test::await(PersonalizationApi::saveAgentInstructions("__global__", "Be brief", false));
    QVERIFY(!global.enabled);
  }

  void embeddingSwitchKeepsTheChoices() {
    test::BackendOverride backend(service_.baseUrl(), QStringLiteral("dev-token"));
    const std::optional<Json> before = test::await(ProjectApi::getEmbeddingConfig());
    QVERIFY(before && (*before)["options"].is_array() && !(*before)["options"].empty());
    const Json answer = test::await(ProjectApi::switchEmbeddingModel("openai", "text-embedding-3-large"));
    QVERIFY(answer["reindexedProjects"].is_number_integer());
    const std::optional<Json> after = test::await(ProjectApi::getEmbeddingConfig());
    QCOMPARE(json::toQ((*after)["model"].get<std::string>()), QString("text-embedding-3-large"));
    QCOMPARE((*after)["dim"].get<int>(), 3072);
    QCOMPARE((*after)["options"].size(), (*before)["options"].size());
  }
};

HV_TEST_MAIN(DevPersonalizationTest)
#include "test_dev_personalization.moc"
