// The composer's provider and model selection: the first load with the service's
// profiles, the cache when the service is away, a provider gone on the service, the
// per-provider model memory, corrupt stored values, and the pickers in the setup panel.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "chat/composer_models_cubit.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_extras.h"
#include "chat/ui/composer_setup_panel.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/model_pickers.h"
#include "config/env.h"
#include "fake_backend.h"
#include "gallery.h"
#include "log_capture.h"
#include "platform/preferences.h"
#include "settings/llm_profile_entry.h"
#include "settings/ui/model_search_sheet.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json profile(const char* provider, const char* name, QStringList models) {
  Json list = Json::array();
  for (const QString& m : models) list.push_back(m.toStdString());
  return {{"provider", provider}, {"displayName", name}, {"inferenceUrl", "https://x.example"}, {"modelsList", list}};
}

QStringList modelNames(int n) {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QStringLiteral("m%1").arg(i);
  return out;
}

QStringList storedList(const MemoryPreferences& prefs, const char* key) {
  const auto value = prefs.getString(QString::fromLatin1(key));
  if (!value) return {};
  QStringList out;
  for (const Json& item : json::parse(value->toUtf8())) out << json::toQ(item.get<std::string>());
  return out;
}

QStringList menuTexts(QMenu* menu) {
  QStringList out;
  for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("---") : action->text());
  return out;
}

}  // namespace

class ComposerModelsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> backend_;
  FakeHttpServer* server_ = nullptr;
  MemoryPreferences* prefs_ = nullptr;

  void serveProfiles(const Json& list) {
    server_->canned("GET", "/api/v1/llm-profiles", FakeResponse::json(200, list));
  }
  Json twoProfiles() {
    return Json::array({profile("prov-a", "Provider A", {"a1", "a2"}), profile("prov-b", "Provider B", {"b1", "b2"})});
  }
  std::unique_ptr<ComposerModelsCubit> makeCubit() {
    return std::make_unique<ComposerModelsCubit>(ComposerModelsCubit::Collaborators{.preferences = prefs_});
  }
  int selectionsSent(const QByteArray& target) const { return backend_->requestCount("PUT", target); }

 private slots:
  void initTestCase() { AppFonts::load(); }
  void init() {
    backend_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    server_ = backend_.get();
    server_->canned("PUT", "/api/v1/llm-profiles/{provider}/selection", FakeResponse::json(200, Json::object()));
    prefs_ = new MemoryPreferences;
    ChatInputField::globalModelNotifier().set(std::nullopt);
  }
  void cleanup() {
    ChatInputField::setModelListLoader({});
    delete prefs_;
    backend_.reset();
  }

  void firstStartWritesTheFourKeys() {
    serveProfiles(twoProfiles());
    auto cubit = makeCubit();
    const auto model = await(cubit->load());
    QCOMPARE(model.value_or(QString()), QStringLiteral("a1"));
    QCOMPARE(prefs_->getString("selected_provider").value_or(""), QStringLiteral("prov-a"));
    QCOMPARE(prefs_->getString("selected_model").value_or(""), QStringLiteral("a1"));
    QCOMPARE(storedList(*prefs_, "models_list"), (QStringList{"a1", "a2"}));
    const Json cache = json::parse(prefs_->getString("profiles_cache").value_or("").toUtf8());
    QCOMPARE(QString::fromUtf8(json::dump(cache)),
             QStringLiteral(R"([{"provider":"prov-a","displayName":"Provider A","modelsList":["a1","a2"]},)"
                            R"({"provider":"prov-b","displayName":"Provider B","modelsList":["b1","b2"]}])"));
    const ComposerModelsState& s = cubit->state();
    QVERIFY(!s.loading);
    QCOMPARE(s.providers.size(), 2);
    QCOMPARE(s.providers[1].displayName, QStringLiteral("Provider B"));
    QCOMPARE(s.models, (QStringList{"a1", "a2"}));
    QCOMPARE(s.selectedProvider.value_or(""), QStringLiteral("prov-a"));
  }

  void providerGoneOnTheServiceFallsBack() {
    serveProfiles(twoProfiles());
    prefs_->setString("selected_provider", "prov-gone");
    prefs_->setString("selected_model", "g1");
    prefs_->setString("models_list", R"(["g1","g2"])");
    LogCapture log;
    auto cubit = makeCubit();
    QCOMPARE(await(cubit->load()).value_or(QString()), QStringLiteral("a1"));
    QVERIFY(log.contains(QStringLiteral(
        "[ChatInput] selected provider \"prov-gone\" is gone server-side — falling back to \"prov-a\"")));
    QCOMPARE(prefs_->getString("selected_provider").value_or(""), QStringLiteral("prov-a"));
    QCOMPARE(storedList(*prefs_, "models_list"), (QStringList{"a1", "a2"}));
    QCOMPARE(cubit->state().models, (QStringList{"a1", "a2"}));
  }

  void switchingBackRestoresTheProvidersModel() {
    serveProfiles(twoProfiles());
    auto cubit = makeCubit();
    await(cubit->load());
    cubit->switchModel(QStringLiteral("a2"));
    cubit->switchProvider(QStringLiteral("prov-b"), {"b1", "b2"});
    QCOMPARE(cubit->state().selectedModel.value_or(""), QStringLiteral("b1"));
    cubit->switchProvider(QStringLiteral("prov-a"), {"a1", "a2"});
    QCOMPARE(cubit->state().selectedModel.value_or(""), QStringLiteral("a2"));
    QCOMPARE(prefs_->getString("selected_model").value_or(""), QStringLiteral("a2"));
    QCOMPARE(readModelByProvider(*prefs_), (QMap<QString, QString>{{"prov-a", "a2"}, {"prov-b", "b1"}}));
    // Every switch is reported to the service.
    QTRY_COMPARE(selectionsSent("/api/v1/llm-profiles/prov-a/selection"), 2);
    QCOMPARE(selectionsSent("/api/v1/llm-profiles/prov-b/selection"), 1);
    // The next load reads the choice back.
    auto again = makeCubit();
    QCOMPARE(await(again->load()).value_or(QString()), QStringLiteral("a2"));
  }

  void theCurrentModelStaysWhenTheNewProviderHasIt() {
    serveProfiles(Json::array({profile("p1", "One", {"shared", "x"}), profile("p2", "Two", {"y", "shared"})}));
    auto cubit = makeCubit();
    await(cubit->load());
    cubit->switchModel(QStringLiteral("shared"));
    cubit->switchProvider(QStringLiteral("p2"), {"y", "shared"});
    QCOMPARE(cubit->state().selectedModel.value_or(""), QStringLiteral("shared"));
  }

  void switchingToAProviderWithoutModelsLeavesTheModel() {
    serveProfiles(twoProfiles());
    auto cubit = makeCubit();
    await(cubit->load());
    cubit->switchProvider(QStringLiteral("unknown"), {});
    QCOMPARE(prefs_->getString("selected_provider").value_or(""), QStringLiteral("unknown"));
    QCOMPARE(cubit->state().selectedModel.value_or(""), QStringLiteral("a1"));
    QCOMPARE(storedList(*prefs_, "models_list"), (QStringList{"a1", "a2"}));
    QCOMPARE(selectionsSent("/api/v1/llm-profiles/unknown/selection"), 0);
  }

  void corruptStoredValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("cache does not decode") << "profiles_cache"
                                           << "[{oops"
                                           << "Error parsing profiles cache JSON: ";
    QTest::newRow("cache is not a list") << "profiles_cache"
                                         << R"({"provider":"p"})"
                                         << "";
    QTest::newRow("models do not decode") << "models_list"
                                          << "[\"a1\","
                                          << "Error parsing models JSON: ";
    QTest::newRow("models are not a list") << "models_list"
                                           << "\"a1\""
                                           << "";
  }
  void corruptStoredValues() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, logLine);
    // The service is away: the corrupt value is removed...
    server_->canned("GET", "/api/v1/llm-profiles", FakeResponse::json(503, Json{{"message", "down"}}));
    prefs_->setString(key, value);
    LogCapture log;
    auto cubit = makeCubit();
    await(cubit->load());
    if (!logLine.isEmpty()) QVERIFY(log.contains(QStringLiteral("[ChatInput] ") + logLine));
    QVERIFY(!prefs_->contains(key) || prefs_->getString(key) != value);
    QVERIFY(cubit->state().providers.isEmpty());
    // ...and rebuilt by the next load that reaches it.
    serveProfiles(twoProfiles());
    await(cubit->load());
    QVERIFY(prefs_->contains(QStringLiteral("profiles_cache")));
    QCOMPARE(storedList(*prefs_, "models_list"), (QStringList{"a1", "a2"}));
    QCOMPARE(cubit->state().providers.size(), 2);
  }

  void theCacheServesWhileTheServiceIsAway() {
    serveProfiles(twoProfiles());
    await(makeCubit()->load());
    server_->canned("GET", "/api/v1/llm-profiles", FakeResponse::drop());
    auto cubit = makeCubit();
    await(cubit->load());
    QCOMPARE(cubit->state().providers.size(), 2);
    QCOMPARE(cubit->state().selectedProvider.value_or(""), QStringLiteral("prov-a"));
  }

  void nothingAnywhereShowsNoRows() {
    server_->canned("GET", "/api/v1/llm-profiles", FakeResponse::json(200, Json::array()));
    prefs_->setString("selected_model", "kept-model");
    installComposerPickers({.preferences = prefs_, .voice = false});
    ChatInputField field;
    QTRY_VERIFY(field.modelsLoaded());
    ComposerExtras* extras = ComposerExtras::of(field);
    QVERIFY(extras != nullptr);
    QVERIFY(extras->models().state().providers.isEmpty());
    QVERIFY(extras->models().state().models.isEmpty());
    QCOMPARE(field.selectedModel().value_or(""), QStringLiteral("kept-model"));
    field.resize(700, 500);
    field.show();
    field.setupToggle()->click();
    field.finishAnimations();
    QVERIFY(!extras->providerPicker()->isVisible());
    QVERIFY(!extras->modelPicker()->isVisible());
  }

  void pickersInTheSetupPanel() {
    serveProfiles(twoProfiles());
    installComposerPickers({.preferences = prefs_, .voice = false});
    ChatInputField field;
    field.resize(700, 560);
    field.show();
    QTRY_VERIFY(field.modelsLoaded());
    field.setupToggle()->click();
    field.finishAnimations();
    ComposerExtras* extras = ComposerExtras::of(field);
    ProviderPicker* providers = extras->providerPicker();
    ModelPicker* models = extras->modelPicker();
    QVERIFY(providers->isVisible());
    QVERIFY(models->isVisible());
    QCOMPARE(providers->labelText(), QStringLiteral("Provider A"));
    QCOMPARE(models->labelText(), QStringLiteral("a1"));
    QCOMPARE(ChatInputField::globalModelNotifier().value().value_or(""), QStringLiteral("a1"));

    std::unique_ptr<QMenu> menu(providers->buildMenu());
    QCOMPARE(menuTexts(menu.get()), (QStringList{"Provider A", "Provider B"}));
    menu->actions()[1]->trigger();
    QCOMPARE(providers->labelText(), QStringLiteral("Provider B"));
    QCOMPARE(models->labelText(), QStringLiteral("b1"));
    QCOMPARE(field.selectedModel().value_or(""), QStringLiteral("b1"));
    // The switches leave the process-wide notifiers alone.
    QCOMPARE(ChatInputField::globalModelNotifier().value().value_or(""), QStringLiteral("a1"));

    std::unique_ptr<QMenu> modelMenu(models->buildMenu());
    QCOMPARE(menuTexts(modelMenu.get()), (QStringList{"b1", "b2"}));
    modelMenu->actions()[1]->trigger();
    QCOMPARE(field.selectedModel().value_or(""), QStringLiteral("b2"));
    QSignalSpy sends(&field, &ChatInputField::sendRequested);
    field.textBox()->setPlainText(QStringLiteral("hi"));
    field.sendMessage();
    QCOMPARE(sends[0][1].toString(), QStringLiteral("b2"));
  }

  void searchEntryAboveEightModels_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("search");
    QTest::newRow("eight") << 8 << false;
    QTest::newRow("nine") << 9 << true;
  }
  void searchEntryAboveEightModels() {
    QFETCH(int, count);
    QFETCH(bool, search);
    ModelPicker picker;
    picker.setState({.models = modelNames(count), .selectedModel = QStringLiteral("m1"), .loading = false});
    std::unique_ptr<QMenu> menu(picker.buildMenu());
    const QStringList texts = menuTexts(menu.get());
    QCOMPARE(texts.first() == QStringLiteral("Search %1 models").arg(count), search);
    QCOMPARE(texts.size(), count + (search ? 2 : 0));
    if (search) {
      QCOMPARE(menu->actions()[0]->data().toString(), QString::fromLatin1(kModelSearchSentinel));
      QCOMPARE(texts[1], QStringLiteral("---"));
    }
  }

  void noModelsIsOneDisabledEntry() {
    ModelPicker picker;
    picker.setState({.loading = false});
    QCOMPARE(picker.labelText(), QStringLiteral("Select Model"));
    std::unique_ptr<QMenu> menu(picker.buildMenu());
    QCOMPARE(menuTexts(menu.get()), QStringList{"No models available"});
    QVERIFY(!menu->actions()[0]->isEnabled());
  }

  void searchSheetChoosesOrChangesNothing() {
    serveProfiles(Json::array({profile("big", "Big", modelNames(12))}));
    installComposerPickers({.preferences = prefs_, .voice = false});
    QWidget window;
    window.resize(800, 600);
    auto* field = new ChatInputField({}, &window);
    window.show();
    QTRY_VERIFY(field->modelsLoaded());
    ComposerExtras* extras = ComposerExtras::of(*field);

    // Dismissed without a choice: nothing changes.
    extras->openModelSearch();
    auto* sheet = window.findChild<ModelSearchSheet*>();
    QVERIFY(sheet != nullptr);
    QTest::keyClicks(sheet->searchBox(), QStringLiteral("m1"));
    QCOMPARE(sheet->filtered()->rowCount(), 4);  // m1, m10, m11, m12
    QTest::keyClick(sheet->searchBox(), Qt::Key_Escape);
    QTRY_VERIFY(window.findChild<ModelSearchSheet*>() == nullptr);
    QCOMPARE(extras->models().state().selectedModel.value_or(""), QStringLiteral("m1"));
    QCOMPARE(prefs_->getString("selected_model").value_or(""), QStringLiteral("m1"));

    // A choice switches the model.
    extras->openModelSearch();
    sheet = window.findChild<ModelSearchSheet*>();
    QTest::keyClicks(sheet->searchBox(), QStringLiteral("m11"));
    QTest::keyClick(sheet->searchBox(), Qt::Key_Return);
    QTRY_COMPARE(extras->models().state().selectedModel.value_or(""), QStringLiteral("m11"));
    QCOMPARE(field->selectedModel().value_or(""), QStringLiteral("m11"));
    QCOMPARE(readModelByProvider(*prefs_).value("big"), QStringLiteral("m11"));
  }

  void loadsAreNotSerialised() {
    // A change notice during a load starts another; the one that ends last wins.
    serveProfiles(twoProfiles());
    installComposerPickers({.preferences = prefs_, .voice = false});
    ChatInputField field;
    server_->canned("GET", "/api/v1/llm-profiles",
                    FakeResponse::json(200, Json::array({profile("prov-c", "Provider C", {"c1"})})));
    prefs_->remove("selected_provider");
    prefs_->remove("models_list");
    prefs_->remove("selected_model");
    ChatInputField::prefsChangedNotifier().set(ChatInputField::prefsChangedNotifier().value() + 1);
    ComposerExtras* extras = ComposerExtras::of(field);
    QTRY_COMPARE(extras->models().state().providers.size(), 1);
    QCOMPARE(extras->models().state().selectedProvider.value_or(""), QStringLiteral("prov-c"));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    serveProfiles(twoProfiles());
    installComposerPickers({.preferences = prefs_, .voice = false});
    QWidget host;
    host.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&host);
    v->addStretch(1);
    auto* field = new ChatInputField({}, &host);
    v->addWidget(field);
    host.resize(720, 640);
    host.show();
    QTRY_VERIFY(field->modelsLoaded());
    field->setupToggle()->click();
    field->finishAnimations();
    QCoreApplication::processEvents();
    const QString brightness = dark ? QStringLiteral("dark") : QStringLiteral("light");
    QVERIFY(saveRender(&host, QStringLiteral("composer-gallery"), QStringLiteral("pickers-") + brightness));

    ComposerExtras* extras = ComposerExtras::of(*field);
    std::unique_ptr<QMenu> menu(extras->providerPicker()->buildMenu());
    menu->adjustSize();
    QVERIFY(saveRender(menu.get(), QStringLiteral("composer-gallery"), QStringLiteral("provider-menu-") + brightness));
  }
};

HV_TEST_MAIN(ComposerModelsTest)
#include "test_composer_models.moc"
