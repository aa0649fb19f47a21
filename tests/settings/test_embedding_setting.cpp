// The account-wide embedding model setting: the choice after a load, when "Apply &
// re-index" is enabled, what a switch sends and says, and how failures show.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "json_metatype.h"
#include "keyboard_audit.h"
#include "settings/account_embedding_selection.h"
#include "settings/ui/embedding_model_setting.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using namespace hv::settings_views;

namespace {

Json embeddingOptionsJson() {
  return Json::array(
      {Json{{"id", "oa-small"},
            {"label", "OpenAI small"},
            {"api", "openai"},
            {"model", "text-embedding-3-small"},
            {"url", "https://api.openai.com/v1"}},
       Json{{"id", "oa-large"}, {"label", "OpenAI large"}, {"api", "openai"}, {"model", "text-embedding-3-large"}},
       Json{{"id", "ollama"},
            {"label", "Ollama"},
            {"api", "ollama"},
            {"needsUrl", true},
            {"needsModel", true},
            {"note", "Runs on your own server."}}});
}

Json embeddingConfigJson(const char* api, const char* model, std::optional<const char*> url = std::nullopt) {
  Json c = {{"api", api}, {"model", model}, {"dim", 1536}, {"options", embeddingOptionsJson()}};
  if (url) c["url"] = *url;
  return c;
}

}  // namespace

class EmbeddingSettingTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppFonts::load();
    KeyboardAccess::install(*qApp);
    AppTheme::apply(AppTheme::light());
  }

  void loadedChoice_data() {
    QTest::addColumn<Json>("config");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("modelField");
    QTest::addColumn<QString>("urlField");
    QTest::addColumn<bool>("applicable");
    QTest::newRow("matching option") << embeddingConfigJson("openai", "text-embedding-3-large") << "oa-large"
                                     << ""
                                     << "" << false;
    // The first option is another api than the one in use, so it may be applied at once.
    QTest::newRow("no match: the first") << embeddingConfigJson("cohere", "embed-v3") << "oa-small"
                                         << ""
                                         << "" << true;
    // The mended choice: a model typed by the user is no option's own, and matching on
    // it picked the first option, which "Apply" then offered to switch to.
    QTest::newRow("typed model: its option, its name filled in")
        << embeddingConfigJson("ollama", "nomic", "http://gpu:11434") << "ollama"
        << "nomic"
        << "http://gpu:11434" << false;
    QTest::newRow("no options") << Json{{"api", "openai"}, {"model", "m"}} << ""
                                << ""
                                << "" << false;
  }
  void loadedChoice() {
    QFETCH(Json, config);
    QFETCH(QString, selected);
    QFETCH(QString, modelField);
    QFETCH(QString, urlField);
    QFETCH(bool, applicable);
    const AccountEmbeddingSelection s = AccountEmbeddingSelection::loaded(EmbeddingConfig::fromJson(config));
    QCOMPARE(s.selectedId, selected);
    QCOMPARE(s.modelField, modelField);
    QCOMPARE(s.urlField, urlField);
    QCOMPARE(s.canApply(), applicable);
  }

  // When "Apply & re-index" is enabled: the chosen option is complete and differs.
  void applyMatrix_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("the one in use") << "oa-small"
                                    << ""
                                    << "" << false;
    QTest::newRow("another model") << "oa-large"
                                   << ""
                                   << "" << true;
    QTest::newRow("needs a model, none typed") << "ollama"
                                               << "http://gpu:1"
                                               << "" << false;
    QTest::newRow("needs a URL, blank") << "ollama"
                                        << "   "
                                        << "nomic" << false;
    QTest::newRow("needs both, both typed") << "ollama"
                                            << "http://gpu:1"
                                            << " nomic " << true;
    QTest::newRow("unknown id") << "gone"
                                << ""
                                << "" << false;
  }
  void applyMatrix() {
    QFETCH(QString, select);
    QFETCH(QString, url);
    QFETCH(QString, model);
    QFETCH(bool, enabled);
    AccountEmbeddingSelection s = AccountEmbeddingSelection::loaded(
        EmbeddingConfig::fromJson(embeddingConfigJson("openai", "text-embedding-3-small")));
    s.selectedId = select;
    s.urlField = url;
    s.modelField = model;
    QCOMPARE(s.canApply(), enabled);
  }

  void sameUrlIsNoChange() {
    AccountEmbeddingSelection s = AccountEmbeddingSelection::loaded(
        EmbeddingConfig::fromJson(embeddingConfigJson("ollama", "nomic", "http://gpu:1")));
    QCOMPARE(s.selectedId, QString("ollama"));
    QVERIFY(!s.canApply());
    s.urlField = "http://gpu:2";
    QVERIFY(s.canApply());
  }

  // What a switch sends: the option's api, the model, and the URL (the typed one when it
  // needs one, else its own; a blank one left out), then the snack bar.
  void switchSends_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("snack");
    QTest::newRow("own URL") << "oa-small"
                             << ""
                             << ""
                             << json::dump(Json{{"api", "openai"},
                                                {"model", "text-embedding-3-small"},
                                                {"url", "https://api.openai.com/v1"}})
                             << QByteArray("{\"reindexedProjects\":3}")
                             << "Switched to OpenAI small \u2014 re-indexing 3 project(s).";
    QTest::newRow("no URL, no count") << "oa-large"
                                      << ""
                                      << "" << QByteArray("{\"api\":\"openai\",\"model\":\"text-embedding-3-large\"}")
                                      << QByteArray("") << "Switched to OpenAI large \u2014 re-indexing ? project(s).";
    QTest::newRow("typed, trimmed") << "ollama"
                                    << " http://gpu:1 "
                                    << " nomic "
                                    << QByteArray("{\"api\":\"ollama\",\"model\":\"nomic\",\"url\":\"http://gpu:1\"}")
                                    << QByteArray("{\"reindexedProjects\":1}")
                                    << "Switched to Ollama \u2014 re-indexing 1 project(s).";
  }
  void switchSends() {
    QFETCH(QString, select);
    QFETCH(QString, url);
    QFETCH(QString, model);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, answer);
    QFETCH(QString, snack);
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("GET", "/api/v1/project/embedding-config",
                   FakeResponse::json(200, embeddingConfigJson("cohere", "embed-v3")));
    backend.canned("POST", "/api/v1/project/embedding-config", FakeResponse::text(200, answer, "application/json"));
    QStringList asked;
    QWidget window;
    auto* setting = new _EmbeddingModelSetting(
        [&asked](QString title, QString text) -> QCoro::Task<bool> {
          asked << title << text;
          co_return true;
        },
        &window);
    QSignalSpy messages(setting, &_EmbeddingModelSetting::messageShown);
    QTRY_VERIFY(!setting->isLoading());
    const int index = setting->dropDown()->findData(select);
    setting->dropDown()->setCurrentIndex(index);
    emit setting->dropDown()->activated(index);
    if (!url.isEmpty()) {
      setting->urlField()->setText(url);
      emit setting->urlField()->textEdited(url);
    }
    if (!model.isEmpty()) {
      setting->modelField()->setText(model);
      emit setting->modelField()->textEdited(model);
    }
    QVERIFY(setting->applyButton()->isEnabled());
    await(setting->_apply());
    QCOMPARE(asked.value(0), QString("Switch embedding model?"));
    QVERIFY(asked.value(1).startsWith("This re-indexes ALL your projects with \""));
    const FakeRequest* post = nullptr;
    for (const FakeRequest& r : backend.requests())
      if (r.method == "POST") post = &r;
    QVERIFY(post);
    QCOMPARE(post->body, body);
    QCOMPARE(messages.value(0).value(0).toString(), snack);
    QCOMPARE(backend.requestCount("GET", "/api/v1/project/embedding-config"), 2);  // reloaded after it
    QVERIFY(!setting->isApplying());
  }

  void failedSwitchSaysWhy() {
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("GET", "/api/v1/project/embedding-config",
                   FakeResponse::json(200, embeddingConfigJson("openai", "text-embedding-3-small")));
    backend.canned("POST", "/api/v1/project/embedding-config",
                   FakeResponse::json(503, Json{{"error", "indexer busy"}}));
    QWidget window;
    auto* setting = new _EmbeddingModelSetting([](QString, QString) -> QCoro::Task<bool> { co_return true; }, &window);
    QSignalSpy messages(setting, &_EmbeddingModelSetting::messageShown);
    QTRY_VERIFY(!setting->isLoading());
    const int index = setting->dropDown()->findData("oa-large");
    setting->dropDown()->setCurrentIndex(index);
    emit setting->dropDown()->activated(index);
    await(setting->_apply());
    QCOMPARE(messages.value(0).value(0).toString(), QString("Switch failed: indexer busy"));
    QCOMPARE(setting->selection().config->model, QString("text-embedding-3-small"));
    QVERIFY(setting->applyButton()->isEnabled());
  }

  void declinedSwitchSendsNothing() {
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("GET", "/api/v1/project/embedding-config",
                   FakeResponse::json(200, embeddingConfigJson("openai", "text-embedding-3-small")));
    QWidget window;
    auto* setting = new _EmbeddingModelSetting([](QString, QString) -> QCoro::Task<bool> { co_return false; }, &window);
    QTRY_VERIFY(!setting->isLoading());
    const int index = setting->dropDown()->findData("oa-large");
    setting->dropDown()->setCurrentIndex(index);
    emit setting->dropDown()->activated(index);
    await(setting->_apply());
    QCOMPARE(backend.requestCount("POST", "/api/v1/project/embedding-config"), 0);
  }

  void unavailable_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << 500 << QByteArray("{}") << "Code index unavailable (offline).";
    QTest::newRow("error in the answer") << 200 << QByteArray("{\"error\":\"no index\"}")
                                         << "Code index unavailable (no index).";
  }
  void unavailable() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("GET", "/api/v1/project/embedding-config", FakeResponse::text(status, body, "application/json"));
    _EmbeddingModelSetting setting;
    QCOMPARE(setting.statusText(), QString("Loading\u2026"));
    QTRY_VERIFY(!setting.isLoading());
    QCOMPARE(setting.statusText(), text);
  }

  void rendersAndTakesTheKeyboard_data() { addLightAndDarkRows(); }
  void rendersAndTakesTheKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    FakeBackend backend(QStringLiteral("token"));
    backend.canned("GET", "/api/v1/project/embedding-config",
                   FakeResponse::json(200, embeddingConfigJson("ollama", "nomic-embed-text", "http://gpu:11434")));
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(560, 320);
    auto* setting = new _EmbeddingModelSetting({}, &window);
    setting->setGeometry(16, 16, 520, 280);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!setting->isLoading());
    QCOMPARE(setting->currentText(), QString("Current: nomic-embed-text (1536d)"));
    const QString problems = screenProblems(setting, {"Ollama", "Embedding server URL", "Model name"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(saveRender(&window, "settings-gallery", QStringLiteral("embedding-%1").arg(dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(EmbeddingSettingTest)
#include "test_embedding_setting.moc"
