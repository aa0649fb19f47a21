// The signed-in screens with the keyboard alone: the window (title bar, workspace, chat
// side panel), the composer, the setup sheet with its provider and model pickers, and the past-sessions
// list. Per screen, the Tab order, the keys that activate or close, and the audit that
// every control Tab reaches has a name and a visible focus; then the names and roles of
// the painted controls (rings, gauge, chips, message bubbles). Set HV_SCREENSHOT_DIR to
// keep PNGs of focused controls in light and dark.
#include "agents/agents_cubit.h"
#include "app/shell_window.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_chip.h"
#include "chat/ui/composer_setup_panel.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/context_indicator_widget.h"
#include "chat/ui/model_pickers.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_widget.h"
#include "chat_window/transcript_model.h"
#include "desktop_home_rig.h"
#include "keyboard_audit.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// The signed-in window with its containers, at home.
struct Home {
  DesktopHomeRig rig;
  ChatFixture& f = rig.f;
  ChatHistoryCubit& history = rig.history;
  QWidget* widget = nullptr;
  Home() {
    rig.widget = std::make_unique<HomeWidget>(rig.containers(), rig.services());
    widget = rig.widget.get();
    // At home: the home project open, the projects listed.
    if (!QTest::qWaitFor([this] { return rig.isOpen(QStringLiteral("__default__")); }, 5000))
      qWarning("the home project did not open");
  }
};

/// A screen and whatever must outlive it.
struct Screen {
  std::shared_ptr<void> owner;
  QWidget* widget = nullptr;
};
using Factory = std::function<Screen()>;

ComposerModelsState twoProviders() {
  ComposerModelsState s;
  s.providers = {ProviderSummary{.provider = "p1", .displayName = "Studio", .models = {"fast", "deep"}},
                 ProviderSummary{.provider = "p2", .displayName = "Local", .models = {"tiny"}}};
  s.models = {"fast", "deep"};
  s.selectedProvider = QStringLiteral("p1");
  s.selectedModel = QStringLiteral("fast");
  s.loading = false;
  return s;
}

Screen homeScreen() {
  auto home = std::make_shared<Home>();
  return {home, home->widget};
}

Screen composerScreen() {
  auto field = std::make_shared<ChatInputField>();
  return {field, field.get()};
}

Screen setupScreen(bool withPickers) {
  auto panel = std::make_shared<ComposerSetupPanel>();
  if (withPickers) {
    auto* provider = new ProviderPicker;
    auto* model = new ModelPicker;
    provider->setState(twoProviders());
    model->setState(twoProviders());
    panel->setPickers(provider, model);
  }
  return {panel, panel.get()};
}

Screen historyScreen() {
  auto home = std::make_shared<Home>();
  auto holder = std::make_shared<std::pair<std::shared_ptr<Home>, std::unique_ptr<ChatHistoryWidget>>>();
  holder->first = home;
  holder->second = std::make_unique<ChatHistoryWidget>(home->history);
  ChatHistoryWidget* widget = holder->second.get();
  home->history.fetchChatHistory();
  return {holder, widget};
}

void showActive(QWidget* w) {
  w->resize(w->sizeHint().expandedTo(QSize(560, 420)));
  w->show();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
}

QWidget* byName(QWidget* root, const QString& name) {
  for (QWidget* w : tabOrder(root))
    if (accessibleName(w) == name) return w;
  return nullptr;
}

void shoot(QWidget* w, const QString& name) {
  saveScreenshot(w, name + (AppTheme::current().isDark ? "_dark" : "_light"));
}

}  // namespace

Q_DECLARE_METATYPE(Factory)

class HomeKeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppTheme::applyVariant(QStringLiteral("studio")); }

  void screens_data() {
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("dark");
    const QList<std::tuple<const char*, Factory, QStringList>> screens{
        {"home",
         &homeScreen,
         {"Menu",
          "Project: HALVENOR",
          "Share files with phone",
          "Settings",
          "Minimize",
          "Maximize",
          "Close",
          "Add note",
          "Timeline",
          "Notes",
          "Skills",
          "Agents",
          "Tovrin",
          "Search workspace",
          "Sync workspace context",
          "Project settings",
          "Switch Agent",
          "New Chat",
          "Messages",
          "Message",
          "Send",
          "Attach file",
          "Setup — provider, model & mode",
          "Chat",
          "History"}},
        {"composer", &composerScreen, {"Message", "Send"}},
        {"setup sheet", [] { return setupScreen(false); }, {"Close", "Chat", "Plan", "Learn", "Thinking"}},
        {"pickers", [] { return setupScreen(true); }, {"Close", "Studio", "fast", "Chat", "Plan", "Learn", "Thinking"}},
        {"history", &historyScreen, {"Chat History"}},
    };
    for (const auto& [name, make, order] : screens) {
      QTest::addRow("%s, light", name) << make << order << false;
      QTest::addRow("%s, dark", name) << make << order << true;
    }
  }
  void screens() {
    QFETCH(Factory, make);
    QFETCH(QStringList, order);
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const Screen screen = make();
    showActive(screen.widget);
    const QString problems = screenProblems(screen.widget, order);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    if (!order.isEmpty()) {
      QWidget* first = byName(screen.widget, order.value(1, order.first()));
      first->setFocus(Qt::TabFocusReason);
      shoot(screen.widget, QStringLiteral("focus_%1")
                               .arg(QString::fromLatin1(QTest::currentDataTag()).section(',', 0, 0).replace(' ', '_')));
    }
  }

  // Tab from the composer, pressed for real in the app's window: every control once, in
  // reading order (the title bar, the workspace's tabs and tools, the chat), back to the
  // start.
  void tabFollowsTheReadingOrder() {
    AppTheme::apply(AppTheme::light());
    Home home;
    ShellWindow shell;
    shell.setContent(home.widget);
    shell.setTitleBarVisible(false);
    // The rig owns the home: the window lets go of it before it goes.
    const auto release = qScopeGuard([&home] { home.widget->setParent(nullptr); });
    shell.resize(1280, 820);
    shell.show();
    shell.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&shell));
    QWidget* start = byName(home.widget, QStringLiteral("Message"));
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    const auto walk = [&](Qt::KeyboardModifiers modifiers) {
      QStringList names;
      for (int i = 0; i < 80; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
        focused = QApplication::focusWidget();
        if (focused == start) break;
        names << (focused ? accessibleName(focused) : QStringLiteral("(none)"));
      }
      return names;
    };
    const QStringList forward = walk(Qt::NoModifier);
    const QStringList expected{"Send",
                               "Attach file",
                               "Setup — provider, model & mode",
                               "Chat",
                               "History",
                               "Menu",
                               "Project: HALVENOR",
                               "Share files with phone",
                               "Settings",
                               "Minimize",
                               "Maximize",
                               "Close",
                               "Timeline",
                               "Notes",
                               "Skills",
                               "Agents",
                               "Tovrin",
                               "Search workspace",
                               "Sync workspace context",
                               "Project settings",
                               "Switch Agent",
                               "New Chat",
                               "Messages"};
    QVERIFY2(forward == expected, qPrintable(forward.join(" | ")));
  }

  // The key that acts on each screen, pressed on the control that has focus.
  void keys_data() {
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("control");  // accessible name; empty: the screen itself
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("home: Return on the chat's New Chat")
        << Factory(&homeScreen) << "New Chat" << int(Qt::Key_Return) << 0 << "clicked New Chat";
    QTest::newRow("home: Space on the bar's Settings")
        << Factory(&homeScreen) << "Settings" << int(Qt::Key_Space) << 0 << "clicked Settings";
    QTest::newRow("home: Return on a window button")
        << Factory(&homeScreen) << "Minimize" << int(Qt::Key_Return) << 0 << "clicked Minimize";
    QTest::newRow("composer: Enter sends") << Factory(&composerScreen) << "" << int(Qt::Key_Return) << 0 << "sent";
    QTest::newRow("setup sheet: Escape closes")
        << Factory([] { return setupScreen(false); }) << "Close" << int(Qt::Key_Escape) << 0 << "closed";
    QTest::newRow("setup sheet: Space on Close")
        << Factory([] { return setupScreen(false); }) << "Close" << int(Qt::Key_Space) << 0 << "closed";
    QTest::newRow("picker: Space opens its menu, Escape closes it")
        << Factory([] { return setupScreen(true); }) << "Studio" << int(Qt::Key_Space) << 0 << "menu";
    QTest::newRow("picker: Return opens its menu")
        << Factory([] { return setupScreen(true); }) << "fast" << int(Qt::Key_Return) << 0 << "menu";
  }
  void keys() {
    QFETCH(Factory, make);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    AppTheme::apply(AppTheme::light());
    const Screen screen = make();
    showActive(screen.widget);

    QStringList seen;
    for (auto* button : screen.widget->findChildren<QAbstractButton*>())
      connect(button, &QAbstractButton::clicked, this,
              [&seen, button] { seen << "clicked " + accessibleName(button); });
    if (auto* field = qobject_cast<ChatInputField*>(screen.widget)) {
      field->textBox()->setPlainText(QStringLiteral("Hello"));
      connect(field, &ChatInputField::sendRequested, this, [&seen] { seen << QStringLiteral("sent"); });
    }
    if (auto* panel = qobject_cast<ComposerSetupPanel*>(screen.widget))
      connect(panel, &ComposerSetupPanel::closeRequested, this, [&seen] { seen << QStringLiteral("closed"); });

    QWidget* target = screen.widget;
    if (auto* field = qobject_cast<ChatInputField*>(screen.widget)) target = field->textBox();
    if (!control.isEmpty()) target = byName(screen.widget, control);
    QVERIFY2(target, qPrintable(control));
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (outcome == "menu") {
      QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      shoot(menu, QStringLiteral("picker_menu"));
      QTest::keyClick(menu, Qt::Key_Escape);
      QTRY_VERIFY(!QApplication::activePopupWidget());
      return;
    }
    // Enter clicks with the button's press animation: give it its moment.
    QTRY_VERIFY2(seen.contains(outcome), qPrintable(seen.join(" | ")));
  }

  void paintedControlsAreNamed_data() {
    QTest::addColumn<std::function<QWidget*()>>("make");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("ring, turning") << std::function<QWidget*()>([] { return new ProgressRing; })
                                   << int(QAccessible::ProgressBar) << "Progress"
                                   << "Working";
    QTest::newRow("ring, a fraction") << std::function<QWidget*()>([] {
      auto* ring = new ProgressRing;
      ring->setValue(0.42);
      return ring;
    }) << int(QAccessible::ProgressBar)
                                      << "Progress"
                                      << "42 %";
    QTest::newRow("context gauge") << std::function<QWidget*()>([] {
      auto* gauge = new ContextIndicatorWidget;
      gauge->setUsage(ContextUsage{.used = 12'300, .window = 128'000, .warnLevel = "warn"});
      return gauge;
    }) << int(QAccessible::ProgressBar)
                                   << "Session context: 12.3k / 128.0k"
                                   << "";
    QTest::newRow("chip") << std::function<QWidget*()>([] {
      return new ComposerChip(
          QPixmap(18, 18), QStringLiteral("notes.md"),
          ChipLook{.fill = Qt::white, .border = Qt::gray, .text = Qt::black, .closeIcon = Qt::black});
    }) << int(QAccessible::ListItem)
                          << "notes.md"
                          << "notes.md";
  }
  void paintedControlsAreNamed() {
    QFETCH(std::function<QWidget*()>, make);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    std::unique_ptr<QWidget> w(make());
    w->show();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.get());
    QVERIFY(face);
    QCOMPARE(int(face->role()), role);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Description), description);
  }

  void aChipsRemoveButtonNamesItsChip() {
    ComposerChip chip(QPixmap(18, 18), QStringLiteral("notes.md"), ChipLook{});
    QCOMPARE(chip.closeButton()->accessibleName(), QStringLiteral("Remove notes.md"));
    QCOMPARE(chip.closeButton()->toolTip(), QStringLiteral("Remove"));
  }

  void bubblesReadWhoSpeaks_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("read");
    QTest::newRow("user") << "user"
                          << "You: Hello";
    QTest::newRow("answer") << "text"
                            << "Assistant: Hello";
    QTest::newRow("error") << "error"
                           << "Error: Hello";
  }
  void bubblesReadWhoSpeaks() {
    QFETCH(QString, type);
    QFETCH(QString, read);
    auto messages = std::make_shared<MessageMap>();
    Message m;
    m.id = QStringLiteral("m1");
    m.content = QStringLiteral("Hello");
    m.messageType = type;
    messages->put(m);
    TranscriptModel model;
    model.setMessages(messages);
    QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(), read);
  }
};

HV_TEST_MAIN(HomeKeyboardTest)
#include "test_home_keyboard.moc"
