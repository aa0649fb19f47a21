// The LLM provider profiles: loading them with the local mirror, activating one, the keys
// profiles are saved under, saving from the form, the provider test and model fetch, the
// plain-HTTP confirmation and warning, and the page's panes.
#include "async_test.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "settings/llm_prefs_notifiers.h"
#include "settings/llm_profile_actions.h"
#include "settings/ui/llm_config_sheet.h"
#include "settings/ui/llm_settings_page.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::settings_views;
using namespace hv::test;

namespace {

// A service of profiles in memory, with every call able to fail.
struct FakeProfilesService {
  std::optional<QList<Json>> listed = QList<Json>{};
  bool acceptSave = true;
  QList<ViRoZedi::LlmProfileUpdate> saved;
  QList<QPair<QString, QString>> selections;
  QStringList deleted;
  Json probeAnswer = Json::object();
  QString probeFailure;
  QList<Json> probes;

  LlmProfilesDeps deps(PreferencesStore* prefs, SecureStore* secure) {
    LlmProfilesDeps d;
    d.preferences = prefs;
    d.secure = secure;
    d.fetchProfiles = [this]() -> QCoro::Task<std::optional<QList<Json>>> { co_return listed; };
    d.saveSelection = [this](QString p, QString m) -> QCoro::Task<bool> {
      selections.append({p, m});
      co_return true;
    };
    d.deleteProfile = [this](QString p) -> QCoro::Task<bool> {
      deleted.append(p);
      co_return true;
    };
    d.saveProfile = [this](ViRoZedi::LlmProfileUpdate u) -> QCoro::Task<bool> {
      saved.append(u);
      co_return acceptSave;
    };
    d.probe = [this](Json body) -> QCoro::Task<Json> {
      probes.append(body);
      if (!probeFailure.isEmpty()) throw std::runtime_error(probeFailure.toStdString());
      co_return probeAnswer;
    };
    return d;
  }
};

Json listedProfile(const QString& key, const QStringList& models, const QString& masked = {}) {
  Json p = {{"provider", key.toStdString()},
            {"displayName", (key + " AI").toStdString()},
            {"inferenceUrl", ("https://" + key + ".example/v1").toStdString()},
            {"modelsList", Json::array()}};
  for (const QString& m : models) p["modelsList"].push_back(m.toStdString());
  if (!masked.isEmpty()) p["maskedApiKey"] = masked.toStdString();
  return p;
}

LlmProfileEntry entryOf(const QString& key, const QStringList& models, const QString& masked = {}) {
  return LlmProfileEntry::fromJson(listedProfile(key, models, masked));
}

QStringList keysOf(const PreferencesStore& prefs, const QStringList& keys) {
  QStringList present;
  for (const QString& k : keys)
    if (prefs.contains(k)) present << k;
  return present;
}

const QStringList kMirrorPrefs{"profiles_cache", "models_list", "selected_model", "selected_provider"};

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class LlmSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }
  void cleanup() { closeOpenDialogs(); }

  // --- _load ----------------------------------------------------------------------------

  void loadMatrix_data() {
    QTest::addColumn<QString>("service");    // "none" (no answer), "empty", "two", "malformed"
    QTest::addColumn<bool>("localProfile");  // the secure store names ollama and a URL
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("prefsLeft");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("answered empty, nothing local: the mirror is cleared")
        << "empty" << false << QStringList{} << QStringList{} << true;
    QTest::newRow("answered empty, a local profile: it shows and is cached")
        << "empty" << true << QStringList{"ollama"} << kMirrorPrefs << true;
    QTest::newRow("answered list: cached, selection kept")
        << "two" << false << QStringList{"openai AI", "groq AI"} << kMirrorPrefs << true;
    QTest::newRow("no answer: the mirror stays") << "none" << false << QStringList{} << kMirrorPrefs << false;
    QTest::newRow("no answer, a local profile: it shows, the mirror stays")
        << "none" << true << QStringList{"ollama"} << kMirrorPrefs << false;
    QTest::newRow("unreadable list: the mirror stays")
        << "malformed" << false << QStringList{} << kMirrorPrefs << false;
  }
  void loadMatrix() {
    QFETCH(QString, service);
    QFETCH(bool, localProfile);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, prefsLeft);
    QFETCH(bool, refreshed);
    MemoryPreferences prefs;
    const QString oldCache = R"([{"provider":"openai","displayName":"openai AI","modelsList":["gpt-4o"]}])";
    prefs.setString("profiles_cache", oldCache);
    prefs.setString("models_list", R"(["gpt-4o"])");
    prefs.setString("selected_model", "gpt-4o");
    prefs.setString("selected_provider", "openai");
    MemorySecureStore secure;
    if (localProfile) {
      secure.values["llm_provider"] = "ollama";
      secure.values["llm_inference_url"] = "http://127.0.0.1:11434/v1";
    }
    FakeProfilesService fake;
    if (service == "none") fake.listed = std::nullopt;
    if (service == "two") fake.listed = QList<Json>{listedProfile("openai", {"gpt-4o"}), listedProfile("groq", {})};
    if (service == "malformed") fake.listed = QList<Json>{Json{{"provider", 7}}};
    const int bumps = llmPrefsChangedNotifier().value();

    const LlmProfilesLoad load = await(loadLlmProfiles(fake.deps(&prefs, &secure)));

    QStringList names;
    for (const LlmProfileEntry& p : load.profiles) names << p.displayName;
    QCOMPARE(names, cards);
    QCOMPARE(keysOf(prefs, kMirrorPrefs), prefsLeft);
    QCOMPARE(load.refreshed, refreshed);
    QCOMPARE(llmPrefsChangedNotifier().value(), bumps + 1);
    if (!refreshed) QCOMPARE(prefs.getString("profiles_cache"), std::optional<QString>(oldCache));
    if (localProfile && refreshed) {
      QCOMPARE(prefs.getString("profiles_cache").value(),
               QString(R"([{"provider":"ollama","displayName":"ollama","modelsList":[]}])"));
      QVERIFY(!load.profiles.first().maskedApiKey);
    }
  }

  void withoutSelectionTheFirstProfileIsInUse() {
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    fake.listed = QList<Json>{listedProfile("openai", {"gpt-4o"}), listedProfile("groq", {"a", "b", "c", "d", "e"})};
    LlmSettingsPage page({.deps = fake.deps(&prefs, &secure)});
    QTRY_VERIFY(!page.loading());
    const QList<_ProfileCard*> cards = page.cards();
    QCOMPARE(cards.size(), 2);
    QVERIFY(cards[0]->active());
    QVERIFY(!cards[1]->active());
    QVERIFY(!cards[0]->useButton());
    QVERIFY(cards[1]->useButton());
    QCOMPARE(cards[0]->tags(), (QStringList{"1 model", "No key"}));
    QCOMPARE(cards[1]->tags(), (QStringList{"5 models", "No key"}));
    QCOMPARE(page.subtitle(), QString("2 configured — tap one to make it active."));
    QCOMPARE(page.notice(), QString());
  }

  void anEmptyAccountShowsTheEmptyStateAndAnUnreachableServiceSaysSo() {
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    LlmSettingsPage page({.deps = fake.deps(&prefs, &secure)});
    QTRY_VERIFY(!page.loading());
    QVERIFY(page.emptyState());
    QCOMPARE(page.subtitle(), QString("Add the provider whose key you want this app to use."));
    QCOMPARE(page.notice(), QString());

    fake.listed = std::nullopt;
    page._load();
    QTRY_VERIFY(!page.loading());
    QVERIFY(page.notice().startsWith("The list could not be refreshed"));
  }

  // The mended loss: a service that cannot be reached used to count as one without
  // profiles, and the load removed the selection the composer sends with.
  void anUnreachableServiceKeepsTheSelection() {
    FakeBackend backend(QStringLiteral("token"));
    QVERIFY(backend.isListening());
    backend.route("GET", "/api/v1/llm-profiles", [](const FakeRequest&) {
      return FakeResponse::json(503, Json{{"error", "down"}});
    });
    MemoryPreferences prefs;
    prefs.setString("selected_provider", "openai");
    prefs.setString("selected_model", "gpt-4o");
    MemorySecureStore secure;
    const LlmProfilesLoad load = await(loadLlmProfiles(LlmProfilesDeps::withDefaults({&prefs, &secure})));
    QVERIFY(!load.refreshed);
    QCOMPARE(prefs.getString("selected_model"), std::optional<QString>("gpt-4o"));
    QCOMPARE(prefs.getString("selected_provider"), std::optional<QString>("openai"));
  }

  // --- _activate ------------------------------------------------------------------------

  void activate_data() {
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("storedProvider");
    QTest::addColumn<std::optional<QString>>("model");
    QTest::addColumn<bool>("keyKept");
    QTest::newRow("remembered model still listed") << QStringList{"a", "b"} << "b"
                                                   << "p" << std::optional<QString>("b") << true;
    QTest::newRow("remembered model gone: the first") << QStringList{"a", "b"} << "gone"
                                                      << "p" << std::optional<QString>("a") << true;
    QTest::newRow("empty list: no model") << QStringList{} << ""
                                          << "p" << std::optional<QString>() << true;
    QTest::newRow("another provider: its key goes") << QStringList{"a"} << ""
                                                    << "other" << std::optional<QString>("a") << false;
  }
  void activate() {
    QFETCH(QStringList, models);
    QFETCH(QString, remembered);
    QFETCH(QString, storedProvider);
    QFETCH(std::optional<QString>, model);
    QFETCH(bool, keyKept);
    MemoryPreferences prefs;
    prefs.setString("selected_model", "old");
    prefs.setString("models_list", R"(["old"])");
    rememberModelForProvider(prefs, "p", remembered);
    MemorySecureStore secure;
    secure.values["llm_provider"] = storedProvider;
    secure.values["llm_api_key"] = "sk-kept";
    secure.values["llm_model_name"] = "old";
    FakeProfilesService fake;
    llmGlobalModelNotifier().set(QStringLiteral("before"));

    const std::optional<QString> chosen = await(activateLlmProfile(fake.deps(&prefs, &secure), entryOf("p", models)));

    QCOMPARE(chosen, model);
    QCOMPARE(prefs.getString("selected_provider"), std::optional<QString>("p"));
    QCOMPARE(prefs.getString("selected_model"), model);
    QCOMPARE(llmGlobalModelNotifier().value(), model);
    QCOMPARE(secure.values.value("llm_provider"), QString("p"));
    QCOMPARE(secure.values.value("llm_inference_url"), QString("https://p.example/v1"));
    QCOMPARE(secure.values.contains("llm_api_key"), keyKept);
    QCOMPARE(secure.values.contains("llm_model_name"), model.has_value());
    if (model) {
      QCOMPARE(secure.values.value("llm_model_name"), *model);
      QCOMPARE(readModelByProvider(prefs).value("p"), *model);
      QCOMPARE(fake.selections, (QList<QPair<QString, QString>>{{"p", *model}}));
      QCOMPARE(prefs.getString("models_list").value(), "[\"" + models.join("\",\"") + "\"]");
    } else {
      QVERIFY(!prefs.contains("models_list"));
      QVERIFY(fake.selections.isEmpty());
    }
  }

  // --- _profileKey ----------------------------------------------------------------------

  void profileKey_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("key");
    QTest::newRow("custom, first") << "custom"
                                   << ""
                                   << "Home LiteLLM" << QStringList{} << "custom-home-litellm";
    QTest::newRow("custom, taken twice") << "custom"
                                         << ""
                                         << "Home LiteLLM"
                                         << QStringList{"custom-home-litellm", "custom-home-litellm-2"}
                                         << "custom-home-litellm-3";
    QTest::newRow("custom, punctuation only") << "custom"
                                              << ""
                                              << "!!! ---" << QStringList{} << "custom";
    QTest::newRow("custom, punctuation only, taken") << "custom"
                                                     << ""
                                                     << "?" << QStringList{"custom"} << "custom-2";
    QTest::newRow("editing keeps the key") << "custom"
                                           << "custom-old"
                                           << "New name" << QStringList{"custom-old"} << "custom-old";
    QTest::newRow("catalogue entry replaces its profile") << "openai"
                                                          << ""
                                                          << "OpenAI" << QStringList{"openai"} << "openai";
  }
  void profileKey() {
    QFETCH(QString, entry);
    QFETCH(QString, edited);
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QString, key);
    QCOMPARE(_profileKey({.entryId = entry,
                          .editedKey = edited.isEmpty() ? std::nullopt : std::optional<QString>(edited),
                          .displayName = name,
                          .existingKeys = QSet<QString>(existing.begin(), existing.end())}),
             key);
  }

  // --- saving ---------------------------------------------------------------------------

  void saveStorage_data() {
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<std::optional<QString>>("modelsList");
    QTest::addColumn<bool>("keyLeft");
    QTest::newRow("chosen model first") << QStringList{"a", "b", "c"} << "b"
                                        << "sk-new" << std::optional<QString>(R"(["b","a","c"])") << true;
    QTest::newRow("no model at all") << QStringList{} << ""
                                     << "sk-new" << std::optional<QString>() << true;
    QTest::newRow("blank key for a new provider drops the old key")
        << QStringList{"a"} << "a"
        << "" << std::optional<QString>(R"(["a"])") << false;
  }
  void saveStorage() {
    QFETCH(QStringList, models);
    QFETCH(QString, model);
    QFETCH(QString, apiKey);
    QFETCH(std::optional<QString>, modelsList);
    QFETCH(bool, keyLeft);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    secure.values["llm_provider"] = "other";
    secure.values["llm_api_key"] = "sk-other";
    FakeProfilesService fake;
    await(saveLlmProfileAndActivate(fake.deps(&prefs, &secure), {.key = "p",
                                                                 .displayName = "P",
                                                                 .inferenceUrl = "https://p/v1",
                                                                 .apiKey = apiKey,
                                                                 .models = models,
                                                                 .model = model}));
    QCOMPARE(fake.saved.size(), 1);
    QCOMPARE(fake.saved[0].selectedModel, model);
    QCOMPARE(prefs.getString("models_list"), modelsList);
    QCOMPARE(prefs.getString("selected_model"), model.isEmpty() ? std::nullopt : std::optional<QString>(model));
    QCOMPARE(prefs.getString("selected_provider"), std::optional<QString>("p"));
    QCOMPARE(secure.values.contains("llm_model_name"), !model.isEmpty());
    QCOMPARE(secure.values.value("llm_provider"), QString("p"));
    QCOMPARE(secure.values.contains("llm_api_key"), keyLeft);
    if (keyLeft) QCOMPARE(secure.values.value("llm_api_key"), apiKey);
  }

  // The mended false success: a save the service refused used to write the profile here
  // and return to the list as if saved.
  void aRefusedSaveShowsInTheFormAndWritesNothing() {
    FakeBackend backend(QStringLiteral("token"));
    QVERIFY(backend.isListening());
    backend.route("PUT", "/api/v1/llm-profiles/{provider}", [](const FakeRequest&) {
      return FakeResponse::json(500, Json{{"error", "storage down"}});
    });
    MemoryPreferences prefs;
    MemorySecureStore secure;
    int done = 0;
    _ConfigSheet sheet({.entry = _defFor("groq"), .profile = std::nullopt, .existingKeys = {}},
                       LlmProfilesDeps{&prefs, &secure}, [&done] { ++done; });
    sheet.keyField()->setText("gsk-123");
    sheet.saveButton()->click();
    QTRY_VERIFY(!sheet.saveError().isEmpty());
    QTRY_VERIFY(sheet.saveButton()->isEnabled());
    QCOMPARE(done, 0);
    QVERIFY(prefs.all().isEmpty());
    QVERIFY(secure.values.isEmpty());
    QCOMPARE(backend.requestsTo("/api/v1/llm-profiles/groq").size(), 1);
  }

  // The mended wrong result: editing began with the first model of the list, so a URL
  // change saved the profile with another model than the one in use.
  void editingStartsFromTheModelInUse() {
    MemoryPreferences prefs;
    prefs.setString("selected_provider", "openai");
    prefs.setString("selected_model", "o3-mini");
    MemorySecureStore secure;
    FakeProfilesService fake;
    _ConfigSheet sheet({.entry = _defFor("openai"),
                        .profile = entryOf("openai", {"gpt-4o", "o3-mini"}, "****abcd"),
                        .existingKeys = {"openai"}},
                       fake.deps(&prefs, &secure), [] {});
    QCOMPARE(sheet.selectedModel(), std::optional<QString>("o3-mini"));
    sheet.urlField()->setText("https://proxy.example/v1");
    sheet.saveButton()->click();
    QTRY_COMPARE(fake.saved.size(), 1);
    QCOMPARE(fake.saved[0].selectedModel, QString("o3-mini"));
    QCOMPARE(fake.saved[0].provider, QString("openai"));
    QCOMPARE(fake.saved[0].apiKey, QString());
  }

  void saveNeedsAUrlExceptForOllama_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("error");
    QTest::newRow("custom") << "custom"
                            << "Inference URL is required";
    QTest::newRow("ollama") << "ollama"
                            << "";
  }
  void saveNeedsAUrlExceptForOllama() {
    QFETCH(QString, entry);
    QFETCH(QString, error);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    _ConfigSheet sheet({.entry = _defFor(entry)}, fake.deps(&prefs, &secure), [] {});
    sheet.urlField()->clear();
    sheet.saveButton()->click();
    QTRY_COMPARE(fake.saved.size(), error.isEmpty() ? 1 : 0);
    QCOMPARE(sheet.saveError(), error);
  }

  // --- plain HTTP -----------------------------------------------------------------------

  void plainHttpConfirmation_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("typedKey");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<bool>("asked");
    QTest::newRow("public http, typed key") << "http://203.0.113.7/v1"
                                            << "sk-1"
                                            << "" << true;
    QTest::newRow("public http, no key") << "http://203.0.113.7/v1"
                                         << ""
                                         << "" << false;
    QTest::newRow("public http, stored key kept") << "http://203.0.113.7/v1"
                                                  << ""
                                                  << "****abcd" << true;
    QTest::newRow("private http, typed key") << "http://192.168.1.20/v1"
                                             << "sk-1"
                                             << "" << false;
    QTest::newRow("https, typed key") << "https://203.0.113.7/v1"
                                      << "sk-1"
                                      << "" << false;
  }
  void plainHttpConfirmation() {
    QFETCH(QString, url);
    QFETCH(QString, typedKey);
    QFETCH(QString, storedKey);
    QFETCH(bool, asked);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    std::optional<LlmProfileEntry> edited;
    if (!storedKey.isEmpty()) edited = entryOf("custom-box", {"m"}, storedKey);
    QWidget window;
    auto* sheet = new _ConfigSheet(
        {.entry = _defFor("custom"), .profile = edited}, fake.deps(&prefs, &secure), [] {}, &window);
    window.show();
    sheet->urlField()->setText(url);
    sheet->keyField()->setText(typedKey);
    sheet->saveButton()->click();
    if (!asked) {
      QTRY_COMPARE(fake.saved.size(), 1);
      QVERIFY(openChoiceTitles().isEmpty());
      return;
    }
    // "Go back" leaves the form as it was and saves nothing; "Save anyway" saves.
    ChoiceDialog* dialog = waitForChoice("Send your API key unencrypted?");
    QVERIFY(dialog);
    QVERIFY(press(dialog, "Go back"));
    QTRY_VERIFY(openChoiceTitles().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(fake.saved.isEmpty());
    QCOMPARE(sheet->urlField()->text(), url);
    QVERIFY(sheet->saveButton()->isEnabled());
    sheet->saveButton()->click();
    dialog = waitForChoice("Send your API key unencrypted?");
    QVERIFY(dialog);
    QVERIFY(press(dialog, "Save anyway"));
    QTRY_COMPARE(fake.saved.size(), 1);
  }

  void theWarningFollowsTheTypedUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("startsWith");
    QTest::addColumn<bool>("shown");
    QTest::newRow("public http") << "http://203.0.113.7/v1"
                                 << "This address is not encrypted (http://). Your API key" << true;
    QTest::newRow("private http") << "http://box.lan:8000/v1"
                                  << "This address is not encrypted (http://). Traffic stays" << true;
    QTest::newRow("loopback") << "http://localhost:11434/v1"
                              << "" << false;
    QTest::newRow("https") << "https://203.0.113.7/v1"
                           << "" << false;
  }
  void theWarningFollowsTheTypedUrl() {
    QFETCH(QString, url);
    QFETCH(QString, startsWith);
    QFETCH(bool, shown);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    _ConfigSheet sheet({.entry = _defFor("custom")}, fake.deps(&prefs, &secure), [] {});
    QVERIFY(!sheet.warning()->isVisibleTo(&sheet));
    sheet.urlField()->setText(url);
    QCOMPARE(sheet.warning()->isVisibleTo(&sheet), shown);
    if (shown)
      QVERIFY(sheet.warning()->text().startsWith(startsWith));
    else
      QVERIFY(sheet.warning()->text().isEmpty());
    sheet.urlField()->setText(QString(url).replace("http://", "https://"));
    QVERIFY(!sheet.warning()->isVisibleTo(&sheet));
  }

  // --- test and fetch -------------------------------------------------------------------

  void testResult_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("result");
    QTest::newRow("success without message") << R"({"success":true})"
                                             << ""
                                             << "✓ Connected";
    QTest::newRow("success as text") << R"({"success":"true"})"
                                     << ""
                                     << "✗ Failed";
    QTest::newRow("message") << R"({"success":false,"message":"401 from provider"})"
                             << ""
                             << "✗ 401 from provider";
    QTest::newRow("transport failure") << "{}"
                                       << "Sign in first"
                                       << "✗ Sign in first";
  }
  void testResult() {
    QFETCH(QString, answer);
    QFETCH(QString, failure);
    QFETCH(QString, result);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    fake.probeAnswer = json::parse(answer.toUtf8());
    fake.probeFailure = failure;
    _ConfigSheet sheet({.entry = _defFor("groq")}, fake.deps(&prefs, &secure), [] {});
    sheet.testButton()->click();
    QTRY_COMPARE(sheet.testResult(), result);
    QVERIFY(sheet.testButton()->isEnabled());
    QCOMPARE(fake.probes.size(), 1);
    QCOMPARE(fake.probes[0].value("modelName", ""), std::string("llama-3.3-70b-versatile"));
    QVERIFY(!fake.probes[0].contains("provider"));  // adding: no stored profile to use
  }

  void fetchModels_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty names dropped") << "https://x/v1"
                                         << R"({"success":true,"models":["","m1"]})" << QStringList{"m1"} << "";
    QTest::newRow("no models") << "https://x/v1"
                               << R"({"success":true})" << QStringList{"gpt-4o"} << "No models returned";
    QTest::newRow("refused") << "https://x/v1"
                             << R"({"success":false,"message":"Exception: bad key"})" << QStringList{"gpt-4o"}
                             << "bad key";
    QTest::newRow("no url") << "  "
                            << R"({"success":true,"models":["m1"]})" << QStringList{"gpt-4o"} << "URL is required";
  }
  void fetchModels() {
    QFETCH(QString, url);
    QFETCH(QString, answer);
    QFETCH(QStringList, models);
    QFETCH(QString, error);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    fake.probeAnswer = json::parse(answer.toUtf8());
    _ConfigSheet sheet({.entry = _defFor("custom"), .profile = entryOf("custom-x", {"gpt-4o"})},
                       fake.deps(&prefs, &secure), [] {});
    sheet.urlField()->setText(url);
    sheet.fetchButton()->click();
    QTRY_VERIFY(sheet.fetchButton()->isEnabled());
    QTRY_COMPARE(sheet.fetchError(), error);
    QCOMPARE(sheet.models(), models);
    QCOMPARE(sheet.selectedModel(), std::optional<QString>(models.first()));
    if (error != "URL is required") QCOMPARE(fake.probes.value(0).value("provider", ""), std::string("custom-x"));
  }

  // The provider test carries a key to an admin route: without the sign-in token it is
  // not sent at all (it used to go without Authorization).
  void theProviderTestNeedsTheSignInToken() {
    FakeBackend backend;  // no token
    QVERIFY(backend.isListening());
    backend.route("POST", "/api/v1/admin/llm-test", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"success", true}});
    });
    QString failure;
    try {
      (void)await(ViRoZedi::testLlmProvider(Json{{"inferenceUrl", "https://x/v1"}, {"apiKey", "sk-1"}}));
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    QCOMPARE(failure, QString("Sign in first"));
    QVERIFY(backend.requests().isEmpty());
  }

  void theProviderTestIsReadWhateverItsStatus() {
    FakeBackend backend(QStringLiteral("tok"));
    QVERIFY(backend.isListening());
    backend.route("POST", "/api/v1/admin/llm-test", [](const FakeRequest&) {
      return FakeResponse::json(502, Json{{"success", false}, {"message", "upstream said no"}});
    });
    const Json answer = await(ViRoZedi::testLlmProvider(Json{{"inferenceUrl", "https://x/v1"}}));
    QCOMPARE(answer.value("message", ""), std::string("upstream said no"));
    QCOMPARE(backend.requests().first().header("Authorization"), QString("Bearer tok"));
  }

  // --- the page -------------------------------------------------------------------------

  void thePickerAndTheFormFollowTheProfiles() {
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    fake.listed = QList<Json>{listedProfile("openai", {"gpt-4o"}), listedProfile("custom-box", {"m"})};
    LlmSettingsPage page({.deps = fake.deps(&prefs, &secure)});
    QTRY_VERIFY(!page.loading());
    page.addButton()->click();
    QCOMPARE(page.pane(), _Pane::pick);
    QCOMPARE(page.title(), QString("Choose a provider"));
    QStringList configured;
    for (_ProviderTile* t : page.picker()->tiles())
      if (t->configured()) configured << t->def().id;
    QCOMPARE(page.picker()->tiles().size(), 11);
    QCOMPARE(configured, QStringList{"openai"});
    page.picker()->tiles().first()->click();
    QCOMPARE(page.pane(), _Pane::edit);
    QCOMPARE(page.title(), QString("Add OpenAI"));
    page.backButton()->click();
    QCOMPARE(page.pane(), _Pane::list);

    // A "custom-" key edits with the custom entry (its name field shows).
    page.cards()[1]->editRequested();
    QCOMPARE(page.title(), QString("Edit custom-box AI"));
    QVERIFY(page.sheet()->nameField());
    QCOMPARE(page.sheet()->nameField()->text(), QString("custom-box AI"));
    page.sheet()->cancelButton()->click();
    QTRY_COMPARE(page.pane(), _Pane::list);
  }

  void removingAsksFirst() {
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    fake.listed = QList<Json>{listedProfile("openai", {"gpt-4o"})};
    QWidget window;
    auto* page = new LlmSettingsPage({.deps = fake.deps(&prefs, &secure)}, &window);
    window.show();
    QTRY_VERIFY(!page->loading());
    emit page->cards()[0]->removeRequested();
    ChoiceDialog* dialog = waitForChoice("Remove provider");
    QVERIFY(dialog);
    QVERIFY(press(dialog, "Cancel"));
    QTRY_VERIFY(openChoiceTitles().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(fake.deleted.isEmpty());
    emit page->cards()[0]->removeRequested();
    dialog = waitForChoice("Remove provider");
    QVERIFY(dialog);
    QVERIFY(press(dialog, "Remove"));
    QTRY_COMPARE(fake.deleted, QStringList{"openai"});
  }

  void savingReturnsToTheListWithTheProfileInUse() {
    MemoryPreferences prefs;
    MemorySecureStore secure;
    FakeProfilesService fake;
    LlmSettingsPage page({.deps = fake.deps(&prefs, &secure)});
    QTRY_VERIFY(page.emptyState());
    page.emptyState()->addButton()->click();
    page.picker()->tiles()[3]->click();  // Groq
    QCOMPARE(page.title(), QString("Add Groq"));
    page.sheet()->keyField()->setText("gsk-1");
    fake.listed = QList<Json>{listedProfile("groq", {"llama-3.3-70b-versatile", "llama-3.1-8b-instant"}, "****sk-1")};
    page.sheet()->saveButton()->click();
    QTRY_COMPARE(page.pane(), _Pane::list);
    QTRY_COMPARE(page.cards().size(), 1);
    QVERIFY(page.cards()[0]->active());
    QCOMPARE(page.cards()[0]->modelText(), QString("llama-3.3-70b-versatile"));
    QCOMPARE(secure.values.value("llm_api_key"), QString("gsk-1"));
  }

  // Each pane in both brightnesses (build/settings-gallery), every control reached by Tab
  // with a name and a visible focus.
  void panesByKeyboard_data() { addLightAndDarkRows(); }
  void panesByKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    MemoryPreferences prefs;
    prefs.setString("selected_provider", "groq");
    prefs.setString("selected_model", "llama-3.1-8b-instant");
    MemorySecureStore secure;
    FakeProfilesService fake;
    fake.listed = QList<Json>{listedProfile("openai", {"gpt-4o", "o3-mini"}, "****abcd"),
                              listedProfile("groq", {"llama-3.3-70b-versatile", "llama-3.1-8b-instant"}),
                              listedProfile("custom-box", {})};
    LlmSettingsPage page({.deps = fake.deps(&prefs, &secure)});
    page.setAutoFillBackground(true);
    page.resize(720, 760);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QTRY_COMPARE(page.cards().size(), 3);
    const QString suffix = dark ? "-dark" : "-light";
    QVERIFY(saveRender(&page, "settings-gallery", "llm-list" + suffix));
    QString problems = screenProblems(&page, {});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    page._openAdd();
    QVERIFY(saveRender(&page, "settings-gallery", "llm-picker" + suffix));
    problems = screenProblems(&page, {});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    page.picker()->tiles().last()->click();  // custom
    page.sheet()->nameField()->setText("Office box");
    page.sheet()->urlField()->setText("http://203.0.113.7:8000/v1");
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&page, "settings-gallery", "llm-form" + suffix));
    problems = screenProblems(&page, {});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  LlmSettingsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_llm_settings.moc"
