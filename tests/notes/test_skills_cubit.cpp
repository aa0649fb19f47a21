// The skills container against a small fake skills service: built-in skills left out,
// categories and the filter, loads that wait for the token, and failures that are told
// instead of looking like an empty list or like success.
#include "api/api_exception.h"
#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_skills.h"
#include "async_test.h"
#include "notes/skills_cubit.h"
#include "skills_fake_service.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const SkillsLoaded& skillsLoadedOf(const SkillsCubit& cubit) {
  static const SkillsLoaded none;
  const auto* l = std::get_if<SkillsLoaded>(&cubit.state());
  return l ? *l : none;
}

QStringList skillNames(const QList<SkillRecord>& skills) {
  QStringList names;
  for (const auto& s : skills) names << s.name;
  return names;
}

SkillRecord skillIn(const QString& name, const QString& category) {
  SkillRecord s;
  s.name = name;
  s.category = category;
  return s;
}

/// A container loaded from a, b (debug), c (Debug), d (empty category) and one built-in.
struct LoadedSkills {
  SkillsFakeService service;
  SkillsCubit cubit;
  LoadedSkills() {
    service.skills = Json::array({skillJson("a", "debug"), skillJson("b", "debug"), skillJson("c", "Debug"),
                                  skillJson("d", ""), skillJson("shipped", "debug", {}, true)});
    await(cubit.loadSkills(QStringLiteral("p1")));
  }
};

QCoro::Task<void> uploadIgnoringName(SkillsCubit& cubit) {
  QCoro::Task<std::optional<QString>> upload = cubit.uploadSkill(QStringLiteral("x"));
  const std::optional<QString> name = co_await std::move(upload);
  Q_UNUSED(name);
}

}  // namespace

class SkillsCubitTest : public QObject {
  Q_OBJECT

 private slots:
  void allCategoriesOrder_data() {
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case-sensitive, upper first") << QStringList{"debug", "Debug", ""} << QStringList{"Debug", "debug"};
    QTest::newRow("Zeta before alpha") << QStringList{"alpha", "Zeta", "alpha"} << QStringList{"Zeta", "alpha"};
    QTest::newRow("empty contributes nothing") << QStringList{"", ""} << QStringList{};
  }
  void allCategoriesOrder() {
    QFETCH(QStringList, categories);
    QFETCH(QStringList, expected);
    SkillsLoaded state;
    for (int i = 0; i < categories.size(); ++i) state.skills << skillIn(QString::number(i), categories.at(i));
    // Only the full list counts, not the filtered one.
    state = state.withCategory(QStringLiteral("nothing"));
    QCOMPARE(state.allCategories(), expected);
  }

  void builtInSkillsAreLeftOut() {
    LoadedSkills s;
    QCOMPARE(skillNames(skillsLoadedOf(s.cubit).skills), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(s.cubit.projectId(), QStringLiteral("p1"));
    // A user whose skills are all built in has an empty list, not an error.
    s.service.skills = Json::array({skillJson("shipped", "x", {}, true)});
    await(s.cubit.loadSkills());
    QVERIFY(std::holds_alternative<SkillsLoaded>(s.cubit.state()));
    QVERIFY(skillsLoadedOf(s.cubit).skills.isEmpty());
  }

  void categoryFilter_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("exact") << "debug" << QStringList{"a", "b"};
    QTest::newRow("other case") << "Debug" << QStringList{"c"};
    QTest::newRow("none selected: all, empty category too") << QString() << QStringList{"a", "b", "c", "d"};
    QTest::newRow("unknown") << "ops" << QStringList{};
  }
  void categoryFilter() {
    QFETCH(QString, category);
    QFETCH(QStringList, expected);
    LoadedSkills s;
    s.cubit.selectCategory(category.isNull() ? std::nullopt : std::optional<QString>(category));
    QCOMPARE(skillNames(skillsLoadedOf(s.cubit).filteredSkills), expected);
    s.cubit.selectCategory(std::nullopt);
    QCOMPARE(skillNames(skillsLoadedOf(s.cubit).filteredSkills), (QStringList{"a", "b", "c", "d"}));
  }

  void aReloadClearsTheFilterAndKeepsTheProject() {
    LoadedSkills s;
    s.cubit.selectCategory(QStringLiteral("debug"));
    await(s.cubit.loadSkills(QString()));
    QCOMPARE(s.cubit.projectId(), QStringLiteral("p1"));
    QCOMPARE(skillsLoadedOf(s.cubit).selectedCategory, std::nullopt);
    const auto lists = s.service.server.requestsTo(QStringLiteral("/api/v1/skills"));
    QCOMPARE(lists.last().queryValue(QStringLiteral("projectId")), QStringLiteral("p1"));
  }

