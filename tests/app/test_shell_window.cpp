// The app's frameless window while its own title bar shows (the sign-in screens): its
// window buttons are read out by what they do and Tab reaches them first, in reading order.
#include "app/shell_window.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;

namespace {

QString spokenName(QWidget* widget) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
  return a ? a->text(QAccessible::Name) : QString();
}

}  // namespace

class ShellWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void tabReachesTheNamedWindowButtonsFirst() {
    ShellWindow shell;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* corner = new QPushButton(QStringLiteral("Theme"));
    auto* middle = new QPushButton(QStringLiteral("Continue"));
    column->addWidget(corner, 0, Qt::AlignRight);
    column->addStretch(1);
    column->addWidget(middle, 0, Qt::AlignHCenter);
    column->addStretch(1);
    shell.setContent(content);
    shell.resize(900, 600);
    shell.show();
    shell.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&shell));
    middle->setFocus(Qt::OtherFocusReason);
    QStringList names;
    for (int i = 0; i < 10; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      if (focused == middle) break;
      names << (focused ? spokenName(focused) : QStringLiteral("(none)"));
    }
    const QStringList expected{"Minimise", "Maximise", "Close", "Theme"};
    QVERIFY2(names == expected, qPrintable(names.join(" | ")));
  }
};

HV_TEST_MAIN(ShellWindowTest)
#include "test_shell_window.moc"
