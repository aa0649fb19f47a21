// The autopilot start banner: when it belongs above a project, how a refused start's
// reasons are read, which failures open the "Project Not Ready" dialog and which show
// a snack bar, and that a double press posts one start.
#include "api/api_exception.h"
#include "autopilot/ui/ceo_loop_start_banner.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "gallery.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

const char* kStart = "/api/v1/projects/p1/ceo/start";

/// The open not-ready dialog, if any.
CardDialog* notReadyDialog() {
  for (CardDialog* d : openDialogs<CardDialog>()) {
    if (d->objectName() == QLatin1String("ProjectNotReadyDialog")) return d;
  }
  return nullptr;
}

}  // namespace

class CeoLoopStartBannerTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  MemoryPreferences prefs_;
  std::unique_ptr<ProjectRecentStore> recent_;
  std::unique_ptr<ProjectCubit> projects_;
  std::unique_ptr<QWidget> window_;
  std::function<FakeResponse()> startReply_;

  _CeoLoopStartBanner* makeBanner(const QString& id = QStringLiteral("p1")) {
    window_ = std::make_unique<QWidget>();
    window_->resize(720, 200);
    auto* column = new QVBoxLayout(window_.get());
    auto* banner = new _CeoLoopStartBanner(id, false, projects_.get(), window_.get());
    column->addWidget(banner);
    column->addStretch(1);
    new SnackBarHost(window_.get());
    window_->show();
    return banner;
  }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    recent_ = std::make_unique<ProjectRecentStore>(&prefs_);
    projects_ = std::make_unique<ProjectCubit>(recent_.get());
    startReply_ = [] { return FakeResponse::json(200, Json{{"status", "running"}}); };
    server_->route("POST", "/api/v1/projects/{id}/ceo/start", [this](const FakeRequest&) { return startReply_(); });
    // The silent refresh after a start.
    server_->route("GET", "/api/v1/project/{id}", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"projectId", r.params.value("id").toStdString()}, {"name", "P1"}});
    });
    server_->route("GET", "/api/v1/project/{id}/plans",
                   [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server_->route("GET", "/api/v1/project/{id}/logs",
                   [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server_->route("GET", "/api/v1/projects/{id}/ceo/status", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"status", "running"}});
    });
  }

  void cleanup() {
    closeOpenDialogs();
    window_.reset();
    projects_.reset();
    server_.reset();
  }

  void shownFor_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("status");  // "" = no autopilot status
    QTest::addColumn<bool>("shown");
    QTest::newRow("no status") << "p1"
                               << "" << true;
    QTest::newRow("idle") << "p1"
                          << "idle" << true;
    QTest::newRow("unknown word counts as idle") << "p1"
                                                 << "sleeping" << true;
    QTest::newRow("home, idle") << "__default__"
                                << "idle" << false;
    QTest::newRow("home, no status") << "__default__"
                                     << "" << false;
    for (const char* s : {"running", "awaiting_approval", "executing", "completed", "failed", "blocked"})
      QTest::newRow(s) << "p1" << s << false;
  }
  void shownFor() {
    QFETCH(QString, projectId);
    QFETCH(QString, status);
    QFETCH(bool, shown);
    ProjectDetailLoaded loaded;
    loaded.project.projectId = projectId;
    if (!status.isEmpty()) {
      AutopilotState state;
      state.status = status;
      loaded.autopilotStatus = state;
    }
    QCOMPARE(_CeoLoopStartBanner::shownFor(loaded), shown);
  }

  void issuesParsing_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<std::optional<QStringList>>("issues");
    QTest::newRow("a text and a number") << R"({"issues":["Define the vision",3]})"
                                         << std::optional<QStringList>(QStringList{"Define the vision", "3"});
    QTest::newRow("empty list") << R"({"issues":[]})" << std::optional<QStringList>(QStringList{});
    QTest::newRow("other kinds written as JSON")
        << R"({"issues":[true,null,{"a":1},2.5]})"
        << std::optional<QStringList>(QStringList{"true", "null", R"({"a":1})", "2.5"});
    QTest::newRow("not a list") << R"({"issues":"Define the vision"})" << std::optional<QStringList>();
    QTest::newRow("no issues key") << R"({"error":"nope"})" << std::optional<QStringList>();
    QTest::newRow("a list body") << R"(["Define the vision"])" << std::optional<QStringList>();
    QTest::newRow("not JSON") << "<html>Bad Gateway</html>" << std::optional<QStringList>();
    QTest::newRow("empty") << "" << std::optional<QStringList>();
  }
  void issuesParsing() {
    QFETCH(QString, body);
    QFETCH(std::optional<QStringList>, issues);
    QCOMPARE(notReadyIssues(body), issues);
  }

  // Which failure opens the dialog: only a 4xx refusal that lists "issues".
  void startOutcome_data() {
    QTest::addColumn<int>("status");  // 0: the connection drops
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("bullets");
    QTest::addColumn<QString>("snack");  // empty: none
    QTest::newRow("400 with a text and a number") << 400 << QByteArray(R"({"issues":["Define the vision",3]})") << true
                                                  << QStringList{"• Define the vision", "• 3"} << "";
    QTest::newRow("422 with an empty list") << 422 << QByteArray(R"({"issues":[]})") << true << QStringList{} << "";
    QTest::newRow("400 not JSON") << 400 << QByteArray("nope") << false << QStringList{}
                                  << "Failed to start Autopilot: startAutopilot failed (HTTP 400)";
    QTest::newRow("409 issues not a list") << 409 << QByteArray(R"({"message":"Busy","issues":"x"})") << false
                                           << QStringList{} << "Failed to start Autopilot: Busy";
    QTest::newRow("401 even with issues") << 401 << QByteArray(R"({"issues":["x"]})") << false << QStringList{}
                                          << "Failed to start Autopilot: startAutopilot failed (HTTP 401)";
    QTest::newRow("403") << 403 << QByteArray(R"({"message":"Forbidden"})") << false << QStringList{}
                         << "Failed to start Autopilot: Forbidden";
    QTest::newRow("404") << 404 << QByteArray() << false << QStringList{}
                         << "Failed to start Autopilot: startAutopilot failed (HTTP 404)";
    QTest::newRow("500 with issues") << 500 << QByteArray(R"({"issues":["x"]})") << false << QStringList{}
                                     << "Failed to start Autopilot: startAutopilot failed (HTTP 500)";
    QTest::newRow("transport") << 0 << QByteArray() << false << QStringList{} << "Failed to start Autopilot: ";
    QTest::newRow("started") << 200 << QByteArray(R"({"status":"running"})") << false << QStringList{} << "";
  }
  void startOutcome() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, dialog);
    QFETCH(QStringList, bullets);
    QFETCH(QString, snack);
    startReply_ = [status, body] {
      if (status == 0) return FakeResponse::drop();
      return FakeResponse::text(status, body, "application/json");
    };
    auto* banner = makeBanner();
    QSignalSpy messages(banner, &_CeoLoopStartBanner::messageShown);
    QSignalSpy notReady(banner, &_CeoLoopStartBanner::notReadyShown);
    QTest::mouseClick(banner->startButton(), Qt::LeftButton);
    QTRY_VERIFY(!banner->isStarting());
    // The network layer itself resends a request whose connection closed unanswered.
    if (status != 0) QCOMPARE(server_->requestsTo(kStart).size(), 1);
    QCOMPARE(notReady.count(), dialog ? 1 : 0);
    CardDialog* shown = notReadyDialog();
    QCOMPARE(shown != nullptr, dialog);
    if (shown) {
      const QStringList texts = labelTexts(shown);
      QVERIFY(texts.contains("Project Not Ready"));
      QVERIFY(texts.contains("Before starting the Autopilot, the following must be completed:"));
      QStringList shownBullets;
      for (const QString& t : texts)
        if (t.startsWith("• ")) shownBullets << t;
      QCOMPARE(shownBullets, bullets);
      QVERIFY(press(shown, "OK"));
      QTRY_VERIFY(!notReadyDialog());
    }
    if (snack.isEmpty()) {
      QCOMPARE(messages.count(), 0);
    } else {
      QCOMPARE(messages.count(), 1);
      QVERIFY2(messages.first().first().toString().startsWith(snack), qPrintable(messages.first().first().toString()));
      QCOMPARE(SnackBarHost::of(banner)->currentText(), messages.first().first().toString());
    }
    QVERIFY(banner->startButton()->isEnabled());
  }

  void doublePressPostsOneStart() {
    std::shared_ptr<DeferredReply> pending;
    startReply_ = [&pending] {
      return FakeResponse::deferred([&pending](std::shared_ptr<DeferredReply> r) { pending = std::move(r); });
    };
    auto* banner = makeBanner();
    banner->startButton()->click();
    QVERIFY(banner->isStarting());
    QVERIFY(!banner->startButton()->isEnabled());
    (void)banner->startAutopilot();  // a second press queued before the button greyed out
    QTRY_VERIFY(pending);
    QTest::qWait(50);
    QCOMPARE(server_->requestsTo(kStart).size(), 1);
    pending->send(FakeResponse::json(200, Json{{"status", "running"}}));
    QTRY_VERIFY(!banner->isStarting());
    QCOMPARE(server_->requestsTo(kStart).size(), 1);
    QVERIFY(banner->startButton()->isEnabled());
  }

  void bannerGoneWhileStarting() {
    std::shared_ptr<DeferredReply> pending;
    startReply_ = [&pending] {
      return FakeResponse::deferred([&pending](std::shared_ptr<DeferredReply> r) { pending = std::move(r); });
    };
    QPointer<_CeoLoopStartBanner> banner = makeBanner();
    banner->startButton()->click();
    QTRY_VERIFY(pending);
    delete banner.data();
    pending->send(FakeResponse::json(400, Json{{"issues", Json::array({"x"})}}));
    QTest::qWait(100);
    QVERIFY(!notReadyDialog());
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(AppTheme::build(dark));
    auto* banner = makeBanner();
    banner->setDark(dark);
    QVERIFY(banner->startButton()->isVisible());
    QCOMPARE(banner->startButton()->text(), QStringLiteral("Start Autopilot"));
    QVERIFY(labelTexts(banner).contains(
        "Ready to plan autonomously? The Autopilot researches and proposes plans for your approval."));
    QVERIFY(saveRender(window_.get(), "screenshots/workspace", dark ? "ceo_banner_dark" : "ceo_banner_light"));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_MAIN(CeoLoopStartBannerTest)
#include "test_ceo_loop_start_banner.moc"
