// The provider gate: the prompt when the user has no LLM profile (also when the service
// fails or cannot be reached, through the real profile fetch against a fake backend),
// once per process, and the settings page it opens at the providers section.
#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_llm_profiles.h"
#include "config/env.h"
#include "dialog_driver.h"
#include "fake_http_server.h"
#include "onboarding/llm_provider_gate.h"
#include "parent_moves.h"
#include "refused_port.h"
#include "settings/ui/llm_settings_page.h"
#include "settings/ui/settings_page.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// A profile fetch answering `profiles`, counting its calls.
struct ScriptedProfiles {
  QList<Json> profiles;
  bool fail = false;
  int calls = 0;
  std::function<QCoro::Task<QList<Json>>()> fetch() {
    return [this]() -> QCoro::Task<QList<Json>> {
      ++calls;
      if (fail) throw std::runtime_error("no answer");
      co_return profiles;
    };
  }
};

std::unique_ptr<LlmProviderGate> shownGate(LlmProviderGateOptions options) {
  auto gate = std::make_unique<LlmProviderGate>(new QLabel("home"), std::move(options));
  gate->resize(800, 600);
  gate->show();
  return gate;
}

QWidget* current(LlmProviderGate& gate) { return static_cast<QStackedLayout*>(gate.layout())->currentWidget(); }

}  // namespace

class LlmProviderGateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }
  void init() { LlmProviderGate::resetForTesting(); }
  void cleanup() { closeOpenDialogs(); }

  void noProfilesPromptsOncePerProcess() {
    ScriptedProfiles profiles;
    {
      auto gate = shownGate({.fetchProfiles = profiles.fetch()});
      ChoiceDialog* prompt = waitForChoice("Choose your AI provider");
      QVERIFY(prompt);
      QSignalSpy ended(gate.get(), &LlmProviderGate::profileCheckEnded);
      QVERIFY(press(prompt, "Later"));
      QVERIFY(ended.wait(5000));
      QCOMPARE(current(*gate), gate->child());
    }
    // A new gate (signed out and in again) neither fetches nor asks.
    auto again = shownGate({.fetchProfiles = profiles.fetch()});
    QSignalSpy ended(again.get(), &LlmProviderGate::profileCheckEnded);
    QVERIFY(!ended.wait(200));
    QCOMPARE(profiles.calls, 1);
    QCOMPARE(openChoiceTitles(), QStringList());
  }

  // Built by the gate, the child has the gate as its parent from the start and never moves.
  void aBuiltChildIsBuiltInsideTheGate() {
    ScriptedProfiles profiles;
    profiles.profiles = {Json{{"provider", "openai"}, {"displayName", "OpenAI"}}};
    QWidget window;
    ParentMoves moves;
    auto* gate = new LlmProviderGate([&](QWidget* parent) { return moves.watchedChild(parent); },
                                     {.fetchProfiles = profiles.fetch()}, &window);
    QSignalSpy ended(gate, &LlmProviderGate::profileCheckEnded);
    window.resize(800, 600);
    window.show();
    QVERIFY(ended.wait(5000));
    QCOMPARE(moves.builtUnder, gate);
    QCOMPARE(current(*gate), gate->child());
    QVERIFY(gate->child()->isVisible());
    QCOMPARE(moves.count, 0);
  }

  void profilesPresentMeansNoPrompt() {
    ScriptedProfiles profiles;
    profiles.profiles = {Json{{"provider", "openai"}, {"displayName", "OpenAI"}}};
    auto gate = shownGate({.fetchProfiles = profiles.fetch()});
    QSignalSpy ended(gate.get(), &LlmProviderGate::profileCheckEnded);
    QVERIFY(ended.wait(5000));
    QCOMPARE(openChoiceTitles(), QStringList());
  }

  void failedFetchIsIgnored() {
    ScriptedProfiles profiles;
    profiles.fail = true;
    auto gate = shownGate({.fetchProfiles = profiles.fetch()});
    QSignalSpy ended(gate.get(), &LlmProviderGate::profileCheckEnded);
    QVERIFY(ended.wait(5000));
    QCOMPARE(profiles.calls, 1);
    QCOMPARE(openChoiceTitles(), QStringList());
  }

  void serviceTroubleStillPrompts_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("service error") << 500;
    QTest::newRow("unreachable") << 0;
  }
  void serviceTroubleStillPrompts() {
    QFETCH(int, status);
    ViRoZedi::resetForTesting();
    ViRoZedi::setToken(QStringLiteral("tok-gate"));
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.canned("GET", "/api/v1/llm-profiles", FakeResponse::json(500, Json{{"message", "down"}}));
    QString base = server.baseUrl();
    const RefusedPort nothingListens;
    if (status == 0) base = QStringLiteral("http://127.0.0.1:%1").arg(nothingListens.port());
    Env::overrideForTesting("baseUrl", base);
    auto gate = shownGate({});
    ChoiceDialog* prompt = waitForChoice("Choose your AI provider", 15000);
    Env::overrideForTesting("baseUrl", {});
    ViRoZedi::resetForTesting();
    QVERIFY(prompt);
    QCOMPARE(server.requestsTo("/api/v1/llm-profiles").size(), status == 0 ? 0 : 1);
  }

  void addAProviderOpensTheProvidersSection() {
    ScriptedProfiles profiles;
    auto gate = shownGate({.fetchProfiles = profiles.fetch()});
    QSignalSpy ended(gate.get(), &LlmProviderGate::profileCheckEnded);
    QVERIFY(press(waitForChoice("Choose your AI provider"), "Add a provider"));
    QVERIFY(QTest::qWaitFor([&] { return qobject_cast<SettingsPage*>(current(*gate)) != nullptr; }, 5000));
    auto* page = qobject_cast<SettingsPage*>(current(*gate));
    QCOMPARE(page->section(), QString("providers"));
    QVERIFY(labelTexts(page).contains("Settings"));
    // The providers section itself, with its own title.
    QVERIFY(qobject_cast<LlmSettingsPage*>(page->content()));
    QVERIFY(labelTexts(page).contains("LLM Providers"));
    QVERIFY(!ended.wait(100));  // the gate waits until the page is closed

    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QCoreApplication::processEvents();
      QVERIFY(gate->grab().save(screenshotDir() + "/settings_page-" + (dark ? "dark" : "light") + ".png"));
    }

    page->findChild<QToolButton*>("SettingsBack")->click();
    QVERIFY(ended.wait(5000));
    QCOMPARE(current(*gate), gate->child());
    QVERIFY(gate->findChildren<SettingsPage*>().isEmpty() ||
            QTest::qWaitFor([&] { return gate->findChildren<SettingsPage*>().isEmpty(); }));
    QCOMPARE(profiles.calls, 1);  // not fetched again
  }

  void customOpenerGetsTheSection() {
    ScriptedProfiles profiles;
    QStringList opened;
    auto gate = shownGate(
        {.fetchProfiles = profiles.fetch(), .openSettings = [&opened](QWidget*, QString section) -> QCoro::Task<void> {
           opened.append(section);
           co_return;
         }});
    QSignalSpy ended(gate.get(), &LlmProviderGate::profileCheckEnded);
    QVERIFY(press(waitForChoice("Choose your AI provider"), "Add a provider"));
    QVERIFY(ended.wait(5000));
    QCOMPARE(opened, QStringList{"providers"});
  }

  void settingsPageBackCallback() {
    int backs = 0;
    SettingsPage page({.onBack = [&backs] { ++backs; }, .initialSection = "appearance"});
    QSignalSpy closed(&page, &SettingsPage::closed);
    page.goBack();
    QCOMPARE(backs, 1);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(SettingsPage::sectionTitle("providers"), QString("LLM providers"));
    QCOMPARE(SettingsPage::sectionTitle("appearance"), QString("appearance"));
  }
};

HV_TEST_MAIN(LlmProviderGateTest)
#include "test_llm_provider_gate.moc"
