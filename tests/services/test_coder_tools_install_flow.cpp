// The code-intelligence flow over a fake release CDN: the consent dialog, the progress
// dialog that follows the install and closes itself, hiding it while the install goes
// on, and "Not now".
#include "dialog_driver.h"
#include "fake_http_server.h"
#include "onboarding/ui/coder_tools_install_flow.h"
#include "platform/clock.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QByteArray kClient("#!/bin/sh\necho agent-lsp\n");

using Outcome = std::shared_ptr<std::optional<bool>>;

Outcome runInBackground(QWidget* context, CoderToolsService* service) {
  auto out = std::make_shared<std::optional<bool>>();
  [](QWidget* c, CoderToolsService* s, Outcome o) -> QCoro::Task<void> {
    *o = co_await CoderToolsInstallFlow::run(c, s);
  }(context, service, out);
  return out;
}

}  // namespace

class CoderToolsInstallFlowTest : public QObject {
  Q_OBJECT
  FakeHttpServer* cdn_ = nullptr;
  std::shared_ptr<DeferredReply> heldClient_;
  std::unique_ptr<QTemporaryDir> cache_;
  std::unique_ptr<CoderToolsService> service_;
  ManualClock clock_;

 private slots:
  void initTestCase() { AppFonts::load(); }
  void init() {
    cdn_ = new FakeHttpServer(this);
    QVERIFY(cdn_->listen());
    Json manifest = Json::object();
    manifest["client"]["version"] = "1.0.0";
    manifest["client"]["platforms"]["linux-x64"] =
        Json{{"url", (cdn_->baseUrl() + "/agent-lsp").toStdString()},
             {"sha256", QCryptographicHash::hash(kClient, QCryptographicHash::Sha256).toHex().toStdString()}};
    cdn_->canned("GET", "/lsp-manifest.json", FakeResponse::json(200, manifest));
    heldClient_.reset();
    cdn_->route("GET", "/agent-lsp", [this](const FakeRequest&) {
      return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> r) { heldClient_ = r; });
    });
    cache_ = std::make_unique<QTemporaryDir>();
    service_ = std::make_unique<CoderToolsService>(
        CoderToolsServiceOptions{.cacheDir = cache_->path(),
                                 .manifestUrl = cdn_->baseUrl() + "/lsp-manifest.json",
                                 .platformId = [] { return std::optional<QString>("linux-x64"); },
                                 .clock = &clock_});
  }
  void cleanup() {
    closeOpenDialogs();
    delete cdn_;
  }

  void notNowInstallsNothing() {
    QWidget window;
    window.show();
    Outcome result = runInBackground(&window, service_.get());
    ChoiceDialog* consent = waitForChoice("Add code intelligence");
    QVERIFY(consent);
    consent->reject();  // it cannot be dismissed
    QVERIFY(consent->isVisible());
    QVERIFY(press(consent, "Not now"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, false);
    QVERIFY(cdn_->requests().isEmpty());
  }

  void addInstallsWithProgress() {
    QWidget window;
    window.show();
    Outcome result = runInBackground(&window, service_.get());
    QVERIFY(press(waitForChoice("Add code intelligence"), "Add"));
    QVERIFY(QTest::qWaitFor([&] { return heldClient_ != nullptr; }, 5000));
    const auto dialogs = openDialogs<ProgressCardDialog>();
    QCOMPARE(dialogs.size(), 1);
    QPointer<ProgressCardDialog> progress = dialogs.first();
    QCOMPARE(progress->windowTitle(), QString("Adding code intelligence"));
    QCOMPARE(progress->step(), QString("Downloading code intelligence"));
    QCOMPARE(progress->fraction(), std::optional<double>(0.0));
    QCOMPARE(progress->detail(), QString("You can keep working — this continues in the background."));

    heldClient_->send(FakeResponse::text(200, kClient, "application/octet-stream"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, true);
    QVERIFY(QTest::qWaitFor([&] { return !progress || !progress->isVisible(); }, 5000));
    QCOMPARE(service_->installedPath(), std::optional<QString>(cache_->path() + "/agent-lsp"));
  }

  void hiddenProgressLetsTheInstallFinish() {
    QWidget window;
    window.show();
    Outcome result = runInBackground(&window, service_.get());
    QVERIFY(press(waitForChoice("Add code intelligence"), "Add"));
    QVERIFY(QTest::qWaitFor([&] { return heldClient_ != nullptr; }, 5000));
    QVERIFY(press(openDialogs<ProgressCardDialog>().first(), "Hide"));
    QVERIFY(QTest::qWaitFor([&] { return openDialogs<ProgressCardDialog>().isEmpty(); }, 5000));
    QVERIFY(!result->has_value());
    heldClient_->send(FakeResponse::text(200, kClient, "application/octet-stream"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, true);
    QVERIFY(QFileInfo::exists(cache_->path() + "/.installed"));
  }

  void screenshots() {
    QWidget host;
    host.resize(900, 700);
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      const QString mode = dark ? "dark" : "light";
      Outcome result = runInBackground(&host, service_.get());
      ChoiceDialog* consent = waitForChoice("Add code intelligence");
      QVERIFY(consent);
      consent->resize(consent->sizeHint());  // the test screen is smaller than a desktop's
      QCoreApplication::processEvents();
      QVERIFY(consent->grab().save(screenshotDir() + "/coder_tools_consent-" + mode + ".png"));
      press(consent, "Not now");
      QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));

      Observable<CoderToolsProgress> progress(CoderToolsProgress{"Downloading code intelligence", 0.35});
      QPointer<ProgressCardDialog> dialog = CoderToolsInstallFlow::unawaitedShow(&host, &progress, [] {});
      dialog->resize(dialog->sizeHint());
      QCoreApplication::processEvents();
      QVERIFY(dialog->grab().save(screenshotDir() + "/coder_tools_progress-" + mode + ".png"));
      dialog->done(0);
    }
  }
};

HV_TEST_MAIN(CoderToolsInstallFlowTest)
#include "test_coder_tools_install_flow.moc"
