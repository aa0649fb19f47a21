// The local development service keeps notes, skills and LLM profiles in memory, so
// the client's own operations can be driven end to end against it.
#include "api/vi_ro_zedi_git_credential.h"
#include "api/vi_ro_zedi_llm_profiles.h"
#include "api/vi_ro_zedi_notes.h"
#include "api/vi_ro_zedi_preferences.h"
#include "api/vi_ro_zedi_search.h"
#include "api/vi_ro_zedi_skills.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

class NotesServiceTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

 private slots:
  void initTestCase() {
    // Without the profiles and demo notes the service starts with for the app, as a new
    // user has none.
    QVERIFY2(service_.start({{QStringLiteral("HV_DEV_NO_PROFILES"), QStringLiteral("1")},
                             {QStringLiteral("HV_DEV_NO_DEMO_NOTES"), QStringLiteral("1")}}),
             qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void noteLifecycle() {
    const auto pinned = await(ViRoZedi::pinNote(QStringLiteral("Groceries\nmilk\neggs"), QStringLiteral("p1")));
    QVERIFY(pinned);
    QCOMPARE(pinned->title, QStringLiteral("Groceries"));
    QCOMPARE(pinned->items.size(), 2);
    QCOMPARE(pinned->projectId, std::optional<QString>(QStringLiteral("p1")));

    QCOMPARE(await(ViRoZedi::getNotes(QStringLiteral("p1"))).size(), 1);
    QVERIFY(await(ViRoZedi::getNotes(QStringLiteral("other"))).isEmpty());
    QCOMPARE(await(ViRoZedi::searchNotes(QStringLiteral("p1"), QStringLiteral("EGGS"))).size(), 1);
    QVERIFY(await(ViRoZedi::searchNotes(QStringLiteral("p1"), QStringLiteral("bread"))).isEmpty());

    const auto saved = await(ViRoZedi::saveNoteDirect(
        pinned->noteId, QStringLiteral("Shop"), {NoteItem{QStringLiteral("PIN"), QStringLiteral("1234"), true, true}},
        {QStringLiteral("home")}));
    QVERIFY(saved);
    QCOMPARE(saved->title, QStringLiteral("Shop"));
    QCOMPARE(saved->items.front().obscured, true);
    QCOMPARE(saved->tags, QStringList{"home"});

    const NoteRecord summarised = await(ViRoZedi::summariseNote(pinned->noteId));
    QCOMPARE(summarised.summarised, std::optional<bool>(true));

    await(ViRoZedi::deleteNote(pinned->noteId));
    QVERIFY(await(ViRoZedi::getNotes()).isEmpty());
    try {
      (void)await(ViRoZedi::summariseNote(pinned->noteId));
      QFAIL("expected a failure");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Note not found"));
    }
  }

  void skillLifecycle() {
    SkillRecord draft;
    draft.name = QStringLiteral("triage");
    draft.category = QStringLiteral("support");
    draft.description = QStringLiteral(R"(Sort "urgent" first)");
    draft.instruction = QStringLiteral("Read every ticket.");
    const QString md = draft.toSkillMd();

    const Json dry = await(ViRoZedi::uploadSkill(md, {}, true));
    QCOMPARE(QString::fromStdString(dry.value("skillMd", std::string())), md);
    QVERIFY(!await(ViRoZedi::getSkillDetail(QStringLiteral("triage"), {})));

    const Json stored = await(ViRoZedi::uploadSkill(md, {}));
    QCOMPARE(stored.value("skillName", std::string()), std::string("triage"));
    const auto detail = await(ViRoZedi::getSkillDetail(QStringLiteral("triage"), {}));
    QVERIFY(detail);
    QCOMPARE(detail->description, draft.description);  // the escaped quotes came back whole
    QCOMPARE(detail->category, QStringLiteral("support"));

    QVERIFY(await(ViRoZedi::listSkills({})).size() >= 2);
    QVERIFY(await(ViRoZedi::getSkillFileContent(QStringLiteral("code-review"), QStringLiteral("checklist.md"), {})));
    try {
      (void)await(ViRoZedi::updateSkill(QStringLiteral("code-review"), md, {}));
      QFAIL("expected ApiException");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 409);
      QCOMPARE(e.message(), QStringLiteral("Built-in skills are read-only"));
    }
    QVERIFY(await(ViRoZedi::deleteSkill(QStringLiteral("triage"), {})));
    QVERIFY(!await(ViRoZedi::deleteSkill(QStringLiteral("triage"), {})));
  }

  void profilesPreferencesAndCredentials() {
    QVERIFY(await(ViRoZedi::saveLlmProfile({.provider = QStringLiteral("acme"),
                                            .displayName = QStringLiteral("Acme"),
                                            .inferenceUrl = QStringLiteral("https://acme.invalid/v1"),
                                            .apiKey = QStringLiteral("sk-dev-abcd9876"),
                                            .modelsList = {"a1", "a2"},
                                            .selectedModel = QStringLiteral("a1")})));
    QVERIFY(await(ViRoZedi::saveLlmSelection(QStringLiteral("acme"), QStringLiteral("a2"))));
    const auto profiles = await(ViRoZedi::fetchLlmProfiles());
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles[0].value("maskedApiKey", std::string()), std::string("****9876"));
    QCOMPARE(profiles[0].value("selectedModel", std::string()), std::string("a2"));
    QVERIFY(await(ViRoZedi::deleteLlmProfile(QStringLiteral("acme"))));
    QVERIFY(!await(ViRoZedi::deleteLlmProfile(QStringLiteral("acme"))));

    await(ViRoZedi::updatePreferences(false));
    QVERIFY(!await(ViRoZedi::transcribeAudio(QByteArray("RIFF"), QStringLiteral("s1"))));

    QVERIFY(!await(ViRoZedi::getGitCredential(QStringLiteral("github.com"), QStringLiteral("https"), {})));
    const auto credential =
        await(ViRoZedi::getGitCredential(QStringLiteral("git.localhost"), QStringLiteral("https"), {}));
    QVERIFY(credential);
    QCOMPARE(credential->username, QStringLiteral("dev-user"));
  }
};

HV_TEST_GUILESS_MAIN(NotesServiceTest)
#include "test_notes_service.moc"
