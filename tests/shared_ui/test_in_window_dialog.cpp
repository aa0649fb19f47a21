// Dialogs shown inside their window: where the display places top-level windows itself
// (Wayland) a card dialog becomes a child of its parent's window, centred over a veil,
// and stays modal to that window; elsewhere it stays a window of its own.
#include "shared/ui/card_dialog.h"
#include "shared/ui/in_window_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;

namespace {

/// A frameless main window with a panel (the usual parent of a dialog) and a button.
struct DialogHostRig {
  QWidget window{nullptr, Qt::Window | Qt::FramelessWindowHint};
  QWidget* panel = new QWidget(&window);
  // First in the window's Tab order: where focus would fall, were it not given back.
  QPushButton* first = new QPushButton(QStringLiteral("First"), panel);
  QPushButton* below = new QPushButton(QStringLiteral("Below"), panel);
  int shortcutFired = 0;

  explicit DialogHostRig(QSize size) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(panel);
    new QVBoxLayout(panel);
    panel->layout()->addWidget(first);
    panel->layout()->addWidget(below);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, [this] { ++shortcutFired; });
    window.resize(size);
  }
};

/// A card with a field and two actions, like the app's small forms.
CardDialog* makeCard(QWidget* parent) {
  auto* dialog = new CardDialog(parent);
  dialog->setTitle(QStringLiteral("Rename"));
  dialog->setText(QStringLiteral("A new name for the chat."));
  dialog->setContent(new QLineEdit);
  QObject::connect(dialog->addAction(QStringLiteral("Cancel"), CardDialog::ActionKind::Text), &QPushButton::clicked,
                   dialog, &QDialog::reject);
  QObject::connect(dialog->addAction(QStringLiteral("Save"), CardDialog::ActionKind::Primary), &QPushButton::clicked,
                   dialog, &QDialog::accept);
  return dialog;
}

QPoint centreOf(const QWidget* widget, const QWidget* in) { return widget->mapTo(in, widget->rect().center()); }

bool nearlyEqual(QPoint a, QPoint b) { return (a - b).manhattanLength() <= 2; }

}  // namespace

class InWindowDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { setDialogsShowInsideWindow(std::nullopt); }

  void theDisplayDecides_data() {
    QTest::addColumn<int>("forced");  // -1: the platform's choice
    QTest::addColumn<bool>("inside");
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    QTest::newRow("this display") << -1 << wayland;
    QTest::newRow("inside") << 1 << true;
    QTest::newRow("a window of its own") << 0 << false;
  }
  void theDisplayDecides() {
    QFETCH(int, forced);
    QFETCH(bool, inside);
    if (forced >= 0) setDialogsShowInsideWindow(forced == 1);
    DialogHostRig rig(QSize(900, 600));
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QPointer<CardDialog> dialog = makeCard(rig.panel);
    dialog->open();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->isWindow(), !inside);
    QCOMPARE(dialog->window() == &rig.window, inside);
    // A screen reader hears the dialog's title either way.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(dialog.data());
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::Dialog);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Rename"));
    dialog->reject();
    QVERIFY(!dialog->isVisible());
    delete dialog.data();
  }

  void theCardIsCentredOverItsWindow_data() {
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("fromPanel");
    QTest::newRow("wide, opened from a panel") << QSize(1200, 700) << true;
    QTest::newRow("tall, opened by the window") << QSize(700, 900) << false;
    QTest::newRow("small") << QSize(500, 420) << true;
  }
  void theCardIsCentredOverItsWindow() {
    QFETCH(QSize, windowSize);
    QFETCH(bool, fromPanel);
    setDialogsShowInsideWindow(true);
    DialogHostRig rig(windowSize);
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    auto* dialog = makeCard(fromPanel ? rig.panel : &rig.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CardDialog> guard = dialog;
    dialog->open();
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!dialog->isWindow());
    QVERIFY(rig.window.rect().contains(QRect(dialog->mapTo(&rig.window, QPoint()), dialog->size())));
    QVERIFY2(nearlyEqual(centreOf(dialog, &rig.window), rig.window.rect().center()),
             qPrintable(QStringLiteral("card centre %1,%2")
                            .arg(centreOf(dialog, &rig.window).x())
                            .arg(centreOf(dialog, &rig.window).y())));
    // The veil covers the whole window and follows it.
    QWidget* veil = dialog->parentWidget();
    QCOMPARE(veil->geometry(), rig.window.rect());
    rig.window.resize(windowSize + QSize(200, 100));
    QTRY_COMPARE(veil->geometry(), rig.window.rect());
    QTRY_VERIFY(nearlyEqual(centreOf(dialog, &rig.window), rig.window.rect().center()));
    // Content that grows after the dialog opened is shown whole, still centred.
    auto* grown = new QWidget;
    grown->setMinimumHeight(300);
    dialog->setContent(grown);
    QTRY_VERIFY(dialog->height() >= dialog->minimumSizeHint().height());
    QTRY_VERIFY(nearlyEqual(centreOf(dialog, &rig.window), rig.window.rect().center()));
    dialog->close();
    QTRY_VERIFY(!guard);
    QTRY_VERIFY(!veil->isVisible() || !rig.window.findChild<QWidget*>(QStringLiteral("hvDialogVeil")));
  }

  void theDialogIsModalToItsWindow() {
    setDialogsShowInsideWindow(true);
    DialogHostRig rig(QSize(900, 600));
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.below->setFocus();
    QTRY_VERIFY(rig.below->hasFocus());
    int clickedBelow = 0;
    connect(rig.below, &QPushButton::clicked, this, [&] { ++clickedBelow; });

    QPointer<CardDialog> dialog = makeCard(rig.panel);
    dialog->open();
    QTRY_VERIFY(dialog->isVisible());
    // Focus moves into the dialog, to its field.
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));

    // Tab cycles within the dialog: however often it is pressed, focus stays inside and
    // comes back round to where it started.
    QWidget* start = QApplication::focusWidget();
    QList<QWidget*> seen;
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      QVERIFY2(now && dialog->isAncestorOf(now), "Tab left the dialog");
      if (!seen.contains(now)) seen << now;
    }
    QVERIFY(seen.contains(start));
    QVERIFY(seen.size() >= 3);  // the field and both actions
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));

    // The window's shortcuts and the pointer wait while the dialog is open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(rig.shortcutFired, 0);
    const QPoint belowCentre = rig.below->mapTo(&rig.window, rig.below->rect().center());
    QWidget* underPointer = rig.window.childAt(belowCentre);
    QVERIFY(underPointer && underPointer != rig.below);
    QTest::mouseClick(underPointer, Qt::LeftButton, {}, underPointer->mapFrom(&rig.window, belowCentre));
    QCOMPARE(clickedBelow, 0);
    QVERIFY(dialog->isVisible());

    // Escape closes it; focus returns to where it was, and the window's shortcut works again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QTRY_VERIFY(rig.below->hasFocus());
    QTest::keyClick(rig.below, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(rig.shortcutFired, 1);
    delete dialog.data();
  }
};

HV_TEST_MAIN(InWindowDialogTest)
#include "test_in_window_dialog.moc"
