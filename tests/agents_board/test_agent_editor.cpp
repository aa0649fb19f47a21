// The agent editor against a fake server: its start step, the describe step's create,
// the bodies of saves and new drafts, the AI bar's request and answers, and answers that
// arrive after the editor closed.
#include "agents_board/agent_editor.h"
#include "agents_board/agent_editor_parts.h"
#include "async_test.h"
#include "dialog_driver.h"
#include "fake_backend.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json tools() {
  return Json::array({Json{{"key", "web"}, {"displayName", "Web"}, {"category", "research"}, {"available", true}},
                      Json{{"key", "sandbox"}, {"displayName", "Sandbox"}, {"category", "code"}, {"available", false}},
                      Json{{"key", "read"}, {"displayName", "Reader"}, {"category", "research"}, {"available", true}}});
}

AgentDraftRecord draft(QString description = "Helps", QString instruction = "Be kind",
                       QStringList scopes = {"CUSTOM", "PLANS"}, QStringList toolNames = {"gone", "web"}) {
  AgentDraftRecord d;
  d.name = "helper";
  d.description = std::move(description);
  d.instruction = std::move(instruction);
  d.contextScopes = std::move(scopes);
  d.toolNames = std::move(toolNames);
  return d;
}

template <typename T>
T* child(QWidget* root, const char* name) {
  T* w = root->findChild<T*>(QString::fromLatin1(name));
  if (!w) qWarning() << "no child" << name;
  return w;
}

void click(QWidget* root, const char* name) { child<QAbstractButton>(root, name)->click(); }

Json lastBody(FakeBackend* server) { return json::parse(server->requests().last().body); }

}  // namespace

class AgentEditorTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  int saved_ = 0;
  int closed_ = 0;

  std::unique_ptr<_AgentEditor> editor(std::optional<QString> name, std::optional<AgentDraftRecord> d,
                                       std::optional<QString> loadError = std::nullopt) {
    AgentEditorArgs a;
    a.agentName = std::move(name);
    a.draft = std::move(d);
    a.projectId = "p1";
    a.loadError = std::move(loadError);
    a.onSaved = [this] { ++saved_; };
    a.onClose = [this] { ++closed_; };
    auto e = std::make_unique<_AgentEditor>(std::move(a));
    e->resize(700, 800);
    e->show();
    return e;
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok"), this);
    server_->canned("GET", "/api/v1/agents/user/available-tools", FakeResponse::json(200, tools()));
    server_->canned("PUT", "/api/v1/agents/user/helper", FakeResponse::json(200, Json{{"updated", true}}));
    server_->canned("POST", "/api/v1/agents/user", FakeResponse::json(200, Json{{"agentName", "x"}}));
    server_->canned("POST", "/api/v1/agents/user/from-prompt", FakeResponse::json(200, Json{{"agentName", "x"}}));
    saved_ = closed_ = 0;
  }
  void cleanup() {
    closeOpenDialogs();
    delete server_;
  }

  void startStep_data() {
    QTest::addColumn<bool>("withName");
    QTest::addColumn<bool>("withDraft");
    QTest::addColumn<bool>("edit");
    QTest::newRow("new agent") << false << false << false;
    QTest::newRow("name without a draft") << true << false << false;
    QTest::newRow("draft without a name") << false << true << false;
    QTest::newRow("existing agent") << true << true << true;
  }
  void startStep() {
    QFETCH(bool, withName);
    QFETCH(bool, withDraft);
    auto e = editor(withName ? std::optional<QString>("helper") : std::nullopt,
                    withDraft ? std::optional<AgentDraftRecord>(draft()) : std::nullopt);
    QTEST(e->step() == _AgentEditor::_EditorStep::edit, "edit");
    QVERIFY(QTest::qWaitFor([&] { return e->availableTools().size() == 3; }));
    QVERIFY(!e->isDirty());
    if (e->step() == _AgentEditor::_EditorStep::edit) {
      QCOMPARE(e->selectedTools(), QStringList({"gone", "web"}));
      QCOMPARE(e->selectedSources(), QStringList({"CUSTOM", "PLANS"}));
      // Unknown keys count in the badges.
      QCOMPARE(e->findChild<QWidget*>("ToolsHeader")->accessibleDescription(), QStringLiteral("2 selected"));
    }
  }

  void unavailableToolsCannotBePicked() {
    auto e = editor("helper", draft());
    QVERIFY(QTest::qWaitFor([&] { return e->findChild<QAbstractButton*>("tool-sandbox") != nullptr; }));
    auto* sandbox = e->findChild<QAbstractButton*>("tool-sandbox");
    QVERIFY(!sandbox->isEnabled());
    QVERIFY(sandbox->toolTip().endsWith("\n⚠ Not connected"));
    sandbox->click();
    QVERIFY(!e->selectedTools().contains("sandbox"));
  }

  void blankPromptSendsNothing() {
    auto e = editor(std::nullopt, std::nullopt);
    child<QPlainTextEdit>(e.get(), "AgentPrompt")->setPlainText("   \n ");
    click(e.get(), "AgentCreate");
    QCOMPARE(e->errorText(), QStringLiteral("Please describe the agent first."));
    QCOMPARE(server_->requestCount("POST", "/api/v1/agents/user/from-prompt"), 0);
    // The next change of the prompt closes the banner.
    child<QPlainTextEdit>(e.get(), "AgentPrompt")->setPlainText("x");
    QCOMPARE(e->errorText(), QString());
  }

  void describeCreatesWithSelectionsInInsertionOrder() {
    auto e = editor(std::nullopt, std::nullopt);
    QVERIFY(QTest::qWaitFor([&] { return e->findChild<QAbstractButton*>("tool-read") != nullptr; }));
    click(e.get(), "scope-NOTES");
    click(e.get(), "scope-PLANS");
    e->findChildren<QAbstractButton*>("tool-read").first()->click();
    child<QPlainTextEdit>(e.get(), "AgentPrompt")->setPlainText("  A travel planner  ");
    QTest::keyClick(child<QPlainTextEdit>(e.get(), "AgentPrompt"), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return saved_ == 1; }));
    QCOMPARE(
        QString::fromUtf8(server_->requests().last().body),
        QStringLiteral(
            R"({"prompt":"A travel planner","projectId":"p1","contextScopes":["NOTES","PLANS"],"toolNames":["read"]})"));
  }

  void saveBodies_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("body");
    QTest::newRow("emptied description is sent as empty")
        << "Helps" << false << "empty-description"
        << R"({"description":"","instruction":"Be kind","contextScopes":["CUSTOM","PLANS"],"toolNames":["gone","web"]})";
    QTest::newRow("an empty description stays out")
        << "" << false << "instruction"
        << R"({"instruction":"Be brief","contextScopes":["CUSTOM","PLANS"],"toolNames":["gone","web"]})";
    QTest::newRow("unknown keys kept, additions last")
        << "Helps" << false << "add-notes"
        << R"({"description":"Helps","instruction":"Be kind","contextScopes":["CUSTOM","PLANS","NOTES"],"toolNames":["gone","web"]})";
    QTest::newRow("after a failed load the untouched lists stay out")
        << "Helps" << true << "instruction"
        << R"({"description":"Helps","instruction":"Be brief"})";
    QTest::newRow("after a failed load a changed list is sent")
        << "Helps" << true << "add-notes"
        << R"({"description":"Helps","instruction":"Be kind","contextScopes":["CUSTOM","PLANS","NOTES"]})";
  }
  void saveBodies() {
    QFETCH(QString, description);
    QFETCH(bool, standIn);
    QFETCH(QString, change);
    auto e = editor("helper", draft(description),
                    standIn ? std::optional<QString>("The agent could not be loaded") : std::nullopt);
    auto* save = child<QAbstractButton>(e.get(), "AgentSave");
    // Inert until something changes.
    save->click();
    QCOMPARE(server_->requestCount("PUT", "/api/v1/agents/user/helper"), 0);
    QVERIFY(!save->isEnabled());
    if (change == "empty-description") child<QPlainTextEdit>(e.get(), "AgentDescription")->setPlainText("  ");
    if (change == "instruction") child<QPlainTextEdit>(e.get(), "AgentInstruction")->setPlainText(" Be brief ");
    if (change == "add-notes") click(e.get(), "scope-NOTES");
    QVERIFY(e->isDirty());
    QCOMPARE(save->toolTip(), QStringLiteral("Save changes"));
    save->click();
    QVERIFY(QTest::qWaitFor([&] { return saved_ == 1; }));
    QTEST(QString::fromUtf8(server_->requests().last().body), "body");
  }

  // The header counts the ticked chips it shows: a kept scope without a chip is not one.
  void sourcesCountWhatIsShown() {
    auto e = editor("helper", draft("Helps", "Be kind", {"CUSTOM", "PLANS"}));
    auto* header = child<_SectionHeader>(e.get(), "SourcesHeader");
    QVERIFY(header);
    QCOMPARE(header->count(), 1);
    click(e.get(), "scope-NOTES");
    QCOMPARE(header->count(), 2);
  }

  void saveFailureShowsTheMessage() {
    server_->canned("PUT", "/api/v1/agents/user/helper", FakeResponse::json(500, Json::object()));
    auto e = editor("helper", draft());
    child<QPlainTextEdit>(e.get(), "AgentInstruction")->setPlainText("New");
    click(e.get(), "AgentSave");
    QVERIFY(QTest::qWaitFor([&] { return !e->errorText().isEmpty(); }));
    QCOMPARE(e->errorText(), QStringLiteral("Failed to update agent (HTTP 500)"));
    QCOMPARE(saved_, 0);
    QCOMPARE(child<QPlainTextEdit>(e.get(), "AgentInstruction")->toPlainText(), QStringLiteral("New"));
  }

  void aiEditSendsTheDraftAsJson_data() {
    QTest::addColumn<QString>("instructionBack");
    QTest::addColumn<QString>("instructionAfter");
    QTest::newRow("a new instruction is taken") << "Rewritten"
                                                << "Rewritten";
    QTest::newRow("an empty instruction keeps the user's") << ""
                                                           << "Say \"hi\"\\ then\nstop";
  }
  void aiEditSendsTheDraftAsJson() {
    QFETCH(QString, instructionBack);
    server_->canned(
        "POST", "/api/v1/agents/user/generate",
        FakeResponse::json(
            200, Json{{"name", ""}, {"description", "Better"}, {"instruction", json::toStd(instructionBack)}}));
    auto e = editor("helper", draft("A \"quoted\" \\ line\nbreak", "Say \"hi\"\\ then\nstop"));
    click(e.get(), "AgentAiToggle");
    auto* request = child<QLineEdit>(e.get(), "AgentAiRequest");
    request->setText("  shorter  ");
    QTest::keyClick(request, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return server_->requestCount("POST", "/api/v1/agents/user/generate") == 1; }));
    const Json body = lastBody(server_);
    QCOMPARE(body["description"].get<std::string>(), std::string("shorter"));
    const Json existing = json::parse(QByteArray::fromStdString(body["existingDraft"].get<std::string>()));
    // Valid JSON with the three keys in order, the texts trimmed and escaped.
    Json expected = Json::object();
    expected["name"] = "helper";
    expected["description"] = "A \"quoted\" \\ line\nbreak";
    expected["instruction"] = "Say \"hi\"\\ then\nstop";
    QCOMPARE(QString::fromUtf8(json::dump(existing)), QString::fromUtf8(json::dump(expected)));
    QVERIFY(QTest::qWaitFor([&] { return e->isDirty() && request->text().isEmpty(); }));
    QCOMPARE(child<QLineEdit>(e.get(), "AgentName")->text(), QStringLiteral("helper"));  // empty name kept
    QCOMPARE(child<QPlainTextEdit>(e.get(), "AgentDescription")->toPlainText(), QStringLiteral("Better"));
    QTEST(child<QPlainTextEdit>(e.get(), "AgentInstruction")->toPlainText(), "instructionAfter");
  }

  void newDraftCreatesWithProjectAndName() {
    auto e = editor("helper", draft("", "Be kind", {}, {}));
    e->setAgent(std::nullopt, std::nullopt);  // the board's add trigger while editing
    QCOMPARE(e->step(), _AgentEditor::_EditorStep::edit);
    auto* name = child<QLineEdit>(e.get(), "AgentName");
    QVERIFY(!name->isReadOnly());
    QVERIFY(!child<QWidget>(e.get(), "AgentDelete")->isVisibleTo(e.get()));
    QTest::keyClicks(name, "-two");
    click(e.get(), "AgentSave");
    QVERIFY(QTest::qWaitFor([&] { return saved_ == 1; }));
    QCOMPARE(QString::fromUtf8(server_->requests().last().body),
             QStringLiteral(R"({"displayName":"helper-two","instruction":"Be kind","projectId":"p1"})"));
  }

  void noSavedAfterClose() {
    std::shared_ptr<DeferredReply> held;
    server_->route("PUT", "/api/v1/agents/user/helper", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { held = std::move(r); });
    });
    auto e = editor("helper", draft());
    child<QPlainTextEdit>(e.get(), "AgentInstruction")->setPlainText("New");
    click(e.get(), "AgentSave");
    QVERIFY(QTest::qWaitFor([&] { return held != nullptr; }));
    click(e.get(), "AgentEditorClose");
    QCOMPARE(closed_, 1);
    held->send(FakeResponse::json(200, Json{{"updated", true}}));
    QTest::qWait(100);
    QCOMPARE(saved_, 0);
  }

  void trashAsksBeforeDeleting() {
    QStringList deleted;
    AgentEditorArgs a;
    a.agentName = "helper";
    a.draft = draft();
    a.onDelete = [&](const QString& n) { deleted << n; };
    _AgentEditor e(std::move(a));
    e.show();
    click(&e, "AgentDelete");
    ChoiceDialog* dialog = waitForChoice("Delete Agent?");
    QVERIFY(dialog);
    QVERIFY(press(dialog, "Delete"));
    QVERIFY(QTest::qWaitFor([&] { return deleted == QStringList({"helper"}); }));
  }
};

HV_TEST_MAIN(AgentEditorTest)
#include "test_agent_editor.moc"
