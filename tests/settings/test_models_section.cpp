// The Models section: the provider's own model list (address, Authorization, answers,
// redirects), the subtitle, the default after a refresh, the question before a key goes
// to a public http:// address, the search sheet's filter, and the section rendered light
// and dark.
#include "async_test.h"
#include "fake_http_server.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "settings/llm_prefs_notifiers.h"
#include "settings/provider_models.h"
#include "settings/ui/model_search_sheet.h"
#include "settings/ui/models_section.h"
#include "settings/ui/settings_page.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using namespace hv::settings_views;

namespace {

/// A provider that lists `models` at "/v1/models" and records what it was sent.
void serveModels(FakeHttpServer& server, const QString& path, Json answer, int status = 200) {
  server.route("GET", path, [answer, status](const FakeRequest&) { return FakeResponse::json(status, answer); });
}

Json modelsAnswer(const QStringList& ids) {
  Json data = Json::array();
  for (const QString& id : ids) data.push_back(Json{{"id", json::toStd(id)}});
  return Json{{"data", data}};
}

struct SectionFixture {
  MemoryPreferences prefs;
  MemorySecureStore secure;
  QNetworkAccessManager nam;
  int asked = 0;
  bool answer = false;

  ModelsSectionDeps deps() {
    return {.preferences = &prefs,
            .secure = &secure,
            .network = &nam,
            .confirmInsecure = [this](QWidget*, QString) -> QCoro::Task<bool> {
              ++asked;
              co_return answer;
            },
            .makeEmbeddingSetting = [] { return new QWidget; }};
  }
  void activeProfile(const QString& key, const QString& url, const QString& apiKey = {}) {
    await(secure.write("llm_provider", key));
    await(secure.write("llm_inference_url", url));
    if (!apiKey.isEmpty()) await(secure.write("llm_api_key", apiKey));
  }
};

}  // namespace

class ModelsSectionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppFonts::load();
    KeyboardAccess::install(*qApp);
  }

  void modelsUrl_data() {
    QTest::addColumn<QString>("inferenceUrl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "https://api.example/v1"
                           << "https://api.example/v1/models";
    QTest::newRow("one slash") << "https://api.example/v1/"
                               << "https://api.example/v1/models";
    QTest::newRow("several slashes") << "http://127.0.0.1:11434/v1///"
                                     << "http://127.0.0.1:11434/v1/models";
  }
  void modelsUrl() {
    QFETCH(QString, inferenceUrl);
    QFETCH(QString, expected);
    QCOMPARE(providerModelsUrl(inferenceUrl), expected);
  }

  void parseModels_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");  // empty: "No models returned"
    QTest::newRow("in answer order") << QByteArray(R"({"data":[{"id":"b"},{"id":"a"}]})") << QStringList{"b", "a"};
    QTest::newRow("empty and absent ids dropped")
        << QByteArray(R"({"data":[{"id":""},{"object":"model"},{"id":"m"},7]})") << QStringList{"m"};
    QTest::newRow("only nameless entries") << QByteArray(R"({"data":[{"id":""},{}]})") << QStringList{};
    QTest::newRow("empty list") << QByteArray(R"({"data":[]})") << QStringList{};
    QTest::newRow("no data") << QByteArray(R"({"models":["a"]})") << QStringList{};
    QTest::newRow("data not a list") << QByteArray(R"({"data":{"id":"a"}})") << QStringList{};
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList{};
  }
  void parseModels() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    if (expected.isEmpty()) {
      try {
        (void)parseProviderModels(body);
        QFAIL("expected a failure");
      } catch (const ProviderModelsError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("No models returned"));
      }
      return;
    }
    QCOMPARE(parseProviderModels(body), expected);
  }

  // The mended label: a profile of another provider is named after it, not "OpenAI".
  void subtitle_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("openai") << "openai"
                            << "https://api.openai.com/v1"
                            << "From OpenAI \u00b7 https://api.openai.com/v1";
    QTest::newRow("openrouter is not OpenAI") << "openrouter"
                                              << "https://or.example/v1"
                                              << "From OpenRouter \u00b7 https://or.example/v1";
    QTest::newRow("groq") << "groq"
                          << "https://g.example/v1"
                          << "From Groq \u00b7 https://g.example/v1";
    QTest::newRow("custom endpoint") << "custom-my-box"
                                     << "http://box:8000/v1"
                                     << "From Custom / vLLM \u00b7 http://box:8000/v1";
    QTest::newRow("anthropic, any case") << "Anthropic"
                                         << "https://api.anthropic.com/v1"
                                         << "From Anthropic \u00b7 https://api.anthropic.com/v1";
    QTest::newRow("ollama") << "ollama"
                            << "http://127.0.0.1:11434/v1"
                            << "From Ollama (local) \u00b7 http://127.0.0.1:11434/v1";
    const QString long61 = "https://very-long-inference-host.example.org/v1/openai/compat";  // 61 characters
    QTest::newRow("61 characters") << "openai" << long61 << "From OpenAI \u00b7 \u2026" + long61.right(37);
    QTest::newRow("40 characters stay") << "openai" << QString(40, 'x') << "From OpenAI \u00b7 " + QString(40, 'x');
    QTest::newRow("no URL") << "openai"
                            << ""
                            << "Configure LLM Provider settings first.";
  }
  void subtitle() {
    QFETCH(QString, key);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(modelsSubtitle(key, url), expected);
  }

  void providerKinds() {
    QCOMPARE(llmProviderOf("openrouter"), LlmProvider::openAi);
    QCOMPARE(llmProviderOf("OLLAMA"), LlmProvider::ollama);
    QCOMPARE(llmProviderOf(""), LlmProvider::openAi);
    QCOMPARE(staticModels(LlmProvider::anthropic),
             QStringList({"claude-opus-4-8", "claude-sonnet-4-6", "claude-haiku-4-5-20251001"}));
    QVERIFY(staticModels(LlmProvider::ollama).isEmpty());
  }

  // The key goes only where it was typed for: as a bearer header to the URL's origin,
  // never to another origin a redirect names.
  void authorization_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("redirect");  // "", "same" or "other"
    QTest::addColumn<QByteArray>("atProvider");
    QTest::addColumn<QByteArray>("atOther");
    QTest::newRow("key sent") << "sk-1"
                              << "" << QByteArray("Bearer sk-1") << QByteArray();
    QTest::newRow("empty key: no header") << ""
                                          << "" << QByteArray() << QByteArray();
    QTest::newRow("same-origin redirect keeps it") << "sk-1"
                                                   << "same" << QByteArray("Bearer sk-1") << QByteArray();
    QTest::newRow("redirect to another origin drops it") << "sk-1"
                                                         << "other" << QByteArray("Bearer sk-1") << QByteArray();
  }
  void authorization() {
    QFETCH(QString, key);
    QFETCH(QString, redirect);
    QFETCH(QByteArray, atProvider);
    QFETCH(QByteArray, atOther);
    FakeHttpServer provider, other;
    QVERIFY(provider.listen());
    QVERIFY(other.listen());
    serveModels(other, "/list", modelsAnswer({"elsewhere"}));
    serveModels(provider, "/moved/models", modelsAnswer({"moved"}));
    if (redirect.isEmpty()) {
      serveModels(provider, "/v1/models", modelsAnswer({"m1"}));
    } else {
      const QByteArray to = redirect == "same" ? QByteArray("/moved/models") : (other.baseUrl() + "/list").toUtf8();
      provider.route("GET", "/v1/models",
                     [to](const FakeRequest&) { return FakeResponse::empty(302).withHeader("Location", to); });
    }
    QNetworkAccessManager nam;
    const QStringList got = await(fetchProviderModels(nam, provider.baseUrl() + "/v1/", key));
    QCOMPARE(got, QStringList{redirect == "other" ? "elsewhere" : redirect == "same" ? "moved" : "m1"});
    for (const FakeRequest& r : provider.requests()) QCOMPARE(r.header("Authorization"), atProvider);
    for (const FakeRequest& r : other.requests()) QCOMPARE(r.header("Authorization"), atOther);
    QCOMPARE(other.requests().size(), redirect == "other" ? 1 : 0);
  }

  void failedAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("500") << 500 << "HTTP 500: Internal Server Error";
    QTest::newRow("401") << 401 << "HTTP 401: Unauthorized";
    QTest::newRow("200 without models") << 200 << "No models returned";
  }
  void failedAnswers() {
    QFETCH(int, status);
    QFETCH(QString, error);
    FakeHttpServer provider;
    QVERIFY(provider.listen());
    serveModels(provider, "/v1/models", Json{{"data", Json::array()}}, status);
    QNetworkAccessManager nam;
    try {
      (void)await(fetchProviderModels(nam, provider.baseUrl() + "/v1", "k"));
      QFAIL("expected a failure");
    } catch (const ProviderModelsError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), error);
    }
  }

  void defaultAfterRefresh_data() {
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<std::optional<QString>>("current");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("kept when listed") << QStringList{"a", "b"} << std::optional<QString>("b")
                                      << std::optional<QString>("b");
    QTest::newRow("not in the new list: the first")
        << QStringList{"a", "b"} << std::optional<QString>("gone") << std::optional<QString>("a");
    QTest::newRow("none: the first") << QStringList{"a"} << std::optional<QString>() << std::optional<QString>("a");
  }
  void defaultAfterRefresh() {
    QFETCH(QStringList, models);
    QFETCH(std::optional<QString>, current);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(hv::defaultAfterRefresh(models, current), expected);
  }

  void localModelsRead_data() {
    QTest::addColumn<QString>("stored");  // "<absent>" for no key
    QTest::addColumn<QStringList>("models");
    QTest::newRow("absent") << "<absent>" << QStringList{};
    QTest::newRow("not JSON") << "{oops" << QStringList{};
    QTest::newRow("not an array") << R"({"a":1})" << QStringList{};
    QTest::newRow("empty names dropped") << R"(["a","",7])" << QStringList{"a", "7"};
  }
  void localModelsRead() {
    QFETCH(QString, stored);
    QFETCH(QStringList, models);
    MemoryPreferences prefs;
    MemorySecureStore secure;
    if (stored != "<absent>") prefs.setString("models_list", stored);
    const LocalModels local = await(readLocalModels(prefs, secure));
    QCOMPARE(local.models, models);
    QCOMPARE(local.defaultModel, models.isEmpty() ? std::optional<QString>() : std::optional<QString>(models.first()));
  }

  // A refresh whose list lacks the default makes its first model the default, stores
  // both and tells the composers; nothing else is written.
  void refreshReplacesAMissingDefault() {
    FakeHttpServer provider;
    QVERIFY(provider.listen());
    serveModels(provider, "/v1/models", modelsAnswer({"n1", "n2"}));
    SectionFixture f;
    f.prefs.setString("models_list", R"(["old1","old2"])");
    f.prefs.setString("selected_model", "old2");
    f.activeProfile("openrouter", provider.baseUrl() + "/v1//", "sk-or");
    _ModelsSection section(f.deps());
    QTRY_VERIFY(!section.isLoading());
    QCOMPARE(section.models(), QStringList({"old1", "old2"}));
    QCOMPARE(section.defaultModel(), std::optional<QString>("old2"));
    QCOMPARE(section.refreshButton()->text(), QString("Refresh from provider"));
    QVERIFY(section.subtitle().startsWith("From OpenRouter \u00b7 "));
    const int bumps = llmPrefsChangedNotifier().value();
    await(section._fetchFromProvider());
    QCOMPARE(section.errorText(), QString());
    QCOMPARE(section.models(), QStringList({"n1", "n2"}));
    QCOMPARE(section.defaultModel(), std::optional<QString>("n1"));
    QCOMPARE(f.prefs.getString("models_list"), std::optional<QString>(R"(["n1","n2"])"));
    QCOMPARE(f.prefs.getString("selected_model"), std::optional<QString>("n1"));
    QCOMPARE(llmPrefsChangedNotifier().value(), bumps + 1);
    QVERIFY(!f.prefs.getString("model_by_provider"));
    QCOMPARE(provider.requests().size(), 1);
    QCOMPARE(provider.requests().first().path, QString("/v1/models"));
    QCOMPARE(f.asked, 0);  // loopback: nothing to ask

    const QList<_ModelRow*> rows = section.rows();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0]->isDefault());
    QVERIFY(rows[1]->setDefaultButton());
    rows[1]->setDefaultButton()->click();
    QCOMPARE(section.defaultModel(), std::optional<QString>("n2"));
    QCOMPARE(f.prefs.getString("selected_model"), std::optional<QString>("n2"));
  }

  void failedRefreshKeepsTheList() {
    FakeHttpServer provider;
    QVERIFY(provider.listen());
    serveModels(provider, "/v1/models", Json::object(), 503);
    SectionFixture f;
    f.prefs.setString("models_list", R"(["keep"])");
    f.activeProfile("custom-box", provider.baseUrl() + "/v1");
    _ModelsSection section(f.deps());
    QTRY_VERIFY(!section.isLoading());
    await(section._fetchFromProvider());
    QCOMPARE(section.errorText(), QString("HTTP 503: Service Unavailable"));
    QCOMPARE(section.models(), QStringList{"keep"});
    QVERIFY(section.refreshButton()->isEnabled());
  }

  void anthropicNeedsNoNetwork() {
    SectionFixture f;
    f.activeProfile("anthropic", "http://203.0.113.7/v1", "sk-ant");
    _ModelsSection section(f.deps());
    QTRY_VERIFY(!section.isLoading());
    QCOMPARE(section.refreshButton()->text(), QString("Load Anthropic models"));
    await(section._fetchFromProvider());
    QCOMPARE(section.models(), staticModels(LlmProvider::anthropic));
    QCOMPARE(f.asked, 0);
  }

  void noUrlSaysWhere() {
    SectionFixture f;
    _ModelsSection section(f.deps());
    QTRY_VERIFY(!section.isLoading());
    QCOMPARE(section.subtitle(), QString("Configure LLM Provider settings first."));
    await(section._fetchFromProvider());
    QCOMPARE(section.errorText(), QString("No inference URL configured \u2014 set it in LLM Provider settings first."));
  }

  // The unsafe ask made safe: a key bound for a public http:// address is sent only
  // after the user agreed (as the provider form asks before saving one).
  void exposesKey_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exposed");
    QTest::newRow("public http with a key") << "http://203.0.113.7/v1"
                                            << "sk" << true;
    QTest::newRow("public http, any case") << "HTTP://api.example.com/v1"
                                           << "sk" << true;
    QTest::newRow("public http without a key") << "http://203.0.113.7/v1"
                                               << "" << false;
    QTest::newRow("https") << "https://api.example.com/v1"
                           << "sk" << false;
    QTest::newRow("private network") << "http://192.168.1.20:8000/v1"
                                     << "sk" << false;
    QTest::newRow("loopback") << "http://127.0.0.1:11434/v1"
                              << "sk" << false;
  }
  void exposesKey() {
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(bool, exposed);
    QCOMPARE(fetchExposesKey(url, key), exposed);
  }

  void declinedKeyIsNotSent() {
    SectionFixture f;
    f.answer = false;
    f.activeProfile("custom-x", "http://203.0.113.7/v1", "sk");
    _ModelsSection section(f.deps());
    QTRY_VERIFY(!section.isLoading());
    await(section._fetchFromProvider());  // declined: nothing leaves this machine
    QCOMPARE(f.asked, 1);
    QCOMPARE(section.errorText(), QString("Not fetched: the address is not encrypted."));
    QVERIFY(section.models().isEmpty());
  }

  void manageProvidersJumps() {
    SectionFixture f;
    SettingsPage page({.llm = {.preferences = &f.prefs, .secure = &f.secure}, .models = f.deps()});
    page._select(_Section::models);
    auto* section = qobject_cast<_ModelsSection*>(page.content());
    QVERIFY(section);
    QTRY_VERIFY(!section->isLoading());
    section->manageButton()->click();
    QCOMPARE(page.current(), _Section::providers);
  }

  void searchFilter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("noMatch");
    const QStringList all{"GPT-4o", "gpt-4o-mini", "mix-7b", "o3"};
    QTest::newRow("blanks around, any case") << "  GPT " << QStringList{"GPT-4o", "gpt-4o-mini"} << "";
    QTest::newRow("empty shows all") << "" << all << "";
    QTest::newRow("no match") << " zz " << QStringList{} << "No model matches \"zz\"";
  }
  void searchFilter() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QString, noMatch);
    QWidget window;
    window.resize(600, 500);
    ModelSearchSheet sheet({"GPT-4o", "gpt-4o-mini", "mix-7b", "o3"}, std::nullopt, &window);
    sheet.searchBox()->setText("x");
    sheet.searchBox()->setText(text);
    QStringList got;
    for (int i = 0; i < sheet.filtered()->rowCount(); ++i) got << sheet.filtered()->index(i, 0).data().toString();
    QCOMPARE(got, shown);
    QCOMPARE(sheet.noMatchText(), noMatch);
  }

  void rendersAndTakesTheKeyboard_data() { addLightAndDarkRows(); }
  void rendersAndTakesTheKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    SectionFixture f;
    f.prefs.setString("models_list", R"(["mix-7b","mix-13b","mix-70b"])");
    f.prefs.setString("selected_model", "mix-13b");
    f.activeProfile("local-mix", "http://127.0.0.1:11434/v1");
    QWidget window;
    window.resize(820, 620);
    window.setAutoFillBackground(true);
    auto* section = new _ModelsSection(f.deps(), &window);
    section->resize(window.size());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!section->isLoading());
    const QString problems = screenProblems(section, {"Refresh from provider", "Manage providers"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(&window, "settings-gallery", QStringLiteral("models_%1").arg(dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(ModelsSectionTest)
#include "test_models_section.moc"
