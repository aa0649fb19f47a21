// The skills tab and the tag explorer over the development service's demo skills and
// tags, grabbed in light and dark into build/skills-gallery for people to look at: the
// board, a skill's SKILL.md and a script, the editor with its AI bar, the create form and
// the explorer of a tag. The board is walked with the keyboard audit.
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "notes/skills_cubit.h"
#include "notes/tags_cubit.h"
#include "notes/ui/focused_skill_editor.h"
#include "notes/ui/skill_controls.h"
#include "notes/ui/skill_detail_view.h"
#include "notes/ui/tag_explorer_overlay.h"
#include "notes/ui/workspace_skills_panel.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class SkillsGalleryTest : public QObject {
  Q_OBJECT
  DevServiceProcess service_;
  std::optional<BackendOverride> client_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() {
    client_.reset();
    AppTheme::apply(AppTheme::light());
  }

  void tab_data() { addLightAndDarkRows(); }
  void tab() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? "-dark" : "-light";
    SkillsCubit cubit;
    await(cubit.loadSkills(QStringLiteral("__default__")));
    Observable<int> add{0};
    WorkspaceSkillsPanel panel(&add, &cubit);
    panel.resize(1000, 640);
    panel.show();
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    _SkillsBoard* board = panel.board();
    QTRY_COMPARE(board->bodyKind(), QStringLiteral("cards"));
    QVERIFY(board->cards().size() >= 4);
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, "skills-gallery", "board" + suffix));
    const QList<KeyboardFinding> findings = auditKeyboard(&panel);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));

    // The release checklist: SKILL.md, then its script.
    skills::_SkillCard* release = nullptr;
    for (skills::_SkillCard* card : board->cards())
      if (card->skill().name == QLatin1String("release-checklist")) release = card;
    QVERIFY(release);
    release->click();
    QTRY_VERIFY(board->viewer() && !board->viewer()->isLoading());
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, "skills-gallery", "viewer-skillmd" + suffix));
    board->viewer()->_selectFile(QStringLiteral("scripts/run.sh"));
    QTRY_COMPARE(board->viewer()->viewerKind(), skills::SkillViewerKind::Code);
    QTest::qWait(200);  // the highlighting
    QVERIFY(saveRender(&panel, "skills-gallery", "viewer-code" + suffix));
    board->viewer()->_selectFile(QStringLiteral("assets/Logo.PNG"));
    QVERIFY(saveRender(&panel, "skills-gallery", "viewer-binary" + suffix));

    // The editor with the AI bar open.
    board->viewer()->editButton()->click();
    QVERIFY(board->editor());
    board->editor()->setAiBarOpen(true);
    board->editor()->aiField()->setText(QStringLiteral("add rollback steps"));
    QTest::qWait(250);
    QVERIFY(saveRender(&panel, "skills-gallery", "editor" + suffix));
    board->editor()->_sendAiInstruction();
    QTRY_VERIFY(board->editor()->isDirty());
    QVERIFY(saveRender(&panel, "skills-gallery", "editor-rewritten" + suffix));

    // The create form.
    board->openCreate();
    QVERIFY(saveRender(&panel, "skills-gallery", "create" + suffix));
    board->closeCreate();

    // The explorer of a tag.
    TagsCubit tags;
    QWidget window;
    window.resize(1000, 700);
    TagExplorerOverlay sheet(QStringLiteral("release"), &tags, dark, &window);
    QTRY_VERIFY(!sheet.isLoading());
    QVERIFY(sheet.headings().contains(QStringLiteral("Plans")));
    sheet.setHeightFactor(0.55);
    QVERIFY(saveRender(&sheet, "skills-gallery", "tag-explorer" + suffix));
  }
};

HV_TEST_MAIN(SkillsGalleryTest)
#include "test_skills_gallery.moc"
