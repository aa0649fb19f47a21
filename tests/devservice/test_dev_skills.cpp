// The development service's skills and tags, as the skills board and the tag explorer
// use them: demo skills in several categories with markdown, code and image files, a
// description turned into a skill, a dry-run rewrite, failures on demand, and tags
// across groups, notes, agents, plans and meetings.
#include "api/api_exception.h"
#include "api/http.h"
#include "api/tags_api.h"
#include "api/vi_ro_zedi_skills.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

class DevSkillsTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;
  QNetworkAccessManager nam_;

  void post(const QString& path, const QByteArray& body) {
    const auto reply = await(Http::send(nam_, "POST", QUrl(service_.baseUrl() + path),
                                        {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}}, body));
    QCOMPARE(reply.status, 200);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start({}), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void demoSkills() {
    const QList<SkillRecord> skills = await(ViRoZedi::fetchSkills(QStringLiteral("__default__")));
    QSet<QString> categories;
    QStringList files;
    for (const SkillRecord& s : skills) {
      if (s.builtin) continue;
      categories << s.category;
      files << s.files;
    }
    QVERIFY(categories.size() >= 3);
    QVERIFY(files.contains(QStringLiteral("docs/guide.md")));
    QVERIFY(files.contains(QStringLiteral("scripts/run.sh")));
    QVERIFY(files.contains(QStringLiteral("assets/Logo.PNG")));
    const auto script =
        await(ViRoZedi::getSkillFileContent(QStringLiteral("release-checklist"), QStringLiteral("scripts/run.sh"), {}));
    QVERIFY(script && script->startsWith(QStringLiteral("#!/bin/sh")));
    QVERIFY(
        !await(ViRoZedi::getSkillFileContent(QStringLiteral("release-checklist"), QStringLiteral("broken.txt"), {})));
  }

  void aDescriptionBecomesASkillAndADryRunRewrites() {
    const Json made = await(ViRoZedi::uploadSkill(QStringLiteral("Triage support tickets by urgency"), {}));
    const QString name = QString::fromStdString(made.value("skillName", std::string()));
    QCOMPARE(name, QStringLiteral("triage-support-tickets-by"));
    const auto detail = await(ViRoZedi::getSkillDetail(name, {}));
    QVERIFY(detail && !detail->persisted);
    const QString request =
        detail->toSkillMd() +
        QStringLiteral("\n\n---\nUser instruction (apply changes to the skill above): add rollback");
    const Json dry = await(ViRoZedi::uploadSkill(request, {}, true));
    const QString rewritten = QString::fromStdString(dry.value("skillMd", std::string()));
    QVERIFY(rewritten.startsWith(detail->toSkillMd().trimmed()));
    QVERIFY(rewritten.endsWith(QStringLiteral("add rollback\n")));
    QVERIFY(await(ViRoZedi::deleteSkill(name, {})));
  }

  void skillCallsFailOnDemand() {
    post(QStringLiteral("/dev/skills-fail"), R"({"calls":"list,delete"})");
    bool failed = false;
    try {
      (void)await(ViRoZedi::fetchSkills({}));
    } catch (const ApiException& e) {
      failed = e.status() == 503;
    }
    QVERIFY(failed);
    QVERIFY(!await(ViRoZedi::deleteSkill(QStringLiteral("pricing-research"), {})));
    post(QStringLiteral("/dev/skills-fail"), R"({"calls":""})");
    QVERIFY(!await(ViRoZedi::fetchSkills({})).isEmpty());
  }

  void tagsAcrossKinds() {
    const auto contents = await(TagsApi::getByTag(QStringLiteral("release")));
    QStringList types;
    for (const auto& [type, entries] : contents) types << type;
    for (const char* type : {"agent", "plan", "meeting", "task", "progresslog"})
      QVERIFY2(types.contains(QLatin1String(type)), type);
    const auto pricing = await(TagsApi::getByTag(QStringLiteral("pricing")));
    QStringList pricingTypes;
    for (const auto& [type, entries] : pricing) pricingTypes << type;
    QCOMPARE(pricingTypes.first(), QStringLiteral("group"));
    const auto credentials = await(TagsApi::getByTag(QStringLiteral("credentials")));
    QVERIFY(!credentials.empty() && credentials.front().first == QStringLiteral("note"));
    // An entry without a label.
    for (const auto& [type, entries] : contents)
      if (type == QLatin1String("progresslog")) QVERIFY(!entries.first().entityLabel);
    const QList<TagSummary> cloud = await(TagsApi::getTagCloud());
    QVERIFY(cloud.size() > 5);
    for (qsizetype i = 1; i < cloud.size(); ++i) QVERIFY(cloud.at(i - 1).count >= cloud.at(i).count);

    post(QStringLiteral("/dev/tags-fail"), R"({"fail":true})");
    bool failed = false;
    try {
      (void)await(TagsApi::getTagCloud());
    } catch (const ApiException& e) {
      failed = e.status() == 503 && e.message() == QStringLiteral("The tag index is unavailable");
    }
    QVERIFY(failed);
    post(QStringLiteral("/dev/tags-fail"), R"({"fail":false})");
  }
};

HV_TEST_GUILESS_MAIN(DevSkillsTest)
#include "test_dev_skills.moc"
