// The personalization client and its records, the About you section (consent, the
// fields and their unsaved-changes rule, learning, forgetting facts, turning it off) and
// the Agent instructions section (cards, their dirty rule, saving, pausing, clearing).
#include "api/api_exception.h"
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "settings/personalization_api.h"
#include "settings/ui/about_you_section.h"
#include "settings/ui/agent_instructions_section.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using namespace hv::settings_views;

namespace {

Json consentedProfile(bool learning = true) {
  return Json{{"consentGiven", true},
              {"learningEnabled", learning},
              {"preferredName", "Ada"},
              {"occupation", "Engineer"},
              {"about", ""},
              {"responseStyle", "Short"},
              {"interests", "Compilers"},
              {"compiledSummary", "Ada · Engineer"},
              {"summaryCondensed", true},
              {"consentAt", 1765000000000},
              {"facts", Json::array({Json{{"factId", "f/1 x"}, {"text", "Likes tea"}, {"sourceAgent", "chat-agent"}},
                                     Json{{"factId", "f2"}, {"text", "Uses metric"}}})}};
}

/// A profile service over one JSON value, recording the bodies it was sent.
struct ProfileService {
  FakeBackend backend{QStringLiteral("token")};
  Json profile = consentedProfile();
  QList<Json> puts;
  int gets = 0;
  int failGets = 0;

  ProfileService() {
    backend.route("GET", "/api/v1/chat/profile", [this](const FakeRequest&) {
      ++gets;
      if (failGets > 0) {
        --failGets;
        return FakeResponse::json(500, Json{{"error", "profile store down"}});
      }
      return FakeResponse::json(200, profile);
    });
    backend.route("PUT", "/api/v1/chat/profile", [this](const FakeRequest& r) {
      const Json body = r.json();
      puts.append(body);
      for (auto it = body.begin(); it != body.end(); ++it) profile[it.key()] = it.value();
      return FakeResponse::json(200, profile);
    });
    backend.route("PUT", "/api/v1/chat/profile/consent", [this](const FakeRequest& r) {
      const Json body = r.json();
      puts.append(body);
      profile["consentGiven"] = body["consent"];
      if (body.contains("learningEnabled")) profile["learningEnabled"] = body["learningEnabled"];
      if (!body["consent"].get<bool>()) profile = Json{{"consentGiven", false}};
      return FakeResponse::json(200, profile);
    });
    backend.route("DELETE", "/api/v1/chat/profile/facts/{id}", [this](const FakeRequest& r) {
      Json kept = Json::array();
      for (const Json& f : profile["facts"])
        if (json::toQ(f["factId"].get<std::string>()) != r.params.value("id")) kept.push_back(f);
      profile["facts"] = kept;
      return FakeResponse::empty(204);
    });
  }
};

QStringList fieldTexts(const _AboutYouSection& section) {
  QStringList out;
  for (_ProfileField* f : section.fields()) out << f->text();
  return out;
}

AgentInstructionEntry entryOf(const char* name, const char* instructions, bool enabled = true) {
  AgentInstructionEntry e;
  e.agentName = QString::fromLatin1(name);
  e.displayName = e.agentName;
  e.instructions = QString::fromUtf8(instructions);
  e.enabled = enabled;
  return e;
}

}  // namespace

class PersonalizationTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppFonts::load();
    KeyboardAccess::install(*qApp);
    AppTheme::apply(AppTheme::light());
  }

  // --- records ----------------------------------------------------------------------------

  void profileDefaults_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("consent");
    QTest::addColumn<bool>("learning");
    QTest::addColumn<bool>("condensed");
    QTest::addColumn<int>("facts");
    QTest::newRow("empty object") << QByteArray("{}") << false << false << true << 0;
    QTest::newRow("nulls") << QByteArray(R"({"consentGiven":null,"summaryCondensed":null,"facts":null,"about":null})")
                           << false << false << true << 0;
    QTest::newRow("learning as text reads false")
        << QByteArray(R"({"consentGiven":true,"learningEnabled":"true"})") << true << false << true << 0;
    QTest::newRow("condensing failed") << QByteArray(R"({"summaryCondensed":false,"consentAt":17})") << false << false
                                       << false << 0;
    QTest::newRow("facts in order") << QByteArray(R"({"facts":[{"factId":"a","createdAt":1},{"text":"t"}]})") << false
                                    << false << true << 2;
  }
  void profileDefaults() {
    QFETCH(QByteArray, json);
    QFETCH(bool, consent);
    QFETCH(bool, learning);
    QFETCH(bool, condensed);
    QFETCH(int, facts);
    const UserProfile p = UserProfile::fromJson(json::parse(json));
    QCOMPARE(p.consentGiven, consent);
    QCOMPARE(p.learningEnabled, learning);
    QCOMPARE(p.summaryCondensed, condensed);
    QCOMPARE(p.facts.size(), facts);
    QCOMPARE(p.about, QString());
  }

  void wrongTypesFail_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("text as number") << QByteArray(R"({"preferredName":1})");
    QTest::newRow("facts not a list") << QByteArray(R"({"facts":{}})");
    QTest::newRow("consentAt as text") << QByteArray(R"({"consentAt":"today"})");
    QTest::newRow("fact id as number") << QByteArray(R"({"facts":[{"factId":3}]})");
  }
  void wrongTypesFail() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)UserProfile::fromJson(json::parse(json)));
  }

  void instructionEntryDefaults() {
    const AgentInstructionEntry e = AgentInstructionEntry::fromJson(json::parse(R"({"condensed":null})"));
    QVERIFY(e.condensed);
    QVERIFY(e.enabled);
    QVERIFY(!e.isGlobal());
    QVERIFY(!AgentInstructionEntry::fromJson(json::parse(R"({"enabled":false})")).enabled);
  }

  void instructionsList_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<int>("agents");
    QTest::newRow("no global, no limit") << QByteArray(R"({"agents":[{"agentName":"a"}]})") << 4000 << 1;
    QTest::newRow("fractional limit") << QByteArray(R"({"maxChars":2500.9,"agents":null})") << 2500 << 0;
    QTest::newRow("global names overridden")
        << QByteArray(R"({"global":{"agentName":"x","displayName":"y","instructions":"Be brief"},"maxChars":null})")
        << 4000 << 0;
  }
  void instructionsList() {
    QFETCH(QByteArray, json);
    QFETCH(int, maxChars);
    QFETCH(int, agents);
    const AgentInstructionsList list = AgentInstructionsList::fromJson(json::parse(json));
    QCOMPARE(list.maxChars, maxChars);
    QCOMPARE(list.agents.size(), agents);
    QVERIFY(list.global.isGlobal());
    QCOMPARE(list.global.displayName, QString("All agents"));
    QCOMPARE(list.global.description, QString("Applies to every agent you talk to, including the ones you create."));
    QVERIFY(list.global.condensed);
    QVERIFY(list.global.enabled);
  }

  // --- the client -------------------------------------------------------------------------

  void check_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty error text") << 500 << QByteArray(R"({"error":""})") << "deleteFact failed (HTTP 500)";
    QTest::newRow("not JSON") << 500 << QByteArray("<html>") << "deleteFact failed (HTTP 500)";
    QTest::newRow("message is not read") << 404 << QByteArray(R"({"message":"m","code":"C"})")
                                         << "deleteFact failed (HTTP 404)";
    QTest::newRow("error text, untrimmed") << 409 << QByteArray(R"({"error":" busy "})") << " busy ";
  }
  void check() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("DELETE", "/api/v1/chat/profile/facts/{id}", FakeResponse::text(status, body));
    try {
      await(PersonalizationApi::deleteFact("f1"));
      QFAIL("expected a failure");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), message);
      QCOMPARE(e.status(), status);
      QCOMPARE(e.body(), QString::fromUtf8(body));
      QVERIFY(!e.code());
    }
  }

  void pathsAreOneEncodedSegment_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::newRow("fact with slash and space") << "fact"
                                               << "a/b c" << QByteArray("/api/v1/chat/profile/facts/a%2Fb%20c");
    QTest::newRow("agent with slash") << "agent"
                                      << "team/reviewer"
                                      << QByteArray("/api/v1/chat/agent-instructions/team%2Freviewer");
    QTest::newRow("global entry") << "agent"
                                  << "__global__" << QByteArray("/api/v1/chat/global-instructions");
  }
  void pathsAreOneEncodedSegment() {
    QFETCH(QString, call);
    QFETCH(QString, id);
    QFETCH(QByteArray, rawPath);
    FakeBackend backend(QStringLiteral("token"));
    backend.setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json{{"agentName", "whatever"}}); });
    if (call == "fact")
      await(PersonalizationApi::deleteFact(id));
    else
      (void)await(PersonalizationApi::saveAgentInstructions(id, " text ", false));
    QCOMPARE(backend.requests().size(), 1);
    QCOMPARE(backend.requests().first().rawPath, rawPath);
    if (call == "agent")
      QCOMPARE(json::dump(backend.requests().first().json()),
               json::dump((Json{{"instructions", " text "}, {"enabled", false}})));
  }

  void consentBody_data() {
    QTest::addColumn<std::optional<bool>>("learning");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("with learning") << std::optional<bool>(true)
                                   << QByteArray(R"({"consent":true,"learningEnabled":true})");
    QTest::newRow("without") << std::optional<bool>() << QByteArray(R"({"consent":true})");
  }
  void consentBody() {
    QFETCH(std::optional<bool>, learning);
    QFETCH(QByteArray, body);
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("PUT", "/api/v1/chat/profile/consent", FakeResponse::json(200, Json{{"consentGiven", true}}));
    const UserProfile p = await(PersonalizationApi::setConsent(true, learning));
    QVERIFY(p.consentGiven);
    QCOMPARE(json::dump(backend.requests().first().json()), json::dump(json::parse(body)));
    QCOMPARE(backend.requests().first().header("Authorization"), QByteArray("Bearer token"));
  }

  // --- About you --------------------------------------------------------------------------

  void firstLoadFailsThenRetry() {
    ProfileService service;
    service.failGets = 1;
    _AboutYouSection section([](QWidget*) -> QCoro::Task<bool> { co_return false; });
    QTRY_COMPARE(section.errorText(), QString("profile store down"));
    QVERIFY(!section.retryButton()->isHidden());
    section.retryButton()->click();
    QVERIFY(section.isBusy());
    QVERIFY(section.retryButton()->isHidden());
    QTRY_VERIFY(section.profile().has_value());
    QCOMPARE(section.errorText(), QString());
    QCOMPARE(fieldTexts(section), QStringList({"Ada", "Engineer", "Compilers", "Short", ""}));
  }

  void consentButtons_data() {
    QTest::addColumn<bool>("learn");
    QTest::newRow("turn on and learn") << true;
    QTest::newRow("only what I enter") << false;
  }
  void consentButtons() {
    QFETCH(bool, learn);
    ProfileService service;
    service.profile = Json{{"consentGiven", false}};
    _AboutYouSection section;
    QTRY_VERIFY(section.profile().has_value());
    QVERIFY(section.consentLearnButton()->isVisibleTo(&section));
    (learn ? section.consentLearnButton() : section.consentOnlyButton())->click();
    QVERIFY(!section.consentLearnButton()->isEnabled());
    QTRY_VERIFY(section.profile()->consentGiven);
    QCOMPARE(json::dump(service.puts.last()), json::dump((Json{{"consent", true}, {"learningEnabled", learn}})));
    QVERIFY(!section.consentLearnButton()->isVisibleTo(&section));
    QVERIFY(section.saveButton()->isVisibleTo(&section));
  }

  void clickingIntoAFieldCountsAsAChange() {
    ProfileService service;
    _AboutYouSection section;
    QTRY_VERIFY(section.profile().has_value());
    QVERIFY(!section.saveButton()->isEnabled());
    QVERIFY(!section.showsUnsaved());
    auto* name = qobject_cast<QLineEdit*>(section.fields()[0]->editor());
    name->setCursorPosition(1);
    QVERIFY(section.isDirty());
    QVERIFY(section.showsUnsaved());
    QVERIFY(section.saveButton()->isEnabled());
  }

  void saveSendsTheTextsAsTyped() {
    ProfileService service;
    service.profile["summaryCondensed"] = false;
    _AboutYouSection section;
    QTRY_VERIFY(section.profile().has_value());
    QVERIFY(section.saveButton()->isEnabled());  // a failed condensing can be retried unchanged
    section.fields()[4]->setText("  likes long walks ");
    section.saveButton()->click();
    QCOMPARE(section.saveButton()->text(), QString("Saving && condensing\u2026"));
    QTRY_VERIFY(!section.isBusy());
    QCOMPARE(json::dump(service.puts.last()), json::dump((Json{{"preferredName", "Ada"},
                                                               {"occupation", "Engineer"},
                                                               {"interests", "Compilers"},
                                                               {"responseStyle", "Short"},
                                                               {"about", "  likes long walks "}})));
    QVERIFY(!section.isDirty());
  }

  // The mended loss: an answer to the learning switch or a forgotten fact used to put
  // the stored texts back into the fields over what the user was typing.
  void answersKeepUnsavedEdits_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("learning switch") << "learning";
    QTest::newRow("forget a fact") << "forget";
  }
  void answersKeepUnsavedEdits() {
    QFETCH(QString, action);
    ProfileService service;
    _AboutYouSection section;
    QTRY_VERIFY(section.profile().has_value());
    section.fields()[1]->setText("Compiler writer");
    QVERIFY(section.isDirty());
    service.profile["compiledSummary"] = "changed elsewhere";
    if (action == "learning") {
      section.learningSwitch()->click();
      QTRY_VERIFY(!section.isBusy() && !section.profile()->learningEnabled);
    } else {
      QCOMPARE(section.forgetButtons().size(), 2);
      section.forgetButtons().first()->click();
      QTRY_COMPARE(section.profile()->facts.size(), 1);
      QTRY_VERIFY(!section.isBusy());
    }
    QCOMPARE(section.fields()[1]->text(), QString("Compiler writer"));
    QVERIFY(section.isDirty());
    QVERIFY(section.saveButton()->isEnabled());
    QCOMPARE(section.profile()->compiledSummary, QString("changed elsewhere"));
  }

  void answersReplaceCleanFields() {
    ProfileService service;
    _AboutYouSection section;
    QTRY_VERIFY(section.profile().has_value());
    service.profile["occupation"] = "Changed elsewhere";
    section.learningSwitch()->click();
    QTRY_VERIFY(!section.isBusy() && !section.profile()->learningEnabled);
    QCOMPARE(section.fields()[1]->text(), QString("Changed elsewhere"));
    QVERIFY(!section.isDirty());
    QCOMPARE(json::dump(service.puts.last()), json::dump((Json{{"learningEnabled", false}})));
  }

  void turnOff_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
  }
  void turnOff() {
    QFETCH(bool, yes);
    ProfileService service;
    _AboutYouSection section([yes](QWidget*) -> QCoro::Task<bool> { co_return yes; });
    QTRY_VERIFY(section.profile().has_value());
    await(section._turnOff());
    if (!yes) {
      QVERIFY(service.puts.isEmpty());
      QVERIFY(section.profile()->consentGiven);
      return;
    }
    QTRY_VERIFY(!section.profile()->consentGiven);
    QCOMPARE(json::dump(service.puts.last()), json::dump((Json{{"consent", false}})));
    QVERIFY(section.consentLearnButton()->isVisibleTo(&section));
    QVERIFY(!section.saveButton()->isVisibleTo(&section));
  }

  void aboutYouRendersAndTakesTheKeyboard_data() { addLightAndDarkRows(); }
  void aboutYouRendersAndTakesTheKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ProfileService service;
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(820, 1100);
    auto* section = new _AboutYouSection({}, &window);
    section->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(section->profile().has_value() && !section->isBusy());
    const QString problems = screenProblems(section, {"Turn off & delete", "Let agents learn about me"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(&window, "settings-gallery", QStringLiteral("about-you-%1").arg(dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }

  // --- Agent instructions -----------------------------------------------------------------

  void instructionsDirty_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("savedEnabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("unchanged") << "Be brief" << true << "Be brief" << true << false;
    QTest::newRow("trailing blanks and new lines") << "Be brief" << true << "Be brief  \n\n" << true << false;
    QTest::newRow("leading blanks") << "Be brief" << true << "  Be brief" << true << false;
    QTest::newRow("text changed") << "Be brief" << true << "Be briefer" << true << true;
    QTest::newRow("switch alone") << "Be brief" << true << "Be brief" << false << true;
    QTest::newRow("emptied") << "Be brief" << true << "   " << true << true;
  }
  void instructionsDirty() {
    QFETCH(QString, saved);
    QFETCH(bool, savedEnabled);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, dirty);
    AgentInstructionEntry entry;
    entry.instructions = saved;
    entry.enabled = savedEnabled;
    QCOMPARE(settings_views::instructionsDirty(entry, text, enabled), dirty);
  }

  void cardsStartExpandedOrCollapsed() {
    _AgentInstructionCard global(AgentInstructionsList::fromJson(json::parse(R"({"global":{}})")).global, 4000);
    QVERIFY(global.isExpanded());
    _AgentInstructionCard empty(entryOf("a", ""), 4000);
    QVERIFY(!empty.isExpanded());
    QVERIFY(empty.chipText().isEmpty());
    _AgentInstructionCard written(entryOf("b", "Use Java 17", false), 4000);
    QVERIFY(written.isExpanded());
    QCOMPARE(written.chipText(), QString("Paused"));
    QVERIFY(!written.saveButton()->isEnabled());
    written.editor()->setPlainText("Use Java 17 \n");
    QVERIFY(!written.saveButton()->isEnabled());
  }

  void limitIsEnforced() {
    _AgentInstructionCard card(entryOf("a", "x"), 5);
    card.editor()->setPlainText("abcdefgh");
    QCOMPARE(card.editor()->toPlainText(), QString("abcde"));
  }

  // Flipping the switch alone saves the unchanged text with the new flag; the chip
  // follows only once the service confirmed.
  void switchAloneSaves_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("status");
    QTest::newRow("with text") << "Be brief"
                               << "Saved \u2014 applies from your next message";
    QTest::newRow("empty text") << ""
                                << "Cleared";
  }
  void switchAloneSaves() {
    QFETCH(QString, stored);
    QFETCH(QString, status);
    FakeBackend backend(QStringLiteral("token"));
    QList<Json> bodies;
    backend.route("PUT", "/api/v1/chat/agent-instructions/{name}", [&bodies](const FakeRequest& r) {
      bodies.append(r.json());
      return FakeResponse::json(200, Json{{"agentName", "chat-agent"},
                                          {"instructions", r.json()["instructions"]},
                                          {"enabled", r.json()["enabled"]}});
    });
    _AgentInstructionCard card(entryOf("chat-agent", stored.toUtf8().constData()), 4000);
    card.setExpanded(true);
    const QString chipBefore = card.chipText();
    card.enabledSwitch()->click();
    QVERIFY(card.isDirty());
    QCOMPARE(card.chipText(), chipBefore);  // not yet saved
    card.saveButton()->click();
    QCOMPARE(card.status(), QString());  // no "Condensing…" for an unchanged text
    QTRY_VERIFY(!card.isSaving());
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(json::dump(bodies.first()), json::dump((Json{{"instructions", json::toStd(stored)}, {"enabled", false}})));
    QCOMPARE(card.status(), status);
    QCOMPARE(card.chipText(), stored.isEmpty() ? QString() : QString("Paused"));
    QVERIFY(!card.isDirty());
  }

  void clearWaitsForTheService() {
    FakeBackend backend(QStringLiteral("token"));
    std::shared_ptr<DeferredReply> pending;
    backend.route("PUT", "/api/v1/chat/agent-instructions/{name}", [&pending](const FakeRequest&) {
      return FakeResponse::deferred([&pending](std::shared_ptr<DeferredReply> reply) { pending = reply; });
    });
    _AgentInstructionCard card(entryOf("a", "Keep it short"), 4000);
    QVERIFY(!card.clearButton()->isHidden());
    card.clearButton()->click();
    QTRY_VERIFY(pending);
    QCOMPARE(card.editor()->toPlainText(), QString("Keep it short"));
    QVERIFY(!card.clearButton()->isEnabled());
    QVERIFY(!card.saveButton()->isEnabled());
    pending->send(FakeResponse::json(200, Json{{"agentName", "a"}, {"instructions", ""}, {"enabled", true}}));
    QTRY_VERIFY(!card.isSaving());
    QCOMPARE(card.editor()->toPlainText(), QString());
    QVERIFY(card.clearButton()->isHidden());
    QCOMPARE(card.chipText(), QString());
    QCOMPARE(card.status(), QString("Cleared"));
  }

  void failedSaveKeepsEverything() {
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("PUT", "/api/v1/chat/agent-instructions/{name}",
                   FakeResponse::json(503, Json{{"error", "condenser offline"}}));
    _AgentInstructionCard card(entryOf("a", "Old"), 4000);
    card.editor()->setPlainText("New text");
    card.saveButton()->click();
    QCOMPARE(card.status(), QString("Condensing\u2026"));
    QTRY_VERIFY(!card.isSaving());
    QCOMPARE(card.status(), QString("condenser offline"));
    QCOMPARE(card.saved().instructions, QString("Old"));
    QCOMPARE(card.editor()->toPlainText(), QString("New text"));
    QVERIFY(card.saveButton()->isEnabled());
    card.editor()->insertPlainText("!");
    QCOMPARE(card.status(), QString());  // typing clears the old line
  }

  void globalCardSavesToTheGlobalPath() {
    FakeBackend backend(QStringLiteral("token"));
    backend.setFallback([](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"agentName", "chat-agent"}, {"instructions", "Hi"}});
    });
    _AgentInstructionCard card(AgentInstructionsList::fromJson(json::parse("{}")).global, 4000);
    card.editor()->setPlainText("Hi");
    await(card._save());
    await(card._save(QStringLiteral("Hi again")));
    QCOMPARE(backend.requests().size(), 2);
    for (const FakeRequest& r : backend.requests()) QCOMPARE(r.path, QString("/api/v1/chat/global-instructions"));
  }

  void sectionLoadsAndFails() {
    FakeBackend backend(QStringLiteral("token"));
    int calls = 0;
    backend.route("GET", "/api/v1/chat/agent-instructions", [&calls](const FakeRequest&) {
      if (++calls == 1) return FakeResponse::json(500, Json{{"error", "nope"}});
      return FakeResponse::json(200,
                                Json{{"global", Json{{"instructions", "Be brief"}, {"compiledInstructions", "Brief."}}},
                                     {"agents", Json::array({Json{{"agentName", "chat-agent"}, {"displayName", "Chat"}},
                                                             Json{{"agentName", "planner"},
                                                                  {"displayName", "Planner"},
                                                                  {"instructions", "Small steps"},
                                                                  {"enabled", false}}})},
                                     {"maxChars", 1200}});
    });
    _AgentInstructionsSection section;
    QTRY_COMPARE(section.errorText(), QString("nope"));
    QVERIFY(section.cards().isEmpty());
    section.retryButton()->click();
    QTRY_COMPARE(section.cards().size(), 3);
    QCOMPARE(section.maxChars(), 1200);
    QVERIFY(section.cards()[0]->saved().isGlobal());
    QVERIFY(!section.cards()[1]->isExpanded());
    QCOMPARE(section.cards()[2]->chipText(), QString("Paused"));
  }

  void instructionsRenderAndTakeTheKeyboard_data() { addLightAndDarkRows(); }
  void instructionsRenderAndTakeTheKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    FakeBackend backend(QStringLiteral("token"));
    backend.canned(
        "GET", "/api/v1/chat/agent-instructions",
        FakeResponse::json(200, Json{{"global", Json{{"instructions", "Reply in British English."},
                                                     {"compiledInstructions", "British English."}}},
                                     {"agents", Json::array({Json{{"agentName", "chat-agent"},
                                                                  {"displayName", "Chat"},
                                                                  {"description", "The everyday assistant."}},
                                                             Json{{"agentName", "planner"},
                                                                  {"displayName", "Project planner"},
                                                                  {"description", "Turns a goal into a plan."},
                                                                  {"instructions", "Small milestones."},
                                                                  {"compiledInstructions", "Small milestones."},
                                                                  {"enabled", false}}})}}));
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(820, 1000);
    auto* section = new _AgentInstructionsSection(&window);
    section->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(section->cards().size(), 3);
    // Offscreen, the window is no longer the active one once the cards are built.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString problems = screenProblems(section, {});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(
        saveRender(&window, "settings-gallery", QStringLiteral("agent-instructions-%1").arg(dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(PersonalizationTest)
#include "test_personalization.moc"