  void aLoadWaitsForTheToken() {
    SkillsFakeService service(std::nullopt);
    service.skills = Json::array({skillJson("a")});
    SkillsCubit cubit;
    await(cubit.loadSkills(QStringLiteral("p2")));
    QVERIFY(std::holds_alternative<SkillsInitial>(cubit.state()));
    QCOMPARE(service.count("GET", QStringLiteral("/api/v1/skills")), 0);
    ViRoZedi::setToken(QStringLiteral("late-token"));
    QTRY_VERIFY(std::holds_alternative<SkillsLoaded>(cubit.state()));
    QCOMPARE(skillNames(skillsLoadedOf(cubit).skills), QStringList{"a"});
  }

  // A failed load is an error the board can retry, not "no skills yet".
  void aFailedLoadIsAnError() {
    SkillsFakeService service;
    service.failing << QStringLiteral("list");
    SkillsCubit cubit;
    await(cubit.loadSkills(QStringLiteral("p1")));
    const auto* error = std::get_if<SkillsError>(&cubit.state());
    QVERIFY(error);
    QVERIFY2(error->message.contains(QStringLiteral("503")), qPrintable(error->message));
  }

  void uploadKeepsTheCategoryAndAppliesItToTheFreshList() {
    LoadedSkills s;
    s.cubit.selectCategory(QStringLiteral("made"));
    const auto name = await(s.cubit.uploadSkill(QStringLiteral("  a skill for triage  ")));
    QCOMPARE(name, std::optional<QString>(QStringLiteral("made1")));
    const SkillsLoaded& loaded = skillsLoadedOf(s.cubit);
    QCOMPARE(loaded.selectedCategory, std::optional<QString>(QStringLiteral("made")));
    QCOMPARE(skillNames(loaded.filteredSkills), QStringList{"made1"});
    QVERIFY(!loaded.isProcessing);
    // The text goes as typed, never as a dry run.
    const Json body = s.service.lastBody("POST", QStringLiteral("/api/v1/skills"));
    QVERIFY(body["markdown"] == Json("  a skill for triage  "));
    QVERIFY(body["dryRun"] == Json(false));
    QVERIFY(body["projectId"] == Json("p1"));
  }

  void aFailedUploadIsRethrownAndChangesNothing() {
    LoadedSkills s;
    s.service.failing << QStringLiteral("upload");
    bool threw = false;
    try {
      (void)await(s.cubit.uploadSkill(QStringLiteral("x")));
    } catch (const ApiException& e) {
      threw = true;
      QCOMPARE(e.message(), QStringLiteral("Service unavailable"));
    }
    QVERIFY(threw);
    QCOMPARE(skillNames(skillsLoadedOf(s.cubit).skills), (QStringList{"a", "b", "c", "d"}));
    QVERIFY(!skillsLoadedOf(s.cubit).isProcessing);
  }

  void uploadWhileLoadingSendsNothing() {
    SkillsFakeService service;
    service.holdNext = QStringLiteral("list");
    SkillsCubit cubit;
    auto load = cubit.loadSkills(QStringLiteral("p1"));
    QTRY_VERIFY(service.holding());
    QCOMPARE(await(cubit.uploadSkill(QStringLiteral("x"))), std::nullopt);
    QCOMPARE(service.count("POST", QStringLiteral("/api/v1/skills")), 0);
    service.release();
    await(std::move(load));
  }

  // After a change the service accepted, a refetch that fails keeps the list shown and
  // says so, instead of emptying the board.
  void aFailedRefetchKeepsTheListAndSaysSo_data() {
    QTest::addColumn<bool>("upload");
    QTest::newRow("upload") << true;
    QTest::newRow("update") << false;
  }
  void aFailedRefetchKeepsTheListAndSaysSo() {
    QFETCH(bool, upload);
    LoadedSkills s;
    s.service.holdNext = upload ? QStringLiteral("upload") : QStringLiteral("update");
    QCoro::Task<void> call =
        upload ? uploadIgnoringName(s.cubit) : s.cubit.updateSkill(QStringLiteral("a"), QStringLiteral("new text"));
    QTRY_VERIFY(s.service.holding());
    QVERIFY(skillsLoadedOf(s.cubit).isProcessing);
    s.service.failing << QStringLiteral("list");
    s.service.release();
    await(std::move(call));
    const SkillsLoaded& loaded = skillsLoadedOf(s.cubit);
    QCOMPARE(skillNames(loaded.skills), (QStringList{"a", "b", "c", "d"}));
    QVERIFY(loaded.notice);
    QVERIFY2(loaded.notice->contains(QStringLiteral("could not be refreshed")), qPrintable(*loaded.notice));
    QCOMPARE(loaded.noticeSerial, quint64(1));
    QVERIFY(!loaded.isProcessing);
  }

