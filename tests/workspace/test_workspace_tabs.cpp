// The workspace strip's tabs: Left and Right move the focus along the row (closable tabs
// included, hidden ones skipped), the selected weight is animated with the colour, and the
// status dot pulses only while it is shown.
#include "theme/app_theme.h"
#include "workspace/workspace_intro.h"
#include "workspace/workspace_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "test_main.h"

using namespace hv;

class WorkspaceTabsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }

  void arrowsMoveAlongTheRow_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("right") << 0 << int(Qt::Key_Right) << "Plans";
    QTest::newRow("right skips the hidden tab") << 1 << int(Qt::Key_Right) << "File";
    QTest::newRow("left from the closable tab") << 2 << int(Qt::Key_Left) << "Plans";
    QTest::newRow("left stops at the first") << 0 << int(Qt::Key_Left) << "Timeline";
    QTest::newRow("right stops at the last") << 2 << int(Qt::Key_Right) << "File";
  }
  void arrowsMoveAlongTheRow() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* timeline = new _WorkspaceTab(WorkspaceIcon::Timeline, "Timeline", &row);
    auto* plans = new _WorkspaceTab(WorkspaceIcon::Plans, "Plans", &row);
    auto* hidden = new _WorkspaceTab(WorkspaceIcon::Notes, "Notes", &row);
    auto* file = new _FileTab(WorkspaceIcon::File, "File", "Close file", &row);
    for (QWidget* w : std::initializer_list<QWidget*>{timeline, plans, hidden, file}) layout->addWidget(w);
    hidden->hide();
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    row.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&row));
    const QList<_WorkspaceTab*> shown{timeline, plans, file->tab()};
    shown[from]->setFocus();
    QTest::keyClick(shown[from], Qt::Key(key));
    auto* focused = qobject_cast<_WorkspaceTab*>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->label(), to);
    QVERIFY(!timeline->isSelected() && !plans->isSelected());  // arrows move the focus only
  }

  void weightIsAnimated() {
    _WorkspaceTab tab(WorkspaceIcon::Plans, "Plans");
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QCOMPARE(tab.paintedWeight(), int(QFont::Normal));
    tab.setSelected(true);
    QVERIFY(tab.paintedWeight() < int(QFont::DemiBold));  // still on its way
    QTRY_COMPARE(tab.paintedWeight(), int(QFont::DemiBold));
    tab.setSelected(false);
    QTRY_COMPARE(tab.paintedWeight(), int(QFont::Normal));
  }

  // A pulse nobody can see must not keep the app awake: it runs only while the dot is shown,
  // whether the dot or a page around it is hidden.
  void dotPulsesOnlyWhileShown() {
    QWidget page;
    auto* dot = new _PulsingDot(Qt::red, &page);
    QVERIFY(!dot->pulsing());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(dot->pulsing());
    page.hide();
    QVERIFY(!dot->pulsing());
    page.show();
    QVERIFY(dot->pulsing());
    dot->hide();
    QVERIFY(!dot->pulsing());
  }

  // The sub-header's "+ Group" (and the others) fits its 36-pixel bar whole, in both
  // brightnesses: nothing of the button is cut off at any edge.
  void addButtonFitsTheSubHeader_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("label");
    QTest::newRow("Group, light") << 5 << false << QStringLiteral("Group");
    QTest::newRow("Agent, light") << 7 << false << QStringLiteral("Agent");
    QTest::newRow("Agent, dark") << 7 << true << QStringLiteral("Agent");
    QTest::newRow("Note, dark") << 3 << true << QStringLiteral("Note");
  }
  void addButtonFitsTheSubHeader() {
    QFETCH(int, tab);
    QFETCH(bool, dark);
    QFETCH(QString, label);
    AppTheme::apply(AppTheme::build(dark));
    _TabSubHeader header;
    header.resize(420, 36);
    header.show(tab, dark, true);
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QPushButton* add = header.addButton();
    QCOMPARE(add->text(), label);
    QCOMPARE(header.height(), 36);
    QVERIFY2(
        header.rect().contains(add->geometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(add->x()).arg(add->y()).arg(add->width()).arg(add->height())));
    QVERIFY2(add->height() >= add->sizeHint().height(),
             qPrintable(QStringLiteral("%1 < %2").arg(add->height()).arg(add->sizeHint().height())));
    QVERIFY(add->width() >= add->sizeHint().width());
    // Its text and plus icon fit inside it.
    const int content = add->fontMetrics().horizontalAdvance(label) + add->iconSize().width();
    QVERIFY2(add->width() > content, qPrintable(QStringLiteral("%1 <= %2").arg(add->width()).arg(content)));
    AppTheme::apply(AppTheme::build(false));
  }

  // The error view shows the service's message as written.
  void theErrorViewShowsTheMessageAsWritten() {
    QWidget host;
    const WorkspaceErrorView view =
        makeWorkspaceErrorView({.message = QStringLiteral("<b>Not found</b>"), .onRetry = [] {}}, &host);
    QCOMPARE(view.message->text(), QStringLiteral("<b>Not found</b>"));
    QCOMPARE(view.message->textFormat(), Qt::PlainText);
  }
};

HV_TEST_MAIN(WorkspaceTabsTest)
#include "test_workspace_tabs.moc"
