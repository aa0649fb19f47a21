// The three edit sheets against a fake backend: the whole record each PUTs (the scope's
// loaded ids and categories carried through), the tech stack's own checks, the reload
// after a save, a failed save keeping what was typed, rows that never drop below one,
// Escape, and light and dark renders.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "theme/app_theme.h"
#include "vision/ui/vision_edit_sheets.h"
#include "vision/ui/vision_views.h"
#include "vision/vision_cubit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kSheetBase = QStringLiteral("/api/v1/project/p1");

ProjectScope sheetScope() {
  ProjectScope s;
  s.inScope = {ScopeItem{.id = "s1", .description = "Offline maps", .category = "core"},
               ScopeItem{.id = "s2", .description = "Sync", .category = "data"}};
  s.outOfScope = {ScopeItem{.id = "o1", .description = "Payments"}};
  s.boundaries = {"Android only"};
  s.openQuestions = {"Which tiles?"};
  return s;
}

}  // namespace

class VisionSheetsTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  [[nodiscard]] QList<FakeRequest> puts() const {
    QList<FakeRequest> out;
    for (const FakeRequest& r : server_->requests())
      if (r.method == "PUT") out << r;
    return out;
  }
  [[nodiscard]] int reads() const {
    int n = 0;
    for (const FakeRequest& r : server_->requests()) n += r.path == kSheetBase + "/milestones" ? 1 : 0;
    return n;
  }

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-sheets"), this);
    QVERIFY(server_->isListening());
    server_->canned("GET", kSheetBase + "/milestones", FakeResponse::json(200, Json::array()));
    for (const char* part : {"/vision", "/scope", "/tech-stack"})
      server_->canned("PUT", kSheetBase + part, FakeResponse::json(200, Json::object()));
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void visionBody_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("body");
    QTest::newRow("no vision yet")
        << false
        << R"({"visionStatement":"","problemStatement":"","targetUsers":[],"successMetrics":[],"constraints":[],"assumptions":[]})";
    QTest::newRow("edited")
        << true
        << R"({"visionStatement":"Maps","problemStatement":"","targetUsers":["Rangers"],"successMetrics":["1k"],"constraints":["Offline"],"assumptions":["Phones"]})";
  }
  void visionBody() {
    QFETCH(bool, loaded);
    QFETCH(QString, body);
    std::optional<ProjectVision> vision;
    if (loaded)
      vision = ProjectVision{.visionStatement = "Old",
                             .problemStatement = "Gone",
                             .targetUsers = {"Rangers", "Hikers"},
                             .successMetrics = {"1k"},
                             .constraints = {"Offline"},
                             .assumptions = {"Phones"}};
    VisionCubit cubit("p1");
    _VisionEditSheet sheet("p1", vision, &cubit, false);
    sheet.show();  // a sheet closed meanwhile would not reload
    QCOMPARE(sheet.users()->rowCount(), loaded ? 2 : 1);
    QCOMPARE(sheet.users()->addButton()->text(), QStringLiteral("Add item"));
    if (loaded) {
      sheet.visionField()->setPlainText("  Maps ");
      sheet.problemField()->setPlainText("   ");
      sheet.users()->field(1)->setText("   ");  // a row of spaces is not sent
    }
    await(sheet.save());
    QCOMPARE(puts().size(), 1);
    QCOMPARE(puts()[0].path, kSheetBase + "/vision");
    QCOMPARE(QString::fromUtf8(puts()[0].body), body);
    QTRY_COMPARE(reads(), 1);  // the view reads again
  }

  // Rows that came from loaded items keep their ids and categories, so saving an edit
  // never erases what the planner stored with them.
  void scopeBody() {
    VisionCubit cubit("p1");
    _ScopeEditSheet sheet("p1", sheetScope(), &cubit, false);
    QCOMPARE(sheet.inScope()->rowCount(), 2);
    sheet.inScope()->field(1)->setText(" Sync later ");
    sheet.inScope()->addButton()->click();
    sheet.inScope()->field(2)->setText("   ");
    sheet.inScope()->addButton()->click();  // left empty: not sent
    sheet.outOfScope()->removeRow(0);       // the only row stays
    QCOMPARE(sheet.outOfScope()->rowCount(), 1);
    sheet.outOfScope()->field(0)->setText("Ads");
    await(sheet.save());
    QCOMPARE(
        QString::fromUtf8(puts().value(0).body),
        QStringLiteral(
            R"({"inScope":[{"id":"s1","description":"Offline maps","category":"core"},{"id":"s2","description":"Sync later","category":"data"},{"description":""}],)"
            R"("outOfScope":[{"id":"o1","description":"Ads"}],"boundaries":["Android only"],"openQuestions":["Which tiles?"]})"));
  }

  void removingRows() {
    VisionCubit cubit("p1");
    _ScopeEditSheet sheet("p1", sheetScope(), &cubit, false);
    QVERIFY(!sheet.inScope()->removeButton(0)->isHidden());
    sheet.inScope()->removeButton(0)->click();
    QCOMPARE(sheet.inScope()->rowCount(), 1);
    QCOMPARE(sheet.inScope()->field(0)->text(), QStringLiteral("Sync"));
    QVERIFY(sheet.inScope()->removeButton(0)->isHidden());
    await(sheet.save());
    // The removed row's item is gone; the kept one still carries its id.
    QVERIFY(puts().value(0).body.startsWith(R"({"inScope":[{"id":"s2","description":"Sync","category":"data"}])"));
  }

  void techStackBody_data() {
    QTest::addColumn<QStringList>("rows");  // "category=choice"
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");  // empty: refused
    QTest::newRow("repeated category") << QStringList{" Language = Go", "DB=SQLite", "Language=Rust"} << ""
                                       << R"({"techStack":{"Language":"Rust","DB":"SQLite"}})";
    QTest::newRow("summary") << QStringList{"UI=Qt"} << " Native "
                             << R"({"techStack":{"UI":"Qt"},"summary":"Native"})";
    QTest::newRow("half rows dropped") << QStringList{"UI=", "=Qt", "DB=PG"} << ""
                                       << R"({"techStack":{"DB":"PG"}})";
    QTest::newRow("nothing whole") << QStringList{"UI=", "=Qt"} << "x"
                                   << "";
  }
  void techStackBody() {
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    VisionCubit cubit("p1");
    _TechStackEditSheet sheet("p1", std::nullopt, &cubit, false);
    QCOMPARE(sheet.rowCount(), 1);
    QVERIFY(sheet.removeButton(0)->isHidden());
    for (int i = 0; i < rows.size(); ++i) {
      if (i > 0) sheet.addRow();
      sheet.categoryField(i)->setText(rows[i].section('=', 0, 0));
      sheet.choiceField(i)->setText(rows[i].section('=', 1));
    }
    sheet.summaryField()->setPlainText(summary);
    QSignalSpy messages(&sheet, &_VisionSheetFrame::messageShown);
    await(sheet.save());
    if (body.isEmpty()) {
      QCOMPARE(puts().size(), 0);
      QCOMPARE(messages.value(0).value(0).toString(), QStringLiteral("Add at least one tech stack entry"));
      QVERIFY(!sheet.isSaving());
    } else {
      QCOMPARE(QString::fromUtf8(puts().value(0).body), body);
    }
  }

  void loadedStackFillsRows() {
    VisionCubit cubit("p1");
    _TechStackEditSheet sheet("p1", ProjectTechStack{.stack = {{"Language", "Go"}, {"DB", "PG"}}, .summary = "Fast"},
                              &cubit, false);
    QCOMPARE(sheet.rowCount(), 2);
    QCOMPARE(sheet.choiceField(1)->text(), QStringLiteral("PG"));
    sheet.summaryField()->clear();  // a cleared summary is left out
    await(sheet.save());
    QCOMPARE(QString::fromUtf8(puts().value(0).body), QStringLiteral(R"({"techStack":{"Language":"Go","DB":"PG"}})"));
  }

  void failedSaveKeepsTyping() {
    server_->canned("PUT", kSheetBase + "/vision", FakeResponse::json(500, Json{{"message", "down"}}));
    VisionCubit cubit("p1");
    QWidget window;
    auto* sheet = openVisionEditSheet(&window, "p1", std::nullopt, &cubit);
    QSignalSpy messages(sheet, &_VisionSheetFrame::messageShown);
    sheet->visionField()->setPlainText("Keep me");
    sheet->saveButton()->click();
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("Save failed: ApiException: down (Status: 500)"));
    QVERIFY(sheet->isVisible());
    QVERIFY(sheet->saveButton()->isEnabled());
    QCOMPARE(sheet->visionField()->toPlainText(), QStringLiteral("Keep me"));
    QCOMPARE(reads(), 0);
    sheet->close();
  }

  void saveClosesAndSecondPressIgnored() {
    std::shared_ptr<DeferredReply> held;
    server_->route("PUT", kSheetBase + "/scope", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { held = std::move(r); });
    });
    VisionCubit cubit("p1");
    QWidget window;
    QPointer<_ScopeEditSheet> sheet = openScopeEditSheet(&window, "p1", sheetScope(), &cubit);
    sheet->saveButton()->click();
    QTRY_VERIFY(held);
    QVERIFY(!sheet->saveButton()->isEnabled());
    (void)sheet->save();
    held->send(FakeResponse::json(200, Json::object()));
    QTRY_VERIFY(!sheet);  // closed (and deleted) after the save
    QTRY_COMPARE(reads(), 1);
    QCOMPARE(puts().size(), 1);
  }

  void escapeCloses_data() {
    QTest::addColumn<QString>("kind");
    for (const char* k : {"vision", "scope", "tech"}) QTest::newRow(k) << QString(k);
  }
  void escapeCloses() {
    QFETCH(QString, kind);
    VisionCubit cubit("p1");
    QWidget window;
    window.resize(800, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<_VisionSheetFrame> sheet;
    if (kind == "vision") sheet = openVisionEditSheet(&window, "p1", std::nullopt, &cubit);
    if (kind == "scope") sheet = openScopeEditSheet(&window, "p1", sheetScope(), &cubit);
    if (kind == "tech") sheet = openTechStackEditSheet(&window, "p1", std::nullopt, &cubit);
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    const auto findings = auditKeyboard(sheet);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet);
    QCOMPARE(puts().size(), 0);
  }

  void renders_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("kind");
    for (const bool dark : {false, true})
      for (const char* k : {"vision", "scope", "tech"})
        QTest::addRow("%s %s", k, dark ? "dark" : "light") << dark << QString(k);
  }
  void renders() {
    QFETCH(bool, dark);
    QFETCH(QString, kind);
    AppTheme::apply(AppTheme::build(dark));
    VisionCubit cubit("p1");
    std::unique_ptr<_VisionSheetFrame> sheet;
    if (kind == "vision")
      sheet = std::make_unique<_VisionEditSheet>(
          "p1", ProjectVision{.visionStatement = "Field maps that work without a signal", .targetUsers = {"Rangers"}},
          &cubit, dark);
    if (kind == "scope") sheet = std::make_unique<_ScopeEditSheet>("p1", sheetScope(), &cubit, dark);
    if (kind == "tech")
      sheet = std::make_unique<_TechStackEditSheet>(
          "p1", ProjectTechStack{.stack = {{"Language", "Kotlin"}, {"DB", "SQLite"}}}, &cubit, dark);
    sheet->resize(640, 560);
    QVERIFY(saveRender(sheet.get(), "screenshots/vision",
                       QStringLiteral("sheet_%1_%2").arg(kind, dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_MAIN(VisionSheetsTest)
#include "test_vision_sheets.moc"
