// The embedding selector: the selection after a load, the derived valid and changed
// values, the confirmation (Cancel sends nothing), what applying sends and says, and
// renders in light and dark.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "projects/embedding_selection.h"
#include "projects/ui/project_embedding_selector.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json options() {
  return Json::array(
      {Json{{"id", "small"}, {"label", "OpenAI small"}, {"api", "openai"}, {"model", "text-embedding-3-small"}},
       Json{{"id", "local"},
            {"label", "Local server"},
            {"api", "ollama"},
            {"model", "nomic-embed-text"},
            {"needsUrl", true},
            {"note", "Runs on your own machine."}},
       Json{{"id", "custom"}, {"label", "Custom model"}, {"api", "openai"}, {"needsModel", true}},
       Json{{"label", "no id: skipped"}}});
}

Json config(const std::string& source, const std::string& api, const std::string& model, const std::string& url = "") {
  Json c = {{"source", source}, {"api", api}, {"model", model}, {"dim", 1536}, {"options", options()}};
  if (!url.empty()) c["url"] = url;
  return c;
}

}  // namespace

class EmbeddingSelectorTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  Json config_;
  int setStatus_ = 200;
  QList<Json> sent_;
  QStringList confirmations_;
  bool answer_ = true;

  std::unique_ptr<ProjectEmbeddingSelector> makeSelector() {
    auto selector = std::make_unique<ProjectEmbeddingSelector>(
        "p1", nullptr, [this](QString title, QString text) -> QCoro::Task<bool> {
          confirmations_ << title + "|" + text;
          co_return answer_;
        });
    selector->resize(520, 200);
    await(selector->load());
    return selector;
  }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    config_ = config("default", "openai", "text-embedding-3-small");
    setStatus_ = 200;
    sent_.clear();
    confirmations_.clear();
    answer_ = true;
    server_->route("GET", "/api/v1/project/{id}/embedding-config",
                   [this](const FakeRequest&) { return FakeResponse::json(200, config_); });
    server_->route("POST", "/api/v1/project/{id}/embedding-config", [this](const FakeRequest& r) {
      sent_ << r.json();
      if (setStatus_ != 200) return FakeResponse::json(setStatus_, Json{{"error", "index busy"}});
      return FakeResponse::json(200, Json{{"status", "switched"}});
    });
  }
  void cleanup() { server_.reset(); }

  void changedAndValid_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("choose");  // "" keeps the loaded selection
    QTest::addColumn<QString>("typedModel");
    QTest::addColumn<QString>("typedUrl");
    QTest::addColumn<QString>("loadedId");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("changed");
    QTest::newRow("global, untouched") << "default"
                                       << "openai"
                                       << "x"
                                       << ""
                                       << ""
                                       << ""
                                       << "__default__" << true << false;
    QTest::newRow("override matching no option") << "project"
                                                 << "cohere"
                                                 << "embed-v3"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "__default__" << true << true;
    QTest::newRow("needs a model, blank") << "default"
                                          << "openai"
                                          << "x"
                                          << "custom"
                                          << "  "
                                          << ""
                                          << "__default__" << false << false;
    QTest::newRow("needs a model, typed") << "default"
                                          << "openai"
                                          << "x"
                                          << "custom"
                                          << "my-model"
                                          << ""
                                          << "__default__" << true << true;
    QTest::newRow("the active option unchanged") << "project"
                                                 << "openai"
                                                 << "text-embedding-3-small"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "small" << true << false;
    QTest::newRow("needs a server, blank") << "default"
                                           << "openai"
                                           << "x"
                                           << "local"
                                           << ""
                                           << ""
                                           << "__default__" << false << false;
    QTest::newRow("needs a server, typed") << "default"
                                           << "openai"
                                           << "x"
                                           << "local"
                                           << ""
                                           << "http://gpu:11434"
                                           << "__default__" << true << true;
  }
  void changedAndValid() {
    QFETCH(QString, source);
    QFETCH(QString, api);
    QFETCH(QString, model);
    QFETCH(QString, choose);
    QFETCH(QString, typedModel);
    QFETCH(QString, typedUrl);
    QFETCH(QString, loadedId);
    QFETCH(bool, valid);
    QFETCH(bool, changed);
    EmbeddingSelection s = EmbeddingSelection::loaded(
        EmbeddingConfig::fromJson(config(source.toStdString(), api.toStdString(), model.toStdString())));
    QCOMPARE(s.config->options.size(), 3);
    QCOMPARE(s.selectedId, loadedId);
    if (!choose.isEmpty()) s.selectedId = choose;
    s.modelField = typedModel;
    s.urlField = typedUrl;
    QCOMPARE(s.valid(), valid);
    QCOMPARE(s.changed(), changed);
  }

  void followingGlobalShowsDefault() {
    auto selector = makeSelector();
    QCOMPARE(selector->dropDown()->currentText(), QStringLiteral("Default (follow global)"));
    QVERIFY(!selector->applyButton()->isEnabled());
    QVERIFY(selector->activeHintText().endsWith("global default"));
    QCOMPARE(selector->activeHintText(), QStringLiteral("Active: text-embedding-3-small (1536d) · global default"));
  }

  void overrideWithoutOptionClearsOnApply() {
    config_ = config("project", "cohere", "embed-v3");
    auto selector = makeSelector();
    QCOMPARE(selector->dropDown()->currentText(), QStringLiteral("Default (follow global)"));
    QVERIFY(selector->activeHintText().endsWith("project override"));
    QVERIFY(selector->applyButton()->isEnabled());
    QSignalSpy messages(selector.get(), &ProjectEmbeddingSelector::messageShown);
    await(selector->apply());
    QCOMPARE(sent_.size(), 1);
    QVERIFY(sent_.first() == Json::parse("{\"clear\": true}"));
    QCOMPARE(confirmations_.first().section('|', 0, 0), QStringLiteral("Use global default?"));
    QCOMPARE(messages.first().at(0).toString(),
             QStringLiteral("Set to the global default — re-indexing this project."));
  }

  void applyingAModel() {
    auto selector = makeSelector();
    selector->dropDown()->setCurrentIndex(2);  // Local server: needs a server address
    emit selector->dropDown()->activated(2);
    QVERIFY(selector->urlField()->isVisibleTo(selector.get()));
    QVERIFY(!selector->applyButton()->isEnabled());
    QTest::keyClicks(selector->urlField(), " http://gpu:11434 ");
    QVERIFY(selector->applyButton()->isEnabled());
    await(selector->apply());
    QCOMPARE(sent_.size(), 1);
    Json expected = Json::object();
    expected["api"] = "ollama";
    expected["model"] = "nomic-embed-text";
    expected["url"] = "http://gpu:11434";
    QVERIFY2(sent_.first() == expected, sent_.first().dump().c_str());
    const QString confirmation = confirmations_.first();
    QCOMPARE(confirmation.section('|', 0, 0), QStringLiteral("Switch this project's model?"));
    QVERIFY(confirmation.contains("with Local server (one-time)"));
    QVERIFY(confirmation.endsWith("\n\nRuns on your own machine."));
    QCOMPARE(server_->requestsTo("/api/v1/project/p1/embedding-config").size(), 3);  // load, apply, reload
  }

  void cancelSendsNothing() {
    answer_ = false;
    auto selector = makeSelector();
    selector->dropDown()->setCurrentIndex(1);
    emit selector->dropDown()->activated(1);
    QVERIFY(selector->applyButton()->isEnabled());
    await(selector->apply());
    QCOMPARE(confirmations_.size(), 1);
    QVERIFY(sent_.isEmpty());
    QVERIFY(!selector->isBusy());
  }

  void failedApplyKeepsTheSelectorUsable() {
    setStatus_ = 500;
    auto selector = makeSelector();
    emit selector->dropDown()->activated(1);
    QSignalSpy messages(selector.get(), &ProjectEmbeddingSelector::messageShown);
    await(selector->apply());
    QVERIFY(messages.first().at(0).toString().startsWith("Switch failed: "));
    QVERIFY(!selector->isBusy());
    QVERIFY(selector->applyButton()->isEnabled());
  }

  void unavailable() {
    config_ = Json{{"error", "no index"}};
    auto selector = makeSelector();
    QCOMPARE(selector->statusText(), QStringLiteral("Code index unavailable (no index)."));
    server_.reset();  // offline
    ProjectEmbeddingSelector offline("p1");
    await(offline.load());
    QCOMPARE(offline.statusText(), QStringLiteral("Code index unavailable (offline)."));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    auto selector = makeSelector();
    selector->setAutoFillBackground(true);
    selector->show();
    emit selector->dropDown()->activated(2);
    QVERIFY(saveRender(selector.get(), "projects-gallery", "embedding" + suffix));
  }
};

HV_TEST_MAIN(EmbeddingSelectorTest)
#include "test_embedding_selector.moc"
