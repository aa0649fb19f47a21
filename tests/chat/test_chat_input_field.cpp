// The composer: keys, hints, send and stop, controls after the first model load, mode and
// thinking, drops from the desktop and from inside the window, Control+V; and renders of
// it in light and dark (build/composer-gallery/) for people to look at.
#include "chat/ui/attachment_chips_row.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_chip.h"
#include "chat/ui/composer_drag.h"
#include "chat/ui/composer_setup_panel.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/pinned_path_bar.h"
#include "image_fixtures.h"
#include "log_capture.h"
#include "settings/llm_prefs_notifiers.h"
#include "shared/ui/switch_button.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

struct KeyStep {
  int key;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  bool autoRepeat = false;
};

}  // namespace

Q_DECLARE_METATYPE(KeyStep)

namespace {

// What a real drop delivers: enter, then drop.
void dragAndDrop(QWidget* target, const QMimeData* data) {
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

void press(QWidget* target, const KeyStep& step) {
  QKeyEvent down(QEvent::KeyPress, step.key, step.mods, step.key == Qt::Key_Return ? QStringLiteral("\r") : QString(),
                 step.autoRepeat);
  QApplication::sendEvent(target, &down);
}

AttachmentDraft textDraft(const QString& name) {
  return {name, QStringLiteral("text/plain"), QStringLiteral("hello"), QStringLiteral("text"), false, std::nullopt};
}

AttachmentDraft imageDraft(const QString& name) {
  const QByteArray png = encoded(gradientImage(48, 32), "png");
  return {
      name,        QStringLiteral("image/png"), QString::fromLatin1(png.toBase64()), QStringLiteral("base64"), false,
      std::nullopt};
}

AttachmentDraft rejectedDraft() {
  return {QStringLiteral("clip.mp4"),
          QStringLiteral("video/mp4"),
          QString(),
          QStringLiteral("text"),
          true,
          QStringLiteral("6 MB — over 4 MB limit")};
}

// A loader that ends when `gate` fires, returning `model`.
struct Gate : QObject {
  Q_OBJECT
 signals:
  void open();
};

}  // namespace

class ChatInputFieldTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }
  void cleanup() { ChatInputField::setModelListLoader({}); }

  void keys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<QList<KeyStep>>("steps");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("enter sends trimmed") << "  hello \n"
                                         << 0 << false << QList<KeyStep>{{Qt::Key_Return}} << QStringList{"hello"} << ""
                                         << 0;
    QTest::newRow("spaces only: nothing, no line break")
        << "   " << 3 << false << QList<KeyStep>{{Qt::Key_Return}} << QStringList{} << "   " << 3;
    QTest::newRow("shift+enter mid-text appends at the end")
        << "abcd" << 2 << false << QList<KeyStep>{{Qt::Key_Return, Qt::ShiftModifier}} << QStringList{} << "abcd\n"
        << 5;
    QTest::newRow("held enter sends once") << "hi" << 2 << false
                                           << QList<KeyStep>{{Qt::Key_Return},
                                                             {Qt::Key_Return, Qt::NoModifier, true},
                                                             {Qt::Key_Return, Qt::NoModifier, true}}
                                           << QStringList{"hi"} << "" << 0;
    QTest::newRow("enter while streaming sends")
        << "next" << 4 << true << QList<KeyStep>{{Qt::Key_Return}} << QStringList{"next"} << "" << 0;
    QTest::newRow("control+enter sends too")
        << "x" << 1 << false << QList<KeyStep>{{Qt::Key_Return, Qt::ControlModifier}} << QStringList{"x"} << "" << 0;
    QTest::newRow("keypad enter is a line break")
        << "x" << 1 << false << QList<KeyStep>{{Qt::Key_Enter, Qt::KeypadModifier}} << QStringList{} << "x\n"
        << 2;
  }
  void keys() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, streaming);
    QFETCH(QList<KeyStep>, steps);
    QFETCH(QStringList, sent);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);
    ChatInputField field;
    ComposerChatView view;
    if (streaming) view.activeStreamId = QStringLiteral("s-1");
    field.setChat(view);
    field.setSelectedModel(QStringLiteral("m-1"));
    field.textBox()->setPlainText(text);
    QTextCursor cursor = field.textBox()->textCursor();
    cursor.setPosition(caret);
    field.textBox()->setTextCursor(cursor);
    QSignalSpy sends(&field, &ChatInputField::sendRequested);
    for (const KeyStep& step : steps) press(field.textBox(), step);
    QStringList got;
    for (const QList<QVariant>& args : sends) {
      got << args[0].toString();
      QCOMPARE(args[1].toString(), QStringLiteral("m-1"));
    }
    QCOMPARE(got, sent);
    QCOMPARE(field.textBox()->toPlainText(), after);
    QCOMPARE(field.textBox()->textCursor().position(), caretAfter);
  }

  void sendButtonWithoutModelSendsEmptyModel() {
    ChatInputField field;
    field.textBox()->setPlainText(QStringLiteral("go"));
    QSignalSpy sends(&field, &ChatInputField::sendRequested);
    field.sendButton()->click();
    QCOMPARE(sends.size(), 1);
    QCOMPARE(sends[0][1].toString(), QString());
    field.textBox()->setPlainText(QStringLiteral("  "));
    field.sendButton()->click();
    QCOMPARE(sends.size(), 1);
    QCOMPARE(field.textBox()->toPlainText(), QStringLiteral("  "));
  }

  void stopWhileStreaming() {
    ChatInputField field;
    ComposerChatView view;
    view.activeStreamId = QStringLiteral("st-9");
    field.setChat(view);
    QCOMPARE(field.sendButton()->toolTip(), QStringLiteral("Stop"));
    LogCapture log;
    QSignalSpy stops(&field, &ChatInputField::stopRequested);
    QSignalSpy sends(&field, &ChatInputField::sendRequested);
    field.textBox()->setPlainText(QStringLiteral("typed"));
    field.sendButton()->click();
    QCOMPARE(stops.size(), 1);
    QCOMPARE(sends.size(), 0);
    QVERIFY(log.contains(QStringLiteral("[ChatInputField] Stop tapped — repo.activeStreamId=st-9")));
    view.activeStreamId.reset();
    field.setChat(view);
    QCOMPARE(field.sendButton()->toolTip(), QStringLiteral("Send"));
  }

  void hints_data() {
    QTest::addColumn<QString>("chatAgent");
    QTest::addColumn<QString>("listAgent");
    QTest::addColumn<QString>("hint");
    QTest::newRow("none") << ""
                          << ""
                          << "Type a message…";
    QTest::newRow("chat agent") << "chat-agent"
                                << ""
                                << "Type a message…";
    QTest::newRow("planner") << "project-planner"
                             << ""
                             << "Ask the Project Planner…";
    QTest::newRow("code") << "code-agent"
                          << ""
                          << "Ask the Code Agent…";
    QTest::newRow("desktop") << "desktop-agent"
                             << ""
                             << "Ask the Desktop Agent…";
    QTest::newRow("sandbox") << "sandbox-agent"
                             << ""
                             << "Ask the Sandbox Agent…";
    QTest::newRow("search") << "search-specialist"
                            << ""
                            << "Ask Search Specialist…";
    QTest::newRow("software") << "software-expert"
                              << ""
                              << "Ask Software Expert…";
    QTest::newRow("course agent") << "tovrin"
                                  << ""
                                  << "Chat with Tovrin…";
    QTest::newRow("general rule") << "data-analyst"
                                  << ""
                                  << "Chat with Data Analyst…";
    QTest::newRow("empty pieces stay empty") << "a--b"
                                             << ""
                                             << "Chat with A  B…";
    QTest::newRow("agents list when the chat has none") << ""
                                                        << "code-agent"
                                                        << "Ask the Code Agent…";
    QTest::newRow("chat's agent wins") << "tovrin"
                                       << "code-agent"
                                       << "Chat with Tovrin…";
  }
  void hints() {
    QFETCH(QString, chatAgent);
    QFETCH(QString, listAgent);
    QFETCH(QString, hint);
    ChatInputField field;
    ComposerChatView view;
    if (!chatAgent.isEmpty()) view.selectedAgentName = chatAgent;
    if (!listAgent.isEmpty()) view.agentsSelectedName = listAgent;
    field.setChat(view);
    QCOMPARE(field.textBox()->placeholderText(), hint);
  }

  void noControlsBeforeTheFirstModelLoad() {
    Gate gate;
    ChatInputField::setModelListLoader([&gate](ChatInputField&) -> QCoro::Task<std::optional<QString>> {
      co_await qCoro(&gate, &Gate::open);
      co_return QStringLiteral("model-x");
    });
    ChatInputField field;
    field.resize(800, 200);
    field.show();
    QVERIFY(!field.modelsLoaded());
    QVERIFY(!field.controlBar()->isVisible());
    QVERIFY(!field.attachButton()->isVisible());
    QVERIFY(!field.setupToggle()->isVisible());
    QVERIFY(field.textBox()->isVisible());
    QVERIFY(field.sendButton()->isVisible());
    emit gate.open();
    QCoreApplication::processEvents();  // the awaiting loader resumes from the event loop
    QVERIFY(field.modelsLoaded());
    QVERIFY(field.controlBar()->isVisible());
    QCOMPARE(field.selectedModel().value_or(QString()), QStringLiteral("model-x"));
    QCOMPARE(ChatInputField::globalModelNotifier().value().value_or(QString()), QStringLiteral("model-x"));
  }

  void failedLoadTakesTheGlobalModel() {
    ChatInputField::globalModelNotifier().set(QStringLiteral("global-m"));
    ChatInputField::setModelListLoader([](ChatInputField&) -> QCoro::Task<std::optional<QString>> {
      throw std::runtime_error("prefs broken");
      co_return std::nullopt;
    });
    ChatInputField field;
    QVERIFY(field.modelsLoaded());
    QCOMPARE(field.selectedModel().value_or(QString()), QStringLiteral("global-m"));
  }

  void prefsChangeReloads() {
    int loads = 0;
    ChatInputField::setModelListLoader([&loads](ChatInputField&) -> QCoro::Task<std::optional<QString>> {
      ++loads;
      co_return std::nullopt;
    });
    ChatInputField field;
    QCOMPARE(loads, 1);
    ChatInputField::prefsChangedNotifier().set(ChatInputField::prefsChangedNotifier().value() + 1);
    QCOMPARE(loads, 2);
    // The LLM providers section, which cannot see the composer, bumps the same notifier.
    bumpLlmPrefs();
    QCOMPARE(loads, 3);
    llmGlobalModelNotifier().set(QStringLiteral("from-settings"));
    QCOMPARE(ChatInputField::globalModelNotifier().value(), std::optional<QString>("from-settings"));
  }

  void setupPanelModesAndThinking() {
    ChatInputField field;
    field.resize(800, 400);
    field.show();
    QVERIFY(!field.setupPanel()->isVisible());
    field.setupToggle()->click();
    field.finishAnimations();
    QVERIFY(field.isSetupOpen());
    QVERIFY(field.setupPanel()->isVisible());
    QSignalSpy modes(&field, &ChatInputField::modeSelected);
    QSignalSpy thinking(&field, &ChatInputField::thinkingToggleRequested);
    ModeOptionRow* plan = field.setupPanel()->modeRow(QStringLiteral("plan"));
    QTest::mouseClick(plan, Qt::LeftButton);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes[0][0].toString(), QStringLiteral("plan"));
    field.setupPanel()->thinkingSwitch()->click();
    QCOMPARE(thinking.size(), 1);
    // The switch shows the chat's value until the chat answers.
    QVERIFY(field.setupPanel()->thinkingSwitch()->isChecked());

    ComposerChatView view;
    view.planMode = true;
    view.thinkingEnabled = false;
    field.setChat(view);
    QVERIFY(plan->isCurrent());
    QVERIFY(!field.setupPanel()->thinkingSwitch()->isChecked());
    QCOMPARE(field.setupPanel()->thinkingSubtitle(), QStringLiteral("Reasoning off — faster, longer answers."));
    QVERIFY(field.modeBadge()->isVisible());
    QCOMPARE(field.modeBadge()->text(), QStringLiteral("Plan"));

    QTest::mouseClick(field.setupPanel()->closeButton(), Qt::LeftButton);
    field.finishAnimations();
    QVERIFY(!field.isSetupOpen());
    QVERIFY(!field.setupPanel()->isVisible());
  }

  void modeBadge_data() {
    QTest::addColumn<bool>("plan");
    QTest::addColumn<bool>("learn");
    QTest::addColumn<QString>("badge");
    QTest::newRow("chat: no badge") << false << false << "";
    QTest::newRow("plan") << true << false << "Plan";
    QTest::newRow("learn") << false << true << "Learn";
    QTest::newRow("plan wins over learn") << true << true << "Plan";
  }
  void modeBadge() {
    QFETCH(bool, plan);
    QFETCH(bool, learn);
    QFETCH(QString, badge);
    ChatInputField field;
    field.show();
    ComposerChatView view;
    view.planMode = plan;
    view.learnMode = learn;
    field.setChat(view);
    QCOMPARE(field.modeBadge()->isVisible(), !badge.isEmpty());
    if (!badge.isEmpty()) QCOMPARE(field.modeBadge()->text(), badge);
  }

  void floatingHasAModeMenu() {
    auto* extra = new QToolButton;
    ChatInputField field({.floating = true, .extraLeadingControls = {extra}});
    QVERIFY(field.modeBadge() == nullptr);
    QVERIFY(field.modeMenu() != nullptr);
    QVERIFY(extra->parentWidget() != nullptr);
  }

  void chipsAndPinnedFolder() {
    ChatInputField field;
    field.resize(800, 300);
    field.show();
    QVERIFY(!field.chipsRow()->isVisible());
    QVERIFY(!field.pinnedPathBar()->isVisible());
    ComposerChatView view;
    view.contextRefs = {{QStringLiteral("PLAN"), QStringLiteral("p1"), QStringLiteral("Roadmap")},
                        {QStringLiteral("NOTE"), QStringLiteral("n1"), QStringLiteral("Ideas")}};
    view.attachments = {textDraft(QStringLiteral("a.txt"))};
    view.pinnedHostPath = QStringLiteral("/home/u/work/app");
    field.setChat(view);
    QVERIFY(field.chipsRow()->isVisible());
    QCOMPARE(field.chipsRow()->chipCount(), 3);
    QVERIFY(field.pinnedPathBar()->isVisible());
    QSignalSpy refs(&field, &ChatInputField::removeContextRefRequested);
    QSignalSpy unpin(&field, &ChatInputField::unpinRequested);
    field.chipsRow()->chipAt(1)->closeButton()->click();
    QCOMPARE(refs.size(), 1);
    QCOMPARE(refs[0][0].toInt(), 1);
    field.pinnedPathBar()->clearButton()->click();
    QCOMPARE(unpin.size(), 1);
  }

  void dragHints_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("border");
    QTest::newRow("desktop file") << "file"
                                  << "📁 Drop folder to pin path  |  📎 Drop file to attach" << true;
    QTest::newRow("context reference") << "ref"
                                       << "📌 Drop to pin as context" << false;
    QTest::newRow("attachment draft") << "draft"
                                      << "📎 Drop facet to add to Tovrin chat" << false;
  }
  void dragHints() {
    QFETCH(QString, payload);
    QFETCH(QString, hint);
    QFETCH(bool, border);
    ChatInputField field;
    field.resize(700, 200);
    field.show();
    QMimeData data;
    if (payload == QLatin1String("file")) data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
    if (payload == QLatin1String("ref"))
      setContextRefPayload(data, {QStringLiteral("TASK"), QStringLiteral("t"), QStringLiteral("T")});
    if (payload == QLatin1String("draft")) setAttachmentDraftPayload(data, textDraft(QStringLiteral("facet.md")));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(field.dropHint()->isVisible());
    QCOMPARE(field.dropHint()->text(), hint);
    QCOMPARE(field.isDragOver(), border);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&field, &leave);
    QVERIFY(!field.dropHint()->isVisible());
    QVERIFY(!field.isDragOver());
  }

  void otherPayloadsAreRefused() {
    ChatInputField field;
    QMimeData data;
    data.setText(QStringLiteral("just text"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QVERIFY(!enter.isAccepted());
  }

  void droppingInWindowPayloads() {
    ChatInputField field;
    field.show();
    QSignalSpy refs(&field, &ChatInputField::contextRefAdded);
    QSignalSpy drafts(&field, &ChatInputField::attachmentAdded);
    QMimeData refData;
    const ProjectContextRef ref{QStringLiteral("DECISION"), QStringLiteral("d-3"), QStringLiteral("Use SQLite")};
    setContextRefPayload(refData, ref);
    dragAndDrop(&field, &refData);
    QCOMPARE(refs.size(), 1);
    const auto got = refs[0][0].value<ProjectContextRef>();
    QCOMPARE(got.id, ref.id);
    QCOMPARE(got.title, ref.title);

    QMimeData draftData;
    setAttachmentDraftPayload(draftData, textDraft(QStringLiteral("lesson.md")));
    dragAndDrop(&field, &draftData);
    QCOMPARE(drafts.size(), 1);
    QCOMPARE(drafts[0][0].value<AttachmentDraft>(), textDraft(QStringLiteral("lesson.md")));
  }

  void droppingDesktopFilesAndFolders() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("b.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    QDir(dir.path()).mkdir(QStringLiteral("proj"));
    ChatInputField field;
    field.show();
    QStringList folders;
    field.setFolderDropHandler([&folders](QString path) -> QCoro::Task<void> {
      folders << path;
      co_return;
    });
    QSignalSpy drafts(&field, &ChatInputField::attachmentAdded);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("proj"))), QUrl::fromLocalFile(file.fileName())});
    dragAndDrop(&field, &data);
    if (drafts.isEmpty()) QVERIFY(drafts.wait());
    QCOMPARE(folders, QStringList{dir.filePath(QStringLiteral("proj"))});
    QCOMPARE(drafts[0][0].value<AttachmentDraft>().contentType, QStringLiteral("application/json"));
    QVERIFY(!field.isDragOver());
  }

  void controlVPastesTextAndAttachesFiles() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("notes.md")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# notes");
    file.close();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("pasted words"));
    data->setUrls({QUrl::fromLocalFile(file.fileName())});
    QApplication::clipboard()->setMimeData(data);
    ChatInputField field;
    field.show();
    field.textBox()->setFocus();
    QSignalSpy drafts(&field, &ChatInputField::attachmentAdded);
    QTest::keyClick(field.textBox(), Qt::Key_V, Qt::ControlModifier);
    if (drafts.isEmpty()) QVERIFY(drafts.wait());
    QCOMPARE(drafts[0][0].value<AttachmentDraft>().fileName, QStringLiteral("notes.md"));
    QVERIFY(field.textBox()->toPlainText().contains(QStringLiteral("pasted words")));
  }

  void textBoxGrowsToItsLineLimit_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxLines");
    QTest::newRow("wide") << 900 << 5;
    QTest::newRow("compact") << 480 << 3;
  }
  void textBoxGrowsToItsLineLimit() {
    QFETCH(int, width);
    QFETCH(int, maxLines);
    ChatInputField field;
    field.resize(width, 300);
    field.show();
    QCOMPARE(field.isCompact(), width < 600);
    const int oneLine = field.textBox()->height();
    field.textBox()->setPlainText(QStringLiteral("1\n2"));
    QVERIFY(field.textBox()->height() > oneLine);
    field.textBox()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    const int full = field.textBox()->height();
    field.textBox()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    QCOMPARE(field.textBox()->height(), full);
    QCOMPARE(field.textBox()->maxLines(), maxLines);
  }

  // ---- Renders ---------------------------------------------------------------------------
  void renders_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    for (const char* scene :
         {"empty", "text-and-chips", "rejected", "compact", "streaming", "setup-open", "floating"}) {
      QTest::addRow("%s-light", scene) << QString::fromLatin1(scene) << false;
      QTest::addRow("%s-dark", scene) << QString::fromLatin1(scene) << true;
    }
  }
  void renders() {
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
    AppTheme::apply(theme);

    QWidget host;
    host.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&host);
    v->setContentsMargins(0, 0, 0, 0);
    v->addStretch(1);
    const bool floating = scene == QLatin1String("floating");
    auto* field = new ChatInputField({.floating = floating}, &host);
    v->addWidget(field);
    ComposerChatView view;
    view.selectedAgentName = QStringLiteral("code-agent");
    if (scene == QLatin1String("text-and-chips") || scene == QLatin1String("compact")) {
      view.contextRefs = {{QStringLiteral("PLAN"), QStringLiteral("p"), QStringLiteral("Roadmap")},
                          {QStringLiteral("TASK"), QStringLiteral("t"), QStringLiteral("Ship the importer")}};
      view.attachments = {imageDraft(QStringLiteral("screenshot.png")), textDraft(QStringLiteral("server.log"))};
      view.pinnedHostPath = QStringLiteral("/home/u/work/app");
      view.planMode = true;
      field->textBox()->setPlainText(QStringLiteral("Why does the importer drop the last row?\nSee the log."));
    }
    if (scene == QLatin1String("rejected")) {
      view.attachments = {textDraft(QStringLiteral("notes.txt")), rejectedDraft()};
      view.learnMode = true;
    }
    if (scene == QLatin1String("streaming")) {
      view.activeStreamId = QStringLiteral("st-1");
      view.selectedAgentName = QStringLiteral("tovrin");
      view.pinnedHostPath = QStringLiteral("/home/u/courses/linear-algebra");
    }
    if (floating) view.learnMode = true;
    field->setChat(view);
    host.resize(scene == QLatin1String("compact") ? 480 : 760, 420);
    host.show();
    if (scene == QLatin1String("setup-open")) field->setupToggle()->click();
    field->finishAnimations();
    QCoreApplication::processEvents();
    host.resize(host.width(), std::max(160, field->sizeHint().height() + 20));
    QCoreApplication::processEvents();

    const QString dir = hv::test::buildDir() + QStringLiteral("/composer-gallery");
    QDir().mkpath(dir);
    const QImage image = host.grab().toImage();
    QVERIFY(image.save(QStringLiteral("%1/%2-%3.png").arg(dir, scene, dark ? "dark" : "light")));

    // The send button takes the primary colour, or the error colour while streaming.
    const QPoint centre = field->sendButton()->mapTo(&host, QPoint(4, field->sendButton()->height() / 2));
    const QColor expected = scene == QLatin1String("streaming") ? AppTheme::danger(dark) : AppTheme::primary(dark);
    QCOMPARE(image.pixelColor(centre * image.devicePixelRatio()).rgb(), expected.rgb());
    QCOMPARE(field->isCompact(), scene == QLatin1String("compact"));
  }
};

HV_TEST_MAIN(ChatInputFieldTest)
#include "test_chat_input_field.moc"
