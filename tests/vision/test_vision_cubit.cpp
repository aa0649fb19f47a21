// The vision container against a fake backend: what each read's answer makes of its
// part, the four reads on the wire together, the latest of overlapping loads winning,
// the checklist tick and its rollback, completing a milestone, and project-change notices.
#include "async_test.h"
#include "fake_backend.h"
#include "projects/project_change_notifier.h"
#include "vision/vision_cubit.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kVisionBase = QStringLiteral("/api/v1/project/p1");

Json cubitMilestones() {
  return Json::array({Json{{"milestoneId", "m1"},
                           {"title", "First"},
                           {"status", "planned"},
                           {"checklistItems", Json::array({Json{{"id", "c1"}, {"text", "one"}, {"done", false}},
                                                           Json{{"text", "no id"}, {"done", true}}})}},
                      Json{{"milestoneId", "m2"}, {"title", "Second"}, {"status", "completed"}}});
}

FakeResponse cubitAnswer(int status, const Json& body) {
  return status == 200 ? FakeResponse::json(200, body)
                       : FakeResponse::json(status, Json{{"message", status == 404 ? "missing" : "boom"}});
}

const VisionLoaded& cubitLoaded(const VisionCubit& cubit) {
  static const VisionLoaded none;
  const auto* loaded = std::get_if<VisionLoaded>(&cubit.state());
  return loaded ? *loaded : none;
}

}  // namespace

class VisionCubitTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  void serve(int vision, int scope, int stack, int milestones) {
    server_->canned("GET", kVisionBase + "/vision", cubitAnswer(vision, Json{{"visionStatement", "North"}}));
    server_->canned("GET", kVisionBase + "/scope",
                    cubitAnswer(scope, Json{{"inScope", Json::array({Json{{"id", "s1"}, {"description", "a"}}})}}));
    server_->canned("GET", kVisionBase + "/tech-stack",
                    cubitAnswer(stack, Json{{"techStackJson", R"({"Language":"Go"})"}}));
    server_->canned("GET", kVisionBase + "/milestones", cubitAnswer(milestones, cubitMilestones()));
  }

  [[nodiscard]] int count(const QByteArray& method, const QString& path) const {
    int n = 0;
    for (const FakeRequest& r : server_->requests()) n += (r.method == method && r.path == path) ? 1 : 0;
    return n;
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-vision"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  // Only 404 means "none yet"; any other failure marks the part, whose card then offers
  // Retry and no Edit.
  void readOutcomes_data() {
    QTest::addColumn<int>("vision");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("stack");
    QTest::addColumn<int>("milestones");
    QTest::newRow("all there") << 200 << 200 << 200 << 200;
    QTest::newRow("none yet") << 404 << 404 << 404 << 200;
    QTest::newRow("vision fails") << 500 << 200 << 200 << 200;
    QTest::newRow("scope fails") << 200 << 500 << 404 << 200;
    QTest::newRow("stack fails") << 404 << 200 << 503 << 200;
    QTest::newRow("milestones fail") << 200 << 200 << 200 << 500;
    QTest::newRow("all fail") << 500 << 500 << 500 << 500;
  }
  void readOutcomes() {
    QFETCH(int, vision);
    QFETCH(int, scope);
    QFETCH(int, stack);
    QFETCH(int, milestones);
    serve(vision, scope, stack, milestones);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    QVERIFY(std::holds_alternative<VisionLoaded>(cubit.state()));
    const VisionLoaded& l = cubitLoaded(cubit);
    QCOMPARE(l.vision.has_value(), vision == 200);
    QCOMPARE(l.scope.has_value(), scope == 200);
    QCOMPARE(l.techStack.has_value(), stack == 200);
    QCOMPARE(l.milestones.size(), milestones == 200 ? 2 : 0);
    QCOMPARE(l.failures.vision.has_value(), vision >= 500);
    QCOMPARE(l.failures.scope.has_value(), scope >= 500);
    QCOMPARE(l.failures.techStack.has_value(), stack >= 500);
    QCOMPARE(l.failures.milestones.has_value(), milestones >= 500);
    if (l.failures.vision) QVERIFY2(l.failures.vision->contains("500"), qPrintable(*l.failures.vision));
  }

  void fourReadsOverlap() {
    QList<std::shared_ptr<DeferredReply>> held;
    server_->setFallback([&held](const FakeRequest&) {
      return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> r) { held << std::move(r); });
    });
    VisionCubit cubit("p1");
    auto load = cubit.loadAll();
    // All four are waiting on the server at once, before any of them was answered.
    QTRY_COMPARE(held.size(), 4);
    QCOMPARE(cubit.state(), VisionState(VisionLoading{}));
    for (const auto& r : held) r->send(FakeResponse::json(404, Json{{"message", "none"}}));
    QTRY_VERIFY(std::holds_alternative<VisionLoaded>(cubit.state()));
    // Not one of them failed: 404 is "none yet", the milestone list's too.
    QCOMPARE(cubitLoaded(cubit).failures, VisionReadFailures{});
  }

  void everyLoadPassesThroughLoading() {
    serve(200, 200, 200, 200);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    QList<int> kinds;
    connect(&cubit, &CubitBase::changed, this, [&] { kinds << int(cubit.state().index()); });
    await(cubit.loadAll());
    QCOMPARE(kinds, (QList<int>{1, 2}));  // loading, then loaded: also a reload shows it loads
  }

  void staleLoadDropped() {
    std::shared_ptr<DeferredReply> slowVision;
    bool holdVision = true;
    serve(200, 200, 200, 200);
    server_->route("GET", kVisionBase + "/vision", [&](const FakeRequest&) {
      if (!holdVision) return FakeResponse::json(200, Json{{"visionStatement", "newer"}});
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { slowVision = std::move(r); });
    });
    VisionCubit cubit("p1");
    auto first = cubit.loadAll();
    QTRY_VERIFY(slowVision);
    holdVision = false;
    await(cubit.loadAll());
    QCOMPARE(cubitLoaded(cubit).vision->visionStatement, std::optional<QString>("newer"));
    // The older load's answer arrives last and is dropped.
    QSignalSpy changes(&cubit, &CubitBase::changed);
    slowVision->send(FakeResponse::json(200, Json{{"visionStatement", "older"}}));
    await(std::move(first));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(cubitLoaded(cubit).vision->visionStatement, std::optional<QString>("newer"));
  }

  void toggleChecklist_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("kept");
    QTest::newRow("saved") << 200 << true;
    QTest::newRow("refused") << 500 << false;
  }
  void toggleChecklist() {
    QFETCH(int, status);
    QFETCH(bool, kept);
    serve(200, 200, 200, 200);
    server_->canned("PUT", kVisionBase + "/milestones/m1", cubitAnswer(status, cubitMilestones()[0]));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    QList<int> kinds;
    connect(&cubit, &CubitBase::changed, this, [&] { kinds << int(cubit.state().index()); });
    auto task = cubit.toggleChecklist("m1", "c1", true);
    // The box moves before anything is sent.
    QVERIFY(cubitLoaded(cubit).milestones[0].checklistItems[0].done);
    QCOMPARE(count("PUT", kVisionBase + "/milestones/m1"), 0);
    await(std::move(task));
    QCOMPARE(count("PUT", kVisionBase + "/milestones/m1"), 1);
    const FakeRequest put = [&] {
      for (const FakeRequest& r : server_->requests())
        if (r.method == "PUT") return r;
      return FakeRequest{};
    }();
    QCOMPARE(put.json().dump(),
             (Json{{"checklistItems", Json::array({Json{{"id", "c1"}, {"text", "one"}, {"done", true}},
                                                   Json{{"text", "no id"}, {"done", true}}})}})
                 .dump());
    QCOMPARE(cubitLoaded(cubit).milestones[0].checklistItems[0].done, kept);
    // A refused save reloads: loading, then what the service holds.
    QCOMPARE(kinds, (kept ? QList<int>{2} : QList<int>{2, 1, 2}));
  }

  void itemWithoutIdMatchesNothing() {
    serve(200, 200, 200, 200);
    server_->canned("PUT", kVisionBase + "/milestones/m1", cubitAnswer(200, cubitMilestones()[0]));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    const VisionLoaded before = cubitLoaded(cubit);
    await(cubit.toggleChecklist("m1", "", false));
    QCOMPARE(cubitLoaded(cubit), before);
    QVERIFY(server_->requests().last().json()["checklistItems"][1]["done"] == Json(true));
  }

  void completeMilestone_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reloads");
    QTest::newRow("completed") << 200 << 1;
    QTest::newRow("refused") << 500 << 0;
  }
  void completeMilestone() {
    QFETCH(int, status);
    QFETCH(int, reloads);
    serve(200, 200, 200, 200);
    server_->canned("PUT", kVisionBase + "/milestones/m1", cubitAnswer(status, cubitMilestones()[0]));
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    const VisionState before = cubit.state();
    QSignalSpy changes(&cubit, &CubitBase::changed);
    await(cubit.completeMilestone("m1"));
    QCOMPARE(server_->requests().at(4).json().dump(), Json({{"status", "completed"}}).dump());
    QCOMPARE(count("GET", kVisionBase + "/milestones"), 1 + reloads);
    if (!reloads) {
      QCOMPARE(changes.count(), 0);
      QCOMPARE(cubit.state(), before);
    }
  }

  void reloadsOnProjectChangeUntilClosed() {
    serve(200, 200, 200, 200);
    VisionCubit cubit("p1");
    await(cubit.loadAll());
    ProjectChangeNotifier::instance().notify();
    QTRY_COMPARE(count("GET", kVisionBase + "/milestones"), 2);
    QTRY_VERIFY(std::holds_alternative<VisionLoaded>(cubit.state()));
    cubit.close();
    QSignalSpy delivered(&ProjectChangeNotifier::instance(), &ProjectChangeNotifier::onChanged);
    ProjectChangeNotifier::instance().notify();
    QVERIFY(delivered.wait());
    QCoreApplication::processEvents();
    QCOMPARE(count("GET", kVisionBase + "/milestones"), 2);
  }
};

HV_TEST_MAIN(VisionCubitTest)
#include "test_vision_cubit.moc"
