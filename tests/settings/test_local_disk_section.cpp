// The local disk section against a fake backend: the footprint card, the byte texts,
// the confirmation and removal of one item, and the failure cards and snack bars.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "settings/local_disk_cubit.h"
#include "settings/ui/local_disk_section.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {
Json sample() {
  return Json{
      {"items",
       Json::array(
           {{{"name", "hv-build-cache"},
             {"kind", "volume"},
             {"size", "1.2 GB"},
             {"detail", "Build cache of 3 projects"},
             {"reclaimCost", "the next build takes longer"}},
            {{"name", "hv-preview-web"}, {"kind", "container"}, {"size", 310}, {"detail", "Stopped 2 days ago"}}})},
      {"totalBytes", 1717986918.7},
      {"ceilingBytes", 21474836480LL},
      {"overCeiling", false}};
}

QStringList visibleTexts(QWidget* root) {
  QStringList texts;
  for (auto* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root) && !label->text().isEmpty()) texts << label->text();
  return texts;
}

QList<QPushButton*> removeButtons(QWidget* root) {
  QList<QPushButton*> buttons;
  for (auto* b : root->findChildren<QPushButton*>())
    if (b->text() == "Remove" && b->isVisibleTo(root)) buttons << b;
  return buttons;
}

}  // namespace

class LocalDiskSectionTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  Json footprint_;
  int footprintStatus_ = 200;

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::light()); }
  void init() {
    server_ = new FakeBackend(QStringLiteral("t"), this);
    QVERIFY(server_->isListening());
    footprint_ = sample();
    footprintStatus_ = 200;
    server_->route("GET", "/api/v1/local/footprint",
                   [this](const FakeRequest&) { return FakeResponse::json(footprintStatus_, footprint_); });
    server_->route("POST", "/api/v1/local/reclaim", [this](const FakeRequest& r) {
      const std::string name = r.json()["name"].get<std::string>();
      auto& items = footprint_["items"];
      for (auto it = items.begin(); it != items.end(); ++it)
        if ((*it)["name"] == name) {
          items.erase(it);
          return FakeResponse::json(200, Json{{"message", "Removed " + name}});
        }
      return FakeResponse::json(409, Json{{"message", "In use by a running build"}});
    });
  }
  void cleanup() { delete server_; }

  void humanBytes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("negative") << qint64(-5) << "0 B";
    QTest::newRow("bytes") << qint64(1023) << "1023 B";
    QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
    QTest::newRow("10 KB") << qint64(10240) << "10 KB";
    QTest::newRow("one below a mebibyte") << qint64(1048575) << "1024 KB";
    QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5.0 GB";
    QTest::newRow("beyond TB stays TB") << qint64(3) * 1024 * 1024 * 1024 * 1024 * 1024 << "3072 TB";
  }
  void humanBytes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(hv::humanBytes(bytes), text);
  }

  void rendersTheSampleInLightAndDark() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QWidget window;
      window.resize(640, 520);
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* section = new LocalDiskSection(nullptr, &window);
      layout->addWidget(section);
      window.show();
      QTRY_VERIFY(!section->cubit()->state().loading);
      const QStringList texts = visibleTexts(section);
      QVERIFY(texts.contains("Halvenor is using 1.6 GB of 20 GB."));
      QVERIFY(texts.contains("hv-build-cache"));
      QVERIFY(texts.contains("1.2 GB · Build cache of 3 projects · Removing it: the next build takes longer"));
      QVERIFY(texts.contains("310 · Stopped 2 days ago"));
      QVERIFY(!texts.contains("Nothing on this machine yet."));
      QCOMPARE(removeButtons(section).size(), 2);
      const QString dir = QDir::tempPath() + "/hv-shots";
      QDir().mkpath(dir);
      QVERIFY(window.grab().save(dir + (dark ? "/local_disk_dark.png" : "/local_disk_light.png")));
    }
  }

  void summaryVariants_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no items") << QByteArray(R"({"totalBytes":0,"ceilingBytes":1024})")
                              << QStringList{"Halvenor is using 0 B of 1.0 KB.", "Nothing on this machine yet."};
    QTest::newRow("over the ceiling")
        << QByteArray(R"({"items":[],"totalBytes":12884901888,"ceilingBytes":10737418240,"overCeiling":true})")
        << QStringList{"Halvenor is using 12 GB — above the 10 GB ceiling. Remove what you no longer need."};
    QTest::newRow("over as text is not over")
        << QByteArray(R"({"totalBytes":2048,"ceilingBytes":1024,"overCeiling":"true"})")
        << QStringList{"Halvenor is using 2.0 KB of 1.0 KB."};
    QTest::newRow("service error") << QByteArray(R"({"error":"The engine is not running"})")
                                   << QStringList{"The engine is not running"};
  }
  void summaryVariants() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    footprint_ = json::parse(body);
    LocalDiskSection section;
    section.resize(600, 400);
    section.show();
    QTRY_VERIFY(!section.cubit()->state().loading);
    const QStringList texts = visibleTexts(&section);
    for (const QString& t : expected) QVERIFY2(texts.contains(t), qPrintable(texts.join(" | ")));
  }

  void failedReadShowsTheCardAndKeepsTheList() {
    LocalDiskSection section;
    section.show();
    QTRY_VERIFY(!section.cubit()->state().loading);
    footprintStatus_ = 500;
    await(section.cubit()->refresh());
    const QStringList texts = visibleTexts(&section);
    QVERIFY(texts.contains("Could not read local usage: HTTP 500"));
    QVERIFY(texts.contains("hv-build-cache"));
    QVERIFY(!texts.join(" ").contains("Halvenor is using 1.6 GB"));
  }

  void removesAnItemAfterConfirmation() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* section = new LocalDiskSection(nullptr, &window);
    layout->addWidget(section);
    auto* snacks = new SnackBarHost(&window);
    window.resize(600, 480);
    window.show();
    QTRY_COMPARE(removeButtons(section).size(), 2);

    QString title, detail;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      title = box->text();
      detail = box->informativeText();
      for (auto* b : box->buttons())
        if (b->text() == "Remove") b->click();
    });
    removeButtons(section).at(0)->click();
    QCOMPARE(title, QStringLiteral("Remove hv-build-cache?"));
    QCOMPARE(detail, QStringLiteral("This removes only what Halvenor created — nothing of yours is touched.\n\nCost of "
                                    "removing it: the next build takes longer."));
    QVERIFY(section->findChild<QProgressBar*>("removingSpinner"));
    QSignalSpy shown(snacks, &SnackBarHost::messageShown);
    QTRY_COMPARE(snacks->currentText(), QStringLiteral("Removed hv-build-cache"));
    QTRY_COMPARE(removeButtons(section).size(), 1);
    const auto reclaim = server_->requestsTo("/api/v1/local/reclaim");
    QCOMPARE(reclaim.size(), 1);
    QVERIFY(reclaim.first().json() == (Json{{"name", "hv-build-cache"}, {"kind", "volume"}}));
    QCOMPARE(reclaim.first().header("Authorization"), QByteArray("Bearer t"));
    QCOMPARE(server_->requestsTo("/api/v1/local/footprint").size(), 2);
  }

  void cancelRemovesNothing() {
    LocalDiskSection section;
    section.show();
    QTRY_COMPARE(removeButtons(&section).size(), 2);
    QString detail;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      detail = box->informativeText();
      for (auto* b : box->buttons())
        if (b->text() == "Cancel") b->click();
    });
    removeButtons(&section).at(1)->click();
    QCOMPARE(detail, QStringLiteral("This removes only what Halvenor created. Nothing of yours is touched."));
    QTest::qWait(0);
    QCOMPARE(server_->requestsTo("/api/v1/local/reclaim").size(), 0);
    QCOMPARE(removeButtons(&section).size(), 2);
  }

  void refusedRemovalIsAFailure() {
    footprint_["items"].push_back({{"name", "ghost"}, {"kind", "volume"}});
    LocalDiskCubit cubit;
    await(cubit.refresh());
    // The fake service refuses names it does not hold: a non-2xx answer with a message.
    server_->route("POST", "/api/v1/local/reclaim", [](const FakeRequest&) {
      return FakeResponse::json(409, Json{{"message", "In use"}});
    });
    const ReclaimOutcome outcome = await(cubit.reclaim(cubit.state().items.last()));
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, QStringLiteral("Could not remove ghost: In use"));
    QCOMPARE(server_->requestsTo("/api/v1/local/footprint").size(), 2);  // read again all the same
    QVERIFY(!cubit.state().removing);
  }

  void sameNameShowsBothSpinners() {
    footprint_["items"] = Json::array({{{"name", "twin"}, {"kind", "volume"}}, {{"name", "twin"}, {"kind", "x"}}});
    std::shared_ptr<DeferredReply> pending;
    server_->route("POST", "/api/v1/local/reclaim", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { pending = std::move(r); });
    });
    LocalDiskSection section;
    section.show();
    QTRY_COMPARE(removeButtons(&section).size(), 2);
    auto task = section.cubit()->reclaim(section.cubit()->state().items.first());
    QCOMPARE(section.findChildren<QProgressBar*>("removingSpinner").size(), 2);
    QTRY_VERIFY(pending);
    pending->send(FakeResponse::json(200, Json::object()));
    const ReclaimOutcome outcome = await(std::move(task));
    QCOMPARE(outcome.text, QStringLiteral("Done"));
  }
};

HV_TEST_MAIN(LocalDiskSectionTest)
#include "test_local_disk_section.moc"
