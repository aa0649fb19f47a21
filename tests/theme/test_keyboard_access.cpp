// Keyboard and screen-reader behaviour every control gets from the theme: the focus ring
// follows keyboard focus (and not clicks), Enter activates a focused button like Space,
// icon-only buttons are named by their tool tips, painted rows announce role and state;
// then the screens themselves: Tab order, names and visible focus. Set HV_SCREENSHOT_DIR
// to keep PNGs of focused controls and of the share dialog in light and dark.
#include "auth/ui/auth_error_screen.h"
#include "auth/ui/awaiting_browser_screen.h"
#include "auth/ui/login_screen.h"
#include "chat/ui/composer_setup_panel.h"
#include "keyboard_audit.h"
#include "services/lan_share/lan_file_share_server.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "window/ui/lan_file_share_dialog.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

using Factory = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Factory)

namespace {

double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void shoot(QWidget* w, const QString& name) {
  saveScreenshot(w, name + (AppTheme::current().isDark ? "_dark" : "_light"));
}

/// One control of `kind` in a small window beside a neighbour button that holds focus first.
QWidget* control(const QString& kind, QWidget* parent) {
  if (kind == "push button") return new QPushButton(QStringLiteral("Save"), parent);
  if (kind == "tool button") {
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("New chat"));
    return b;
  }
  if (kind == "icon button") {
    auto* b = new QToolButton(parent);
    b->setToolTip(QStringLiteral("Close"));
    return b;
  }
  if (kind == "switch") {
    auto* s = new SwitchButton(parent);
    s->setAccessibleName(QStringLiteral("Thinking"));
    return s;
  }
  if (kind == "sign-in button") return new SignInButton(parent);
  if (kind == "mode row") return new ModeOptionRow(QStringLiteral("chat"), parent);
  return nullptr;
}

}  // namespace

class KeyboardAccessTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QWidget> window_;
  QPushButton* neighbour_ = nullptr;

  QWidget* inWindow(const QString& kind) {
    window_ = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(window_.get());
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    neighbour_ = new QPushButton(QStringLiteral("Before"), window_.get());
    QWidget* w = control(kind, window_.get());
    row->addWidget(neighbour_);
    row->addWidget(w);
    window_->show();
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) qWarning("window not active");
    return w;
  }

 private slots:
  void initTestCase() {
    AppTheme::applyVariant(QStringLiteral("studio"));
    AppTheme::apply(AppTheme::light());
  }
  void cleanup() {
    window_.reset();
    AppTheme::apply(AppTheme::light());
  }

  void ringFollowsKeyboardFocusOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dark");
    for (const char* kind : {"push button", "tool button", "icon button", "switch", "sign-in button", "mode row"}) {
      QTest::addRow("%s, light", kind) << QString::fromLatin1(kind) << false;
      QTest::addRow("%s, dark", kind) << QString::fromLatin1(kind) << true;
    }
  }
  void ringFollowsKeyboardFocusOnly() {
    QFETCH(QString, kind);
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QWidget* w = inWindow(kind);
    neighbour_->clearFocus();  // the window gave it focus on activation
    neighbour_->setFocus(Qt::MouseFocusReason);
    QVERIFY(!KeyboardAccess::ringTarget());
    const QImage before = window_->grab().toImage();

    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(KeyboardAccess::ringTarget(), w);
    QApplication::processEvents();
    const QImage after = window_->grab().toImage();
    QVERIFY2(before != after, "keyboard focus changes no pixel");
    shoot(w, QStringLiteral("focus_") + QString(kind).replace(' ', '_'));

    // A click moves focus without a ring.
    neighbour_->setFocus(Qt::MouseFocusReason);
    QVERIFY(!KeyboardAccess::ringTarget());
  }

  void focusTheProgramMovesShowsARingOnlyAfterAKey_data() {
    QTest::addColumn<bool>("key");  // the last input: a key press, else a mouse press
    QTest::addColumn<bool>("ring");
    QTest::newRow("after a click") << false << false;
    QTest::newRow("after a key") << true << true;
  }
  void focusTheProgramMovesShowsARingOnlyAfterAKey() {
    // A dialog opened with the mouse puts its first focus on a control: no ring then, as
    // there is none after a click; opened from the keyboard, the ring shows where focus went.
    QFETCH(bool, key);
    QFETCH(bool, ring);
    QWidget* w = inWindow(QStringLiteral("push button"));
    neighbour_->setFocus(Qt::MouseFocusReason);
    if (key)
      QTest::keyClick(neighbour_, Qt::Key_Shift);
    else
      QTest::mouseClick(neighbour_, Qt::LeftButton);
    w->setFocus(Qt::OtherFocusReason);
    QCOMPARE(KeyboardAccess::ringTarget() == w, ring);
    QCOMPARE(showsFocusIndicator(w), ring);
  }

  void ringStandsOutOnEverySurface_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("dark");
    for (const char* variant : {"studio", "ember"}) {
      QTest::addRow("%s light", variant) << QString::fromLatin1(variant) << false;
      QTest::addRow("%s dark", variant) << QString::fromLatin1(variant) << true;
    }
  }
  void ringStandsOutOnEverySurface() {
    QFETCH(QString, variant);
    QFETCH(bool, dark);
    AppTheme::applyVariant(variant);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QColor ring = focusRingFor(nullptr).color;
    const HvPalette& p = AppTheme::palette(dark);
    for (const QColor& surface : {p.bg, p.card, p.panel, p.surface})
      QVERIFY2(contrast(ring, surface) >= 3.0, qPrintable(QString::number(contrast(ring, surface))));
    // Text on the filled (primary) buttons, as the share dialog's start button.
    QVERIFY(contrast(QColor(Qt::white), p.primary) >= 4.5);
    AppTheme::applyVariant(QStringLiteral("studio"));
  }

  void enterReturnAndSpaceActivate_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    for (const char* kind : {"push button", "tool button", "icon button", "switch", "sign-in button"}) {
      QTest::addRow("%s, Return", kind) << QString::fromLatin1(kind) << int(Qt::Key_Return);
      QTest::addRow("%s, Enter", kind) << QString::fromLatin1(kind) << int(Qt::Key_Enter);
      QTest::addRow("%s, Space", kind) << QString::fromLatin1(kind) << int(Qt::Key_Space);
    }
  }
  void enterReturnAndSpaceActivate() {
    QFETCH(QString, kind);
    QFETCH(int, key);
    auto* button = qobject_cast<QAbstractButton*>(inWindow(kind));
    QVERIFY(button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, static_cast<Qt::Key>(key));
    QTRY_COMPARE(clicked.size(), 1);
  }

  void iconButtonsAreNamedByTheirToolTips() {
    auto* icon = qobject_cast<QToolButton*>(inWindow(QStringLiteral("icon button")));
    QCOMPARE(accessibleName(icon), QStringLiteral("Close"));
    icon->setToolTip(QStringLiteral("Close the panel"));
    QCOMPARE(accessibleName(icon), QStringLiteral("Close the panel"));
    // A name given by the owner stays.
    icon->setAccessibleName(QStringLiteral("Dismiss"));
    icon->setToolTip(QStringLiteral("Close"));
    QCOMPARE(accessibleName(icon), QStringLiteral("Dismiss"));
  }

  void paintedRowAnnouncesRoleNameAndState() {
    auto* row = qobject_cast<ModeOptionRow*>(inWindow(QStringLiteral("mode row")));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::RadioButton);
    QVERIFY(!face->text(QAccessible::Name).isEmpty());
    QVERIFY(!face->state().checked);
    row->setCurrent(true);
    QVERIFY(face->state().checked);
    QSignalSpy chosen(row, &ModeOptionRow::chosen);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    QCOMPARE(chosen.size(), 1);
  }

  void screens_data() {
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("dark");
    const QList<std::tuple<const char*, Factory, QStringList>> screens{
        {"login",
         [] {
           auto* login = new LoginScreen(QString());
           login->introAnimation()->setCurrentTime(login->introAnimation()->duration());
           return static_cast<QWidget*>(login);
         },
         {"Light or dark look", "Continue with Google"}},
        {"awaiting browser",
         [] { return static_cast<QWidget*>(new AwaitingBrowserScreen("Halvenor", QString())); },
         {"Cancel"}},
        {"error", [] { return static_cast<QWidget*>(new AuthErrorScreen("Sign-in failed")); }, {"Try again"}},
        {"setup panel", [] { return static_cast<QWidget*>(new ComposerSetupPanel); }, {}},
        {"share dialog",
         [] { return static_cast<QWidget*>(new LanFileShareDialog); },
         {"Close", "Choose folder & share"}},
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
    std::unique_ptr<QWidget> screen(make());
    screen->resize(screen->sizeHint().expandedTo(QSize(480, 360)));
    screen->show();
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));

    const QString problems = screenProblems(screen.get(), order);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

  void escapeLeavesTheWaitAndTheSettings_data() {
    QTest::addColumn<QString>("screen");
    QTest::newRow("browser sign-in wait") << "wait";
    QTest::newRow("settings page") << "settings";
  }
  void escapeLeavesTheWaitAndTheSettings() {
    QFETCH(QString, screen);
    int left = 0;
    std::unique_ptr<QWidget> w;
    if (screen == "wait") {
      auto* wait = new AwaitingBrowserScreen("Halvenor", QString());
      connect(wait, &AwaitingBrowserScreen::cancelRequested, this, [&left] { ++left; });
      w.reset(wait);
    } else {
      auto* page = new SettingsPage(SettingsPageOptions{.initialSection = QStringLiteral("providers")});
      connect(page, &SettingsPage::closed, this, [&left] { ++left; });
      w.reset(page);
    }
    w->resize(480, 360);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Straight away, without a click first: the key goes wherever the focus is.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : w.get(), Qt::Key_Escape);
    QCOMPARE(left, 1);
  }

  void escapeClosesTheSetupPanel() {
    ComposerSetupPanel panel;
    panel.show();
    QSignalSpy closing(&panel, &ComposerSetupPanel::closeRequested);
    panel.thinkingSwitch()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel.thinkingSwitch(), Qt::Key_Escape);
    QCOMPARE(closing.size(), 1);
  }

  void shareDialogSpeaksLinuxAndKeepsTheSnackBarOffItsControls_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void shareDialogSpeaksLinuxAndKeepsTheSnackBarOffItsControls() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QTemporaryDir folder;
    LanFileShareServer server;
    LanFileShareDialogOptions options;
    options.server = &server;
    const QString path = folder.path();
    options.pickFolder = [path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return path; };
    options.resolveAddresses = []() -> QCoro::Task<QStringList> {
      co_return QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    };
    LanFileShareDialog dialog(options);
    dialog.show();
    shoot(&dialog, QStringLiteral("share_dialog_idle"));
    dialog._pickAndStart();
    QTRY_VERIFY(dialog._url().has_value());
    for (QLabel* label : dialog.findChildren<QLabel*>()) QVERIFY(!label->text().contains("Windows"));

    dialog.copyLink();
    SnackBarHost* snack = dialog.snackBarHost();
    QCOMPARE(snack->currentText(), QStringLiteral("Copied share link"));
    const QRect snackArea(snack->mapTo(&dialog, QPoint(0, 0)), snack->size());
    for (QWidget* w : tabOrder(&dialog)) {
      const QRect area(w->mapTo(&dialog, QPoint(0, 0)), w->size());
      QVERIFY2(!snackArea.intersects(area), qPrintable(describe(w)));
    }
    shoot(&dialog, QStringLiteral("share_dialog_sharing"));
    server.stopNow();
  }
};

HV_TEST_MAIN(KeyboardAccessTest)
#include "test_keyboard_access.moc"
