// The settings page: the section it opens on, the navigation's groups and entries, the
// back arrow and Escape, jumpTo, the keyboard along the navigation, and the everyday
// sections' controls against real containers over memory preferences.
#include "async_test.h"
#include "fixtures.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "services/engine_setup_service.h"
#include "services/mcp_server_control.h"
#include "services/update_service.h"
#include "settings/settings_cubit.h"
#include "settings/ui/mcp_section.h"
#include "settings/ui/settings_page.h"
#include "settings/ui/settings_sections.h"
#include "settings/ui/settings_views.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "theme/theme_cubit.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::settings_views;
using namespace hv::test;

namespace {

class SilentBridge final : public McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};

/// Answers every check with "unsupported" and runs nothing.
class SilentEngine final : public EngineSetupService {
 public:
  SilentEngine() : EngineSetupService(Options{}) {}
  QCoro::Task<EngineState> check() override { co_return EngineState::unsupported; }
};

/// An updater whose state the test sets.
class PageStagedUpdates final : public UpdateService {
 public:
  using UpdateService::UpdateService;
  void stage(UpdateState s) { publish(std::move(s)); }
};

QStringList navLabels(const SettingsPage& page) {
  QStringList out;
  for (auto* e : page.entries()) out << e->text();
  return out;
}

QStringList selectedLabels(const SettingsPage& page) {
  QStringList out;
  for (auto* e : page.entries())
    if (e->selected()) out << e->text();
  return out;
}

template <typename T>
T* findByName(QWidget* root, const QString& name) {
  for (T* w : root->findChildren<T*>())
    if (w->accessibleName() == name || w->text() == name) return w;
  return nullptr;
}

_SwitchRow* rowTitled(QWidget* root, const QString& title) {
  for (_SwitchRow* r : root->findChildren<_SwitchRow*>())
    if (r->toggle()->accessibleName() == title) return r;
  return nullptr;
}

}  // namespace

class TestSettingsPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { KeyboardAccess::install(*qApp); }

  void theSectionItOpensOn_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("providers") << "providers"
                               << "LLM providers";
    QTest::newRow("updates") << "updates"
                             << "Updates";
    QTest::newRow("notifications") << "notifications"
                                   << "Notifications";
    QTest::newRow("aboutYou") << "aboutYou"
                              << "About you";
    QTest::newRow("agentInstructions") << "agentInstructions"
                                       << "Agent instructions";
    QTest::newRow("models is not a way in") << "models"
                                            << "Appearance";
    QTest::newRow("account is not a way in") << "account"
                                             << "Appearance";
    QTest::newRow("case matters") << "AboutYou"
                                  << "Appearance";
    QTest::newRow("none") << ""
                          << "Appearance";
  }
  void theSectionItOpensOn() {
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    SettingsPage page({.initialSection = asked});
    QCOMPARE(sectionLabel(page.current()), shown);
    QCOMPARE(selectedLabels(page), QStringList{shown});
    QCOMPARE(page.section(), asked);
  }

  void theNavigationListsGroupsAndEntriesInOrder() {
    SettingsPage page;
    QCOMPARE(navLabels(page), (QStringList{"About you", "Appearance", "Chat", "Notifications", "LLM providers",
                                           "Models", "Agent instructions", "Workspace", "MCP servers & IDEs", "Sandbox",
                                           "Local disk", "Updates", "Account"}));
    QStringList captions;
    for (QLabel* l : page.findChildren<QLabel*>())
      if (l->text() == l->text().toUpper() && l->text().size() > 1 &&
          l->parentWidget()->objectName() == "SettingsNavigation")
        captions << l->text();
    QCOMPARE(captions, (QStringList{"PERSONALIZE", "AI", "PROJECTS", "INTEGRATIONS", "THIS COMPUTER", "APP"}));
    QCOMPARE(groupSections(_Group::thisComputer), (std::vector<_Section>{_Section::sandbox, _Section::localDisk}));
  }

  void anEntrySelectsItsSectionAndDropsTheOneLeft() {
    SettingsPage page;
    QPointer<QWidget> before = page.content();
    QSignalSpy changed(&page, &SettingsPage::sectionChanged);
    findByName<_NavEntry>(&page, "Chat")->click();
    QCOMPARE(page.current(), _Section::chat);
    QCOMPARE(selectedLabels(page), QStringList{"Chat"});
    QTRY_VERIFY(before.isNull());
    // The section already on show stays as it is.
    QPointer<QWidget> chat = page.content();
    findByName<_NavEntry>(&page, "Chat")->click();
    QCOMPARE(page.content(), chat.data());
    QCOMPARE(changed.count(), 1);
  }

  void backArrowAndEscape_data() {
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("escape");
    QTest::newRow("arrow, callback") << true << false;
    QTest::newRow("arrow, pushed screen") << false << false;
    QTest::newRow("escape, callback") << true << true;
    QTest::newRow("escape, pushed screen") << false << true;
  }
  void backArrowAndEscape() {
    QFETCH(bool, withCallback);
    QFETCH(bool, escape);
    int backs = 0;
    SettingsPageOptions options;
    if (withCallback) options.onBack = [&backs] { ++backs; };
    SettingsPage page(std::move(options));
    QSignalSpy closed(&page, &SettingsPage::closed);
    if (escape)
      QTest::keyClick(&page, Qt::Key_Escape);
    else
      page.findChild<QToolButton*>("SettingsBack")->click();
    QCOMPARE(backs, withCallback ? 1 : 0);
    QCOMPARE(closed.count(), withCallback ? 0 : 1);
  }

  void jumpToSelectsProvidersOnlyInsideAPage() {
    QWidget outside;
    auto* lone = new QLabel(&outside);
    SettingsPage::jumpTo(lone);  // nothing to do, nothing breaks
    SettingsPage page;
    SettingsPage::jumpTo(page.content()->findChildren<QWidget*>().value(0, page.content()));
    QCOMPARE(page.current(), _Section::providers);
    QCOMPARE(selectedLabels(page), QStringList{"LLM providers"});
  }

  void theKeyboardWalksTheNavigation() {
    MemoryPreferences prefs;
    ThemeCubit theme(prefs, [] { return false; });
    SettingsPage page({.theme = &theme});
    page.resize(900, 700);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // The page given the focus (as the window does on opening it) hands it to the
    // selected entry.
    page.setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(findByName<_NavEntry>(&page, "Appearance")));
    auto* appearance = findByName<_NavEntry>(&page, "Appearance");
    appearance->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Chat"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(page.current(), _Section::chat);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Account"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("About you"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // stays at the top
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("About you"));
    // Tab leaves the navigation for the section: only the selected entry is in the chain.
    findByName<_NavEntry>(&page, "Appearance")->click();
    findByName<_NavEntry>(&page, "Appearance")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    QVERIFY2(page.content()->isAncestorOf(now), now->metaObject()->className());
    QCOMPARE(now->accessibleName(), QString("Light"));
    QTest::keyClick(now, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Appearance"));
    // Backwards from the entry: the back arrow, with no stop on the list's scroll area.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY2(!qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()),
             QApplication::focusWidget()->metaObject()->className());
  }

  void appearanceControlsCallTheThemeContainer_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("light") << "Light"
                           << "theme_mode"
                           << "light";
    QTest::newRow("dark") << "Dark"
                          << "theme_mode"
                          << "dark";
    QTest::newRow("system") << "System default"
                            << "theme_mode"
                            << "system";
    QTest::newRow("ember") << "Ember"
                           << "theme_variant"
                           << "ember";
    QTest::newRow("studio") << "Studio"
                            << "theme_variant"
                            << "studio";
  }
  void appearanceControlsCallTheThemeContainer() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    MemoryPreferences prefs;
    ThemeCubit theme(prefs, [] { return false; });
    SettingsPage page({.theme = &theme});
    auto* button = findByName<QAbstractButton>(page.content(), control);
    QVERIFY(button);
    button->click();
    QCOMPARE(prefs.getString(key).value_or("<none>"), stored);
    // The section shows the new state: the control tapped is the selected one.
    QStringList selected;
    for (auto* o : page.content()->findChildren<_ThemeOption*>())
      if (o->selected()) selected << o->text();
    for (auto* s : page.content()->findChildren<_SuperThemeSwatch*>())
      if (s->selected()) selected << s->text();
    QVERIFY2(selected.contains(control), qPrintable(selected.join(',')));
    QCOMPARE(selected.size(), 2);  // one mode, one colour theme
    // Tapping it again writes the same value and changes nothing else.
    findByName<QAbstractButton>(page.content(), control)->click();
    QCOMPARE(prefs.getString(key).value_or("<none>"), stored);
  }

  void systemModeShowsSystemDefaultWhateverTheDesktop() {
    MemoryPreferences prefs;
    ThemeCubit theme(prefs, [] { return true; });
    theme.setTheme(ThemeMode::System);
    SettingsPage page({.theme = &theme});
    QStringList selected;
    for (auto* o : page.content()->findChildren<_ThemeOption*>())
      if (o->selected()) selected << o->text();
    QCOMPARE(selected, QStringList{"System default"});
  }

  void switchesFlipTheirSettings_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::newRow("widgets") << "Chat"
                             << "Interactive widget UI"
                             << "uiCanvasEnabled";
    QTest::newRow("floating") << "Chat"
                              << "Floating input & full-width chat"
                              << "floatingInputMode";
    QTest::newRow("context") << "Chat"
                             << "Show context indicator"
                             << "showContextIndicator";
    QTest::newRow("tabs") << "Workspace"
                          << "Show project tabs in My Workspace"
                          << "showProjectTabsForDefault";
    QTest::newRow("git") << "Workspace"
                         << "Initialise Git for projects"
                         << "gitInitEnabled";
  }
  void switchesFlipTheirSettings() {
    QFETCH(QString, section);
    QFETCH(QString, title);
    QFETCH(QString, key);
    MemoryPreferences prefs;
    SilentBridge bridge;
    SettingsCubit settings(prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; });
    SettingsPage page({.settings = &settings});
    findByName<_NavEntry>(&page, section)->click();
    _SwitchRow* row = rowTitled(page.content(), title);
    QVERIFY(row);
    const bool before = row->toggle()->isChecked();
    row->toggle()->click();
    QCOMPARE(prefs.getBool(key), std::optional<bool>(!before));
    QCOMPARE(rowTitled(page.content(), title)->toggle()->isChecked(), !before);
    rowTitled(page.content(), title)->toggle()->click();
    QCOMPARE(prefs.getBool(key), std::optional<bool>(before));
  }

  void theAccountRow_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("title");
    QTest::newRow("e-mail first") << true << "ada@example.com"
                                  << "Ada"
                                  << "ada@example.com";
    QTest::newRow("display name") << true << ""
                                  << "Ada"
                                  << "Ada";
    QTest::newRow("neither") << true << ""
                             << ""
                             << "Not signed in";
    QTest::newRow("signed out") << false << ""
                                << ""
                                << "Not signed in";
  }
  void theAccountRow() {
    QFETCH(bool, signedIn);
    QFETCH(QString, email);
    QFETCH(QString, displayName);
    QFETCH(QString, title);
    int signIns = 0;
    SettingsAccount account;
    account.user = [&]() -> std::optional<SettingsUser> {
      if (!signedIn) return std::nullopt;
      return SettingsUser{email, displayName};
    };
    account.signIn = [&signIns] { ++signIns; };
    _AccountSection section(account);
    QCOMPARE(section.title(), title);
    QCOMPARE(section.signOutButton() != nullptr, signedIn);
    QCOMPARE(section.signInButton() != nullptr, !signedIn);
    if (!signedIn) {
      section.signInButton()->click();
      QCOMPARE(signIns, 1);
    }
  }

  void signingOutAsksFirst_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("cancel") << false;
    QTest::newRow("sign out") << true;
  }
  void signingOutAsksFirst() {
    QFETCH(bool, answer);
    int signOuts = 0;
    int asked = 0;
    SettingsAccount account;
    account.confirm = [&](QWidget*) -> QCoro::Task<bool> {
      ++asked;
      co_return answer;
    };
    SettingsPage page({.onSignOut = [&signOuts] { ++signOuts; }, .account = account});
    QPushButton* signOut = page.signOutButton();
    QVERIFY(signOut);
    QCOMPARE(page.current(), _Section::account);
    signOut->click();
    QTRY_COMPARE(asked, 1);
    QCoreApplication::processEvents();
    QCOMPARE(signOuts, answer ? 1 : 0);
  }

  void sectionsStillToComeSaySo() {
    // Notifications are made by the window; without its maker the section says so.
    SettingsPage page({.initialSection = "notifications"});
    QStringList texts;
    for (QLabel* l : page.content()->findChildren<QLabel*>()) texts << l->text();
    QVERIFY(texts.contains("Notifications"));
    QVERIFY(texts.contains("This section is not available yet."));
  }

  void theServerSandboxAndUpdatesSections() {
    MemoryPreferences prefs;
    SilentBridge bridge;
    SettingsCubit settings(prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; });
    ManualClock clock;
    PageStagedUpdates updates({.clock = &clock});
    // Not idle, so opening the section checks nothing.
    updates.stage(UpdateState{.status = UpdateStatus::upToDate});
    SilentEngine engine;
    SettingsPage page({.initialSection = "updates",
                       .settings = &settings,
                       .sandbox = {.engine = &engine, .clock = &clock},
                       .updates = {.updates = &updates, .clock = &clock}});
    QCOMPARE(page.current(), _Section::updates);
    QVERIFY(qobject_cast<_UpdatesSection*>(page.content()));
    page._select(_Section::mcps);
    QVERIFY(qobject_cast<_McpSection*>(page.content()));
    page._select(_Section::sandbox);
    QVERIFY(qobject_cast<_SandboxSection*>(page.content()));
    QTRY_COMPARE(qobject_cast<_SandboxSection*>(page.content())->engineState(),
                 std::optional(EngineState::unsupported));
  }

  void sharedViews() {
    QCOMPARE(_StatusChip(true).text(), QString("Connected"));
    QCOMPARE(_StatusChip(false).text(), QString("Not configured"));
    QCOMPARE(_CondensedPreview("abc", true, false).caption(), QString("How agents read this (3 chars)"));
    QVERIFY(_CondensedPreview("abc", false, true).caption().startsWith("Couldn\u2019t condense right now"));
  }
};

HV_TEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
