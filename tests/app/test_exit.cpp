// The process-wide services that run a thread of their own (the image loader's and the
// updater's network threads, the speech decoder's) go while the application object goes,
// a request still in flight included: a thread left running into the process's exit
// reaches libraries already torn down, and the process crashes on its way out.
#include "chat/pocketsphinx_recognizer.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "services/update_service.h"
#include "shared/ui/network_image_loader.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <cstdio>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

class ExitTest : public QObject {
  Q_OBJECT
 public:
  // A child of the application, so it still holds the requests open while the services go.
  FakeHttpServer* server = new FakeHttpServer(QCoreApplication::instance());
  std::vector<std::shared_ptr<DeferredReply>> held;

  QPointer<NetworkImageLoader> loader;
  QPointer<UpdateService> updates;
  QPointer<PocketSphinxRecognizer> speech;

 private slots:
  void theServicesAreBusyWhenTheApplicationGoes() {
    QVERIFY(server->listen());
    server->setFallback([this](const FakeRequest&) {
      return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> reply) { held.push_back(std::move(reply)); });
    });
    Env::overrideForTesting("releaseCdnBase", server->baseUrl() + "/cdn");

    loader = &NetworkImageLoader::instance();
    NetworkImageReply* image = loader->load(QUrl(server->baseUrl() + "/held.png"));
    QVERIFY(image);
    updates = &UpdateService::instance();
    auto check = updates->check();  // runs on by itself
    speech = &PocketSphinxRecognizer::instance();

    QTRY_COMPARE(held.size(), size_t(2));
    QCOMPARE(updates->status(), UpdateStatus::checking);
  }
};

}  // namespace

HV_TEST_CUSTOM_MAIN(argc, argv) {
  int status = 0;
  QPointer<NetworkImageLoader> loader;
  QPointer<UpdateService> updates;
  QPointer<PocketSphinxRecognizer> speech;
  {
    QApplication app(argc, argv);
    ExitTest test;
    status = QTest::qExec(&test, argc, argv);
    loader = test.loader;
    updates = test.updates;
    speech = test.speech;
  }
  const std::pair<const char*, bool> outlived[] = {
      {"the image loader", !loader.isNull()},
      {"the updater", !updates.isNull()},
      {"the speech recognizer", !speech.isNull()},
  };
  for (const auto& [name, alive] : outlived) {
    if (!alive) continue;
    std::fprintf(stderr, "FAIL!  : %s outlived the application object, its thread still running\n", name);
    status = 1;
  }
  return status;
}

#include "test_exit.moc"