  void aFailedUpdateIsRethrown() {
    LoadedSkills s;
    s.service.failing << QStringLiteral("update");
    bool threw = false;
    try {
      await(s.cubit.updateSkill(QStringLiteral("a"), QStringLiteral("t")));
    } catch (const ApiException& e) {
      threw = e.status() == 503;
    }
    QVERIFY(threw);
    QVERIFY(!skillsLoadedOf(s.cubit).notice);
  }

  void deleteDropsTheSkillAndKeepsTheCategory() {
    LoadedSkills s;
    s.cubit.selectCategory(QStringLiteral("Debug"));
    QVERIFY(await(s.cubit.deleteSkill(QStringLiteral("c"))));
    const SkillsLoaded& loaded = skillsLoadedOf(s.cubit);
    QVERIFY(loaded.filteredSkills.isEmpty());
    QCOMPARE(loaded.selectedCategory, std::optional<QString>(QStringLiteral("Debug")));
    QCOMPARE(loaded.allCategories(), QStringList{"debug"});
    QCOMPARE(s.service.count("GET", QStringLiteral("/api/v1/skills")), 1);  // not fetched again
  }

  // A delete the service refuses puts the card back where it was and says so.
  void aRefusedDeletePutsTheSkillBack() {
    LoadedSkills s;
    s.service.failing << QStringLiteral("delete");
    s.service.holdNext = QStringLiteral("delete");
    auto call = s.cubit.deleteSkill(QStringLiteral("b"));
    QTRY_VERIFY(s.service.holding());
    QCOMPARE(skillNames(skillsLoadedOf(s.cubit).skills), (QStringList{"a", "c", "d"}));  // gone at once
    s.service.release();
    QVERIFY(!await(std::move(call)));
    const SkillsLoaded& loaded = skillsLoadedOf(s.cubit);
    QCOMPARE(skillNames(loaded.skills), (QStringList{"a", "b", "c", "d"}));
    QVERIFY(loaded.notice && loaded.notice->contains(QStringLiteral("\"b\"")));
  }

  // Names go into the path as one encoded segment; names that would climb are refused
  // before any request.
  void skillNamesAreOnePathSegment_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::newRow("slash") << "a/b" << QByteArray("/api/v1/skills/a%2Fb");
    QTest::newRow("question mark") << "a?b" << QByteArray("/api/v1/skills/a%3Fb");
    QTest::newRow("hash") << "a#b" << QByteArray("/api/v1/skills/a%23b");
    QTest::newRow("dots inside") << "a..b" << QByteArray("/api/v1/skills/a..b");
    QTest::newRow("climb inside") << "../x" << QByteArray("/api/v1/skills/..%2Fx");
    QTest::newRow("spaces") << "my skill" << QByteArray("/api/v1/skills/my%20skill");
    QTest::newRow("non-ASCII") << QString::fromUtf8("café") << QByteArray("/api/v1/skills/caf%C3%A9");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("dot") << "." << QByteArray();
    QTest::newRow("dot dot") << ".." << QByteArray();
  }
  void skillNamesAreOnePathSegment() {
    QFETCH(QString, name);
    QFETCH(QByteArray, rawPath);
    SkillsFakeService service;
    (void)await(ViRoZedi::getSkillDetail(name, QString()));
    (void)await(ViRoZedi::deleteSkill(name, QString()));
    bool refused = false;
    try {
      (void)await(ViRoZedi::updateSkill(name, QStringLiteral("t"), QString()));
    } catch (const ApiException&) {
      refused = true;
    }
    const QList<FakeRequest>& requests = service.server.requests();
    if (rawPath.isEmpty()) {
      QVERIFY(refused);
      QCOMPARE(requests.size(), 0);
      return;
    }
    QCOMPARE(requests.size(), 3);
    for (const FakeRequest& r : requests) QCOMPARE(r.rawPath, rawPath);
  }
};

HV_TEST_MAIN(SkillsCubitTest)
#include "test_skills_cubit.moc"
