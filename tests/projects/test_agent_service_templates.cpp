// Starting a project from an agent-service template: the gate, the new-service dialog's answer,
// and the whole flow against a fake server with its snack bars.
#include "async_test.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "projects/templates/agent_service_templates.h"
#include "shared/ui/snack_bar_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

template <typename T>
T* waitForTemplatesDialog() {
  T* found = nullptr;
  [[maybe_unused]] const bool ok = QTest::qWaitFor(
      [&] {
        const auto open = openDialogs<T>();
        found = open.isEmpty() ? nullptr : open.first();
        return found != nullptr;
      },
      5000);
  return found;
}

}  // namespace

class AgentServiceTemplatesTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    closeOpenDialogs();
    delete server_;
  }

  void gate_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("logged");
    QTest::newRow("true") << 200 << QByteArray(R"({"canCreate":true})") << true << false;
    QTest::newRow("false") << 200 << QByteArray(R"({"canCreate":false})") << false << false;
    QTest::newRow("the text true") << 200 << QByteArray(R"({"canCreate":"true"})") << false << false;
    QTest::newRow("the number 1") << 200 << QByteArray(R"({"canCreate":1})") << false << false;
    QTest::newRow("missing") << 200 << QByteArray(R"({})") << false << false;
    QTest::newRow("failure") << 500 << QByteArray(R"({})") << false << true;
  }
  void gate() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    server_->canned("GET", "/api/v1/project/agent-service-template/can-create",
                    FakeResponse::text(status, reply, "application/json"));
    LogCapture log;
    QTEST(await(canUseAgentServiceTemplates()), "allowed");
    QTEST(log.contains("agent-service-template: gate check failed, hiding entry: "), "logged");
  }

  void spec_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("answer");
    QTest::newRow("all given, trimmed") << " news-agent "
                                        << " com.acme.news "
                                        << " 9000 "
                                        << "news-agent|com.acme.news|9000";
    QTest::newRow("blank port: the default") << "a"
                                             << ""
                                             << "  "
                                             << "a|<none>|8090";
    QTest::newRow("letters: the default") << "a"
                                          << ""
                                          << "80ab"
                                          << "a|<none>|8090";
    QTest::newRow("blank package: none") << "a"
                                         << "   "
                                         << "8090"
                                         << "a|<none>|8090";
    QTest::newRow("no range check") << "a"
                                    << ""
                                    << "99999"
                                    << "a|<none>|99999";
    QTest::newRow("blank name: no answer") << "   "
                                           << "p"
                                           << "1"
                                           << "<none>";
  }
  void spec() {
    QFETCH(QString, name);
    QFETCH(QString, package);
    QFETCH(QString, port);
    const auto answer = templateSpecFrom(name, package, port, agentServiceTemplates().first());
    const QString text =
        answer ? QStringList{answer->name, answer->package.value_or("<none>"), QString::number(answer->port)}.join('|')
               : QStringLiteral("<none>");
    QTEST(text, "answer");
  }

  void flow_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<bool>("created");
    QTest::newRow("created") << 200
                             << "Created \"news-agent\" from Agentic service (hv-agent-core). Open it and ask the "
                                "code-agent to add tools/agents."
                             << true;
    QTest::newRow("failed") << 500 << "Create failed: createAgentServiceTemplate failed (HTTP 500)" << false;
  }
  void flow() {
    QFETCH(int, status);
    server_->canned(
        "POST", "/api/v1/project/agent-service-template",
        FakeResponse::json(status, Json{{"project", Json{{"projectId", "proj-9"}, {"name", "news-agent"}}}}));
    QWidget window;
    window.resize(800, 600);
    auto* snacks = new SnackBarHost(&window);
    window.show();
    std::optional<std::optional<Project>> result;
    QCoro::connect(startProjectFromTemplate(&window), &window, [&](std::optional<Project> p) { result = p; });

    auto* gallery = waitForTemplatesDialog<_TemplateGalleryDialog>();
    QVERIFY(gallery);
    gallery->findChild<QPushButton*>("TemplateCard")->click();
    auto* spec = waitForTemplatesDialog<_TemplateSpecDialog>();
    QVERIFY(spec);
    QCOMPARE(spec->portField()->text(), QStringLiteral("8090"));
    // A blank name leaves the dialog open with its fields.
    spec->packageField()->setText("com.acme");
    spec->findChild<QPushButton*>("TemplateCreate")->click();
    QVERIFY(spec->isVisible());
    QCOMPARE(spec->packageField()->text(), QStringLiteral("com.acme"));
    spec->nameField()->setText("news-agent");
    spec->packageField()->setText("  ");
    spec->portField()->setText("");
    spec->findChild<QPushButton*>("TemplateCreate")->click();
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }));
    QCOMPARE(QString::fromUtf8(server_->requests().last().body),
             QStringLiteral(R"({"name":"news-agent","port":8090})"));
    QTEST(snacks->currentText(), "snack");
    QTEST(result->has_value(), "created");
    if (*result) QCOMPARE((*result)->projectId, QStringLiteral("proj-9"));
  }

  void cancelInTheGalleryEndsWithNothing() {
    QWidget window;
    window.show();
    std::optional<std::optional<Project>> result;
    QCoro::connect(startProjectFromTemplate(&window), &window, [&](std::optional<Project> p) { result = p; });
    auto* gallery = waitForTemplatesDialog<_TemplateGalleryDialog>();
    QVERIFY(gallery);
    QVERIFY(press(gallery, "Cancel"));
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }));
    QVERIFY(!result->has_value());
    QCOMPARE(server_->requests().size(), 0);
  }
};

HV_TEST_MAIN(AgentServiceTemplatesTest)
#include "test_agent_service_templates.moc"
