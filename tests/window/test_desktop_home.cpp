// The signed-in window: how it moves between home and project mode, the open-project
// requests of the callback server (the secret, the 3 s repeat filter), linking picked
// and dropped folders, the dividers' clamps, the footer's indexing texts, floating-input
// mode, the notes container of the workspace body and what goes with the window; and
// renders in light and dark (build/home-gallery/).
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/floating_chat_input.h"
#include "chat_window/chat_lists.h"
#include "desktop_home_rig.h"
#include "dialog_driver.h"
#include "files/ui/repo_browser_panel.h"
#include "gallery.h"
#include "log_capture.h"
#include "meetings/board_meeting_cubit.h"
#include "projects/project_change_notifier.h"
#include "projects/project_indexing_cubit.h"
#include "services/vision_chat_callback_server.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "window/ui/chat_agents_panel.h"
#include "window/ui/home_footer.h"
#include "window/ui/home_layout_rules.h"
#include "window/ui/home_rails.h"
#include "window/ui/title_bar.h"
#include "workspace/project_workspace_panel.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorosignal.h>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

using Steps = QStringList;

void run(DesktopHomeRig& rig, const QString& step) {
  DesktopHomeLayout& layout = rig.layout();
  if (step.startsWith(QLatin1String("open:"))) {
    const QString id = step.mid(5);
    await(layout.projects().selectProject(id));
    QTRY_VERIFY(rig.isOpen(id));
  } else if (step == QLatin1String("session")) {
    rig.chatWithSession();
  } else if (step == QLatin1String("home")) {
    await(layout.projects().closeProject());
    QTRY_VERIFY(rig.isOpen(QStringLiteral("__default__")));
  } else if (step == QLatin1String("reemit")) {
    const auto& open = std::get<ProjectDetailLoaded>(layout.projects().state());
    QSignalSpy changed(&layout.projects(), &CubitBase::changed);
    await(layout.projects().refreshDetailSilent(open.project.projectId));
    QVERIFY(changed.count() > 0);
  } else if (step == QLatin1String("list")) {
    await(layout.projects().loadProjects());
    QTRY_VERIFY(std::holds_alternative<ProjectsLoaded>(layout.projects().state()));
  }
}

AgentGroup group() {
  AgentGroup g;
  g.groupId = QStringLiteral("g1");
  g.name = QStringLiteral("Board");
  return g;
}

QCoro::Task<int> post(quint16 port, QByteArray auth, QByteArray body) {
  QNetworkAccessManager net;
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/open-project").arg(port)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  if (!auth.isEmpty()) request.setRawHeader("Authorization", auth);
  QNetworkReply* reply = net.post(request, body);
  co_await qCoro(reply, &QNetworkReply::finished);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();
  co_return status;
}

}  // namespace

class DesktopHomeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::light()); }

  // ---- mode transitions ----

  void modeTransitions_data() {
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("active");  // HomeCubit's project, "" for none
    QTest::addColumn<bool>("projectMode");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("chatKept");
    QTest::addColumn<bool>("homeResets");  // canvas, meeting and agent cleared
    QTest::addColumn<bool>("watching");
    QTest::addColumn<QStringList>("synced");
    QTest::newRow("start-up home") << Steps{} << "__default__" << false << "" << true << false << false
                                   << QStringList{};
    QTest::newRow("A") << Steps{"open:p1"} << "p1" << true << "p1" << true << false << true << QStringList{"p1"};
    QTest::newRow("A -> B, chat without a session")
        << Steps{"open:p1", "open:p2"} << "p2" << true << "p2" << true << false << false << QStringList{"p1", "p2"};
    QTest::newRow("A -> B, chat with a session and messages")
        << Steps{"open:p1", "session", "open:p2"} << "p2" << true << "p2" << false << false << false
        << QStringList{"p1", "p2"};
    QTest::newRow("B -> home") << Steps{"open:p2", "session", "home"} << "__default__" << false << "" << false << true
                               << false << QStringList{"p2"};
    QTest::newRow("A re-emitted") << Steps{"open:p1", "reemit"} << "p1" << true << "p1" << true << false << true
                                  << QStringList{"p1"};
    QTest::newRow("ProjectsLoaded") << Steps{"open:p1", "session", "list"} << "" << false << "" << false << true
                                    << false << QStringList{"p1"};
  }
  void modeTransitions() {
    QFETCH(Steps, steps);
    QFETCH(QString, active);
    QFETCH(bool, projectMode);
    QFETCH(QString, last);
    QFETCH(bool, chatKept);
    QFETCH(bool, homeResets);
    QFETCH(bool, watching);
    QFETCH(QStringList, synced);
    DesktopHomeRig rig;
    rig.f.chat->setPinnedHostPath(QStringLiteral("/work/left-over"));
    DesktopHomeLayout& layout = rig.start();
    QVERIFY(!rig.f.chat->pinnedHostPath());  // the home project clears the pinned folder
    // What the return home resets.
    rig.f.canvas.push(Json::object());
    rig.f.chat->setSelectedAgent(QStringLiteral("code-agent"));
    layout.meeting().selectGroup(group());
    for (const QString& step : steps) run(rig, step);
    const bool hadSession = steps.contains(QStringLiteral("session"));

    QCOMPARE(rig.f.home.repository().activeProjectId.value_or(QString()), active);
    QCOMPARE(rig.theme.state().isProjectMode, projectMode);
    QCOMPARE(layout.lastProjectId().value_or(QString()), last);
    if (hadSession) QCOMPARE(!rig.f.chat->getStateRepo().messages->isEmpty(), chatKept);
    QCOMPARE(rig.f.canvas.state().entries.empty(), homeResets);
    QCOMPARE(std::holds_alternative<BoardMeetingIdle>(layout.meeting().state()), homeResets);
    QCOMPARE(!rig.f.chat->getStateRepo().selectedAgentName.has_value(), homeResets);
    // The watches come from a walk on a worker; dropping them is immediate.
    if (watching)
      QTRY_VERIFY(layout.watcher().watchCount() > 0);
    else
      QCOMPARE(layout.watcher().watchCount(), 0);
    QCOMPARE(rig.synced, synced);
    QCOMPARE(layout.showsFilesRail(), projectMode);
    QCOMPARE(layout.titleBar()->showsBackToHome(), projectMode);
    // The callback server's active project follows the container.
    QCOMPARE(layout.openFilePath(), std::optional<QString>());
  }

  void aSwitchFollowsTheCodeIndex() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    run(rig, "open:p1");
    QTRY_VERIFY(rig.statusPolls > 0);
    QCOMPARE(layout.indexing().state().projectName, QStringLiteral("Atlas CRM"));
    // Home leaves the indexing container as it was (its polling ends by itself).
    run(rig, "home");
    QCOMPARE(layout.indexing().state().projectName, QStringLiteral("Atlas CRM"));
  }

  // ---- open-project requests ----

  void openRequestsRepeatFilter_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("gapsMs");  // before each request
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("the same id within 2.9 s") << QStringList{"p2", "p2"} << QList<int>{0, 2900} << QStringList{"p2"};
    QTest::newRow("the same id after 3 s") << QStringList{"p2", "p2"} << QList<int>{0, 3000} << QStringList{"p2", "p2"};
    QTest::newRow("A, B, A in quick succession")
        << QStringList{"p1", "p2", "p1"} << QList<int>{0, 100, 100} << QStringList{"p1", "p2", "p1"};
    QTest::newRow("an empty id") << QStringList{""} << QList<int>{0} << QStringList{};
    QTest::newRow("an id that climbs the path") << QStringList{".."} << QList<int>{0} << QStringList{};
  }
  void openRequestsRepeatFilter() {
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, gapsMs);
    QFETCH(QStringList, opened);
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    QStringList selected;
    connect(&layout.projects(), &CubitBase::changed, this, [&] {
      if (const auto* loading = std::get_if<ProjectDetailLoading>(&layout.projects().state()))
        selected << loading->projectId;
    });
    for (qsizetype i = 0; i < ids.size(); ++i) {
      rig.f.clock.advance(gapsMs[i]);
      rig.callbackServer.notifyOpenProject(ids[i]);
      QTest::qWait(30);
      if (!opened.isEmpty()) QTRY_VERIFY(!std::holds_alternative<ProjectDetailLoading>(layout.projects().state()));
    }
    QTest::qWait(30);
    QCOMPARE(selected, opened);
  }

  void postOpenProjectNeedsTheSecret() {
    DesktopHomeRig rig;
    await(rig.callbackServer.start());
    DesktopHomeLayout& layout = rig.start();
    QStringList selected;
    connect(&layout.projects(), &CubitBase::changed, this, [&] {
      if (const auto* loading = std::get_if<ProjectDetailLoading>(&layout.projects().state()))
        selected << loading->projectId;
    });
    const quint16 port = quint16(rig.callbackServer.port());
    QCOMPARE(await(post(port, "Bearer wrong", R"({"projectId":"p2"})")), 403);
    QCOMPARE(await(post(port, {}, R"({"projectId":"p2"})")), 403);
    QTest::qWait(50);
    QVERIFY(selected.isEmpty());
    const QByteArray bearer = "Bearer " + rig.callbackServer.launchSecret().toUtf8();
    QCOMPARE(await(post(port, bearer, R"({"projectId":"p2","projectName":"Harbor"})")), 200);
    QTRY_VERIFY(rig.isOpen(QStringLiteral("p2")));
    QCOMPARE(selected, QStringList{"p2"});
  }

  // ---- linking folders ----

  void linkNaming_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("openProject");  // "" for home
    QTest::addColumn<QString>("name");
    QTest::newRow("home, a folder") << "/home/ana/site"
                                    << ""
                                    << "site";
    QTest::newRow("home, a trailing separator") << "/home/ana/site/"
                                                << ""
                                                << "site";
    QTest::newRow("home, backslashes") << "C:\\work\\shop\\\\"
                                       << ""
                                       << "shop";
    QTest::newRow("home, only separators") << "///"
                                           << ""
                                           << "Project";
    QTest::newRow("a project open") << "/home/ana/site"
                                    << "Atlas CRM"
                                    << "Atlas CRM";
  }
  void linkNaming() {
    QFETCH(QString, path);
    QFETCH(QString, openProject);
    QFETCH(QString, name);
    std::optional<Project> open;
    if (!openProject.isEmpty()) {
      open = Project{};
      open->projectId = QStringLiteral("p1");
      open->name = openProject;
    }
    QCOMPARE(home_rules::linkNameFor(path, open), name);
  }

  void linkingAFolder_data() {
    QTest::addColumn<QString>("openFirst");
    QTest::addColumn<QString>("sentId");  // "" when none is sent
    QTest::addColumn<QString>("sentName");
    QTest::newRow("at home: a new project named after the folder") << ""
                                                                   << ""
                                                                   << "shop";
    QTest::newRow("a project open: linked to it under its name") << "p2"
                                                                 << "p2"
                                                                 << "Harbor docs";
  }
  void linkingAFolder() {
    QFETCH(QString, openFirst);
    QFETCH(QString, sentId);
    QFETCH(QString, sentName);
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    if (!openFirst.isEmpty()) run(rig, "open:" + openFirst);
    QTemporaryDir parent;
    const QString folder = parent.path() + "/shop";
    QVERIFY(QDir().mkpath(folder));
    rig.pickedFolder = folder + "/";
    await(layout._openFolder());
    const auto links = rig.f.server.requestsTo("/api/v1/project/link");
    QCOMPARE(links.size(), 1);
    const Json body = links[0].json();
    QCOMPARE(QString::fromStdString(body.value("projectId", std::string())), sentId);
    QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), sentName);
    QCOMPARE(rig.f.chat->pinnedHostPath(), std::optional<QString>(folder + "/"));
    QVERIFY(layout.filesOpen());
    QTRY_VERIFY(layout.repoBrowser());
    QVERIFY(layout.repoBrowser()->key().startsWith(QLatin1String("left-repos-")));
    // The re-linked folder is watched at once.
    QTRY_VERIFY(layout.watcher().watchCount() > 0);
  }

  void aPickedFileLinksItsFolder() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    QTemporaryDir dir;
    QFile file(dir.path() + "/notes.md");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    rig.pickedFile = file.fileName();
    await(layout._openFile());
    const auto links = rig.f.server.requestsTo("/api/v1/project/link");
    QCOMPARE(links.size(), 1);
    QCOMPARE(QString::fromStdString(links[0].json()["hostProjectPath"].get<std::string>()), dir.path());
    // A cancelled picker does nothing.
    rig.pickedFile.reset();
    await(layout._openFile());
    QCOMPARE(rig.f.server.requestsTo("/api/v1/project/link").size(), 1);
  }

  // Through the menu and the platform's own picker, as a user does it: the folder is
  // linked and opened as a project; a file's folder is, and the file shows.
  void theMenusPickersOpenWhatWasChosen_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("file");
    QTest::newRow("Open Folder") << "open_folder" << false;
    QTest::newRow("Open File") << "open_file" << true;
  }
  void theMenusPickersOpenWhatWasChosen() {
    QFETCH(QString, item);
    QFETCH(bool, file);
    DesktopHomeRig rig;
    rig.realPickers = true;
    DesktopHomeLayout& layout = rig.start();
    QTemporaryDir parent;
    const QString folder = parent.path() + "/shop";
    QVERIFY(QDir().mkpath(folder));
    const QString notes = folder + "/notes.md";
    QFile text(notes);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("# Notes\n");
    text.close();

    QAction* action = nullptr;
    for (QAction* a : layout.titleBar()->menu()->actions())
      if (a->data().toString() == item) action = a;
    QVERIFY(action);
    action->trigger();
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialogs<QFileDialog>().value(0)) != nullptr);
    dialog->setDirectory(file ? folder : parent.path());
    dialog->selectFile(file ? notes : folder);
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept checks the choice

    QTRY_COMPARE(rig.f.server.requestsTo("/api/v1/project/link").size(), 1);
    const Json body = rig.f.server.requestsTo("/api/v1/project/link")[0].json();
    QCOMPARE(QDir(QString::fromStdString(body["hostProjectPath"].get<std::string>())).canonicalPath(),
             QDir(folder).canonicalPath());
    QTRY_VERIFY(rig.isOpen(QStringLiteral("linked-1")));
    QTRY_VERIFY(layout.filesOpen());
    if (file) {
      QTRY_VERIFY(layout.openFilePath().has_value());
      QCOMPARE(QFileInfo(*layout.openFilePath()).canonicalFilePath(), QFileInfo(notes).canonicalFilePath());
    } else {
      QVERIFY(!layout.openFilePath().has_value());
    }
    // The picker is gone once answered.
    QTRY_VERIFY(openDialogs<QFileDialog>().isEmpty());
  }

  void aLinkFailureLeavesPinAndRail() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    rig.failLinks = true;
    rig.f.chat->setPinnedHostPath(QStringLiteral("/work/kept"));
    QTemporaryDir dir;
    await(layout._linkAndOpenRepos(dir.path()));
    QCOMPARE(rig.f.chat->pinnedHostPath(), std::optional<QString>(QStringLiteral("/work/kept")));
    QVERIFY(!layout.filesOpen());
    QVERIFY(rig.isOpen(QStringLiteral("__default__")));
    auto* host = SnackBarHost::of(&layout);
    QVERIFY(host);
    QVERIFY(host->currentText().startsWith(QStringLiteral("⚠️ Could not open folder: ")));
  }

  // ---- dropping ----

  void drop_data() {
    QTest::addColumn<QStringList>("items");  // relative to a temp dir; "dir/" is a folder
    QTest::addColumn<QString>("linked");     // relative; "-" for nothing
    QTest::newRow("a folder") << QStringList{"site/"} << "site";
    QTest::newRow("a file") << QStringList{"site/index.html"} << "site";
    QTest::newRow("several: only the first") << QStringList{"docs/", "site/"} << "docs";
    QTest::newRow("nothing") << QStringList{} << "-";
  }
  void drop() {
    QFETCH(QStringList, items);
    QFETCH(QString, linked);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + "/site"));
    QVERIFY(QDir().mkpath(dir.path() + "/docs"));
    QFile(dir.path() + "/site/index.html").open(QIODevice::WriteOnly);
    QList<QUrl> urls;
    for (const QString& item : items) urls << QUrl::fromLocalFile(dir.path() + "/" + item);
    const std::optional<QString> folder = home_rules::folderForDrop(urls);
    if (linked == "-") {
      QVERIFY(!folder);
    } else {
      QCOMPARE(folder, std::optional<QString>(QDir(dir.path()).filePath(linked)));
    }
  }

  void aDropOnTheWorkspaceLinksTheFolder() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + "/site"));
    layout._handleBodyDrop({QUrl::fromLocalFile(dir.path() + "/site"), QUrl::fromLocalFile(dir.path())});
    QTRY_VERIFY(rig.isOpen(QStringLiteral("linked-1")));
    QTRY_VERIFY(layout.filesOpen());
    const auto links = rig.f.server.requestsTo("/api/v1/project/link");
    QCOMPARE(links.size(), 1);
    QCOMPARE(QString::fromStdString(links[0].json()["name"].get<std::string>()), QStringLiteral("site"));
    QVERIFY(!layout.workspaceBox()->dropHover());
  }

  // ---- dividers ----

  void clamps_data() {
    QTest::addColumn<bool>("chat");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("delta");
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("expected");
    QTest::newRow("chat: left widens") << true << 360.0 << -100.0 << 1280.0 << 460.0;
    QTest::newRow("chat: stops at 280") << true << 360.0 << 200.0 << 1280.0 << 280.0;
    QTest::newRow("chat: stops at 70 %") << true << 360.0 << -1000.0 << 1280.0 << 896.0;
    QTest::newRow("chat: crossed bounds keep the width") << true << 360.0 << -50.0 << 390.0 << 360.0;
    QTest::newRow("files: right widens") << false << 300.0 << 100.0 << 1280.0 << 400.0;
    QTest::newRow("files: stops at 220") << false << 300.0 << -200.0 << 1280.0 << 220.0;
    QTest::newRow("files: stops at 50 %") << false << 300.0 << 1000.0 << 1280.0 << 640.0;
    QTest::newRow("files: crossed bounds keep the width") << false << 300.0 << 50.0 << 430.0 << 300.0;
  }
  void clamps() {
    QFETCH(bool, chat);
    QFETCH(double, width);
    QFETCH(double, delta);
    QFETCH(double, window);
    QFETCH(double, expected);
    const double got = chat ? home_rules::chatWidthAfterDrag(width, delta, window)
                            : home_rules::filesWidthAfterDrag(width, delta, window);
    QCOMPARE(got, expected);
  }

  void draggingResizesTheColumns() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start({1200, 800});
    layout.dragChatDivider(-2000);
    QCOMPARE(layout.chatWidth(), 840.0);
    QTRY_COMPARE(layout.chatPanel()->parentWidget()->width(), 840);
    run(rig, "open:p1");
    layout.setFilesOpen(true);
    layout.dragFilesDivider(-500);
    QCOMPARE(layout.filesWidth(), 220.0);
  }

  // ---- footer ----

  void indicatorTexts_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("eta");  // -1: none
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("snackMs");
    QTest::newRow("hidden") << int(IndexPhase::hidden) << -1 << qint64(-1) << ""
                            << "" << 3000;
    QTest::newRow("preparing, no figure")
        << int(IndexPhase::preparing) << -1 << qint64(-1) << "Preparing knowledge base…"
        << "Preparing knowledge base for Atlas" << 3000;
    QTest::newRow("preparing, a figure") << int(IndexPhase::preparing) << 42 << qint64(-1) << "Indexing 42%"
                                         << "Indexing Atlas: 5 / 12 files (42%)" << 3000;
    QTest::newRow("preparing, a figure and time left")
        << int(IndexPhase::preparing) << 42 << qint64(90) << "Indexing 42% · ~1m left"
        << "Indexing Atlas: 5 / 12 files (42%), ~1m left" << 3000;
    QTest::newRow("built") << int(IndexPhase::built) << 100 << qint64(-1) << ""
                           << "Knowledge base ready for Atlas" << 3000;
    QTest::newRow("failed") << int(IndexPhase::failed) << -1 << qint64(-1) << ""
                            << "Indexing failed for Atlas. The host file helper (HalvenorBridge on port 8811) may not "
                               "be running — it's what lets indexing read your folder. Re-drop the folder once it "
                               "is up."
                            << 6000;
  }
  void indicatorTexts() {
    QFETCH(int, phase);
    QFETCH(int, percent);
    QFETCH(qint64, eta);
    QFETCH(QString, label);
    QFETCH(QString, tooltip);
    QFETCH(int, snackMs);
    IndexingState state{.phase = IndexPhase(phase), .projectName = "Atlas", .percent = percent};
    if (eta >= 0) state.etaSeconds = eta;
    state.filesDone = 5;
    state.filesTotal = 12;
    const home_rules::IndexingLook look = home_rules::indexingLook(state);
    QCOMPARE(look.label, label);
    QCOMPARE(look.tooltip, tooltip);
    QCOMPARE(look.snackMs, snackMs);
    QCOMPARE(look.progress.has_value(), phase == int(IndexPhase::preparing) && percent >= 0);
  }

  void theFooterFollowsIndexing() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    IndexingIndicator* indicator = layout.footer()->indicator();
    QVERIFY(indicator->isHidden());
    run(rig, "open:p1");
    QTRY_COMPARE(indicator->labelText(), QStringLiteral("Indexing 40% · ~1m left"));
    QVERIFY(indicator->isVisible());
    indicator->click();
    QCOMPARE(SnackBarHost::of(&layout)->currentText(), indicator->look().tooltip);
  }

  // ---- floating input, settings and notes ----

  void floatingModeKeepsTheChatWidth() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    layout.dragChatDivider(-100);
    QVERIFY(layout.showsChatColumn());
    rig.f.settings->toggleFloatingInputMode();
    QVERIFY(!layout.showsChatColumn());
    FloatingChatInput* card = layout.floatingInput();
    QVERIFY(card);
    QCOMPARE(card->parentWidget()->objectName(), QStringLiteral("HomeBody"));
    // Text for the composer lands in the card the user sees.
    rig.f.chat->composerPrefill.set(QStringLiteral("Summarise the plan"));
    QCOMPARE(card->composer()->textBox()->toPlainText(), QStringLiteral("Summarise the plan"));
    // Laid over the settings page too.
    layout.openSettings(std::nullopt);
    QVERIFY(layout.floatingInput());
    layout.closeSettings();
    rig.f.settings->toggleFloatingInputMode();
    QTRY_VERIFY(!layout.floatingInput());
    QVERIFY(layout.showsChatColumn());
    QCOMPARE(layout.chatWidth(), 460.0);
  }

  void settingsReplaceTheBodyAndNotesStartAnew() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    QPointer<NotesBaseCubit> first = layout.notes();
    QVERIFY(first);
    QTRY_VERIFY(std::holds_alternative<NotesLoaded>(first->state()));
    layout.setChatOpen(false);
    layout.openSettings(QStringLiteral("updates"));
    QVERIFY(layout.settingsPage());
    QCOMPARE(layout.settingsPage()->objectName(), QStringLiteral("settings:updates"));
    QVERIFY(!layout.notes());
    QVERIFY(!layout.showsChatColumn());
    QVERIFY(!layout.footer()->isVisible());
    // The bar's settings button keeps the section; the page's back arrow closes it.
    layout.settingsPage()->goBack();
    QVERIFY(!layout.settingsOpen());
    QVERIFY(layout.notes());
    QVERIFY(layout.notes() != first.data());
    QTRY_VERIFY(first.isNull());
    QVERIFY(!layout.chatOpen());  // open states kept
    QVERIFY(layout.footer()->isVisible());
  }

  // However the settings open, the window's title bar and its buttons stay above them,
  // and Escape goes back as the arrow does.
  void settingsKeepTheTitleBarAndEscapeGoesBack_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("section");
    QTest::newRow("the bar's Settings") << "bar"
                                        << "null";
    QTest::newRow("the chat's add provider") << "chat"
                                             << "providers";
  }
  void settingsKeepTheTitleBarAndEscapeGoesBack() {
    QFETCH(QString, from);
    QFETCH(QString, section);
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    if (from == "bar") {
      layout.titleBar()->settingsButton()->click();
    } else {
      ChatLists* lists = layout.findChild<ChatLists*>();
      QVERIFY(lists);
      emit lists->addProviderRequested();
    }
    QTRY_VERIFY(layout.settingsOpen());
    SettingsPage* page = layout.settingsPage();
    QVERIFY(page);
    QCOMPARE(page->objectName(), "settings:" + section);
    QTRY_VERIFY(page->isVisible());
    QVERIFY(layout.titleBar()->isVisible());
    QVERIFY(layout.titleBar()->closeButton()->isVisible());
    // No other settings page lies over the window.
    QCOMPARE(layout.window()->findChildren<SettingsPage*>().size(), 1);
    const QRect bar(layout.titleBar()->mapTo(layout.window(), QPoint(0, 0)), layout.titleBar()->size());
    const QRect shown(page->mapTo(layout.window(), QPoint(0, 0)), page->size());
    QVERIFY(!bar.intersects(shown));
    QTest::keyClick(page, Qt::Key_Escape);
    QVERIFY(!layout.settingsOpen());
  }

  void bellOpensTheCanvasOfItsProject() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    layout.openSettings(std::nullopt);
    QSignalSpy requests(&layout.canvasRequest(), &ObservableBase::changed);
    await(layout.onOpenCanvas(QStringLiteral("p2")));
    QVERIFY(rig.isOpen(QStringLiteral("p2")));
    QVERIFY(!layout.settingsOpen());
    // The workspace took the request and set it back.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(layout.canvasRequest().value(), std::optional<QString>());
  }

  void noticesOpenTheChatAndFiles() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    run(rig, "open:p1");
    layout.setChatOpen(false);
    VisionChatCallbackServer::instance().notify();
    QTRY_VERIFY(layout.chatOpen());
    rig.fileOpener.open(QString());
    rig.fileOpener.open(rig.linked.path() + "/README.md");
    QTRY_VERIFY(layout.openFilePath().has_value());
    QCOMPARE(*layout.openFilePath(), rig.linked.path() + "/README.md");
    QVERIFY(layout.filesOpen());
    QCOMPARE(layout.workspace()->page(), ProjectWorkspacePanel::Page::File);
  }

  void theRailsFollowTheProject() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    QVERIFY(!layout.showsFilesRail());
    run(rig, "open:p1");
    QVERIFY(layout.collapsedFilesRail()->isVisibleTo(&layout));
    layout.collapsedFilesRail()->showFiles()->click();
    QVERIFY(layout.filesOpen());
    QCOMPARE(layout.repoBrowser()->key(), QStringLiteral("left-repos-p1"));
    const int before = layout.settingsRequests().value();
    layout.repoBrowser()->settingsButton()->click();
    QCOMPARE(layout.settingsRequests().value(), before + 1);
    QCOMPARE(layout.workspace()->page(), ProjectWorkspacePanel::Page::Settings);
    // Both buttons of the folded chat rail open the side panel.
    for (int i = 0; i < 2; ++i) {
      layout.setChatOpen(false);
      RailButton* button = i == 0 ? layout.collapsedRail()->showChat() : layout.collapsedRail()->showHistory();
      button->click();
      QVERIFY(layout.chatOpen());
    }
    run(rig, "open:p2");
    QCOMPARE(layout.repoBrowser()->key(), QStringLiteral("left-repos-p2"));
  }

  // ---- disposal ----

  void disposalClosesWhatTheLayoutOwns() {
    DesktopHomeRig rig;
    DesktopHomeLayout& layout = rig.start();
    run(rig, "open:p1");
    QTRY_VERIFY(layout.indexing().isPolling());
    QTRY_VERIFY(layout.watcher().watchCount() > 0);
    QPointer<ProjectCubit> projects(&layout.projects());
    QPointer<BoardMeetingCubit> meeting(&layout.meeting());
    QPointer<ProjectIndexingCubit> indexing(&layout.indexing());
    QPointer<ProjectReindexWatcher> watcher(&layout.watcher());
    QCOMPARE(rig.callbackServer.onOpenProjectRequest().listenerCount(), 1);
    rig.widget.reset();
    QVERIFY(projects.isNull() && meeting.isNull() && indexing.isNull() && watcher.isNull());
    QCOMPARE(rig.callbackServer.onOpenProjectRequest().listenerCount(), 0);
    const int polls = rig.statusPolls;
    rig.f.clock.advance(10'000);
    QTest::qWait(20);
    QCOMPARE(rig.statusPolls, polls);
    // Notices after the window is gone reach nobody.
    ProjectChangeNotifier::instance().notify();
    rig.callbackServer.notifyOpenProject(QStringLiteral("p2"));
    QTest::qWait(20);
  }

  void projectChangesRefresh() {
    DesktopHomeRig rig;
    rig.start();
    run(rig, "open:p1");
    const int details = rig.detailLoads;
    const int lists = rig.listLoads;
    ProjectChangeNotifier::instance().notify();
    QTRY_VERIFY(rig.detailLoads > details);
    QTRY_VERIFY(rig.listLoads > lists);
  }

  // ---- renders ----

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    DesktopHomeRig rig;
    QFile readme(rig.linked.path() + "/README.md");
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.write("# Atlas CRM\n\nCustomers and their orders.\n");
    readme.close();
    QVERIFY(QDir().mkpath(rig.linked.path() + "/src"));
    DesktopHomeLayout& layout = rig.start({1280, 760});
    QTest::qWait(100);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    QVERIFY(saveRender(&layout, "home-gallery", "window-home" + suffix));
    run(rig, "open:p1");
    layout.setFilesOpen(true);
    QTRY_COMPARE(layout.footer()->indicator()->labelText(), QStringLiteral("Indexing 40% · ~1m left"));
    QTest::qWait(300);
    QVERIFY(saveRender(&layout, "home-gallery", "window-project" + suffix));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(DesktopHomeTest)
#include "test_desktop_home.moc"
