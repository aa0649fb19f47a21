// What a screen reader reads of the painted controls: workspace tabs as selected page
// tabs, and the cards of the painted
// boards (agents, groups and past meetings, plans) as items with a name, a role and the
// card's actions, which do what a click does.
#include "agents_board/agent_board_model.h"
#include "agents_board/agent_board_view.h"
#include "models/agent_info.h"
#include "plans/plans_board.h"
#include "plans/ui/plan_board_view.h"
#include "shared/ui/chip.h"
#include "shared/ui/masonry_view.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/keyboard_access.h"
#include "workspace/workspace_stand_in_list.h"
#include "workspace/workspace_tabs.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

QAccessibleInterface* faceOf(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

/// The names of a widget's children with the given role, in order.
QStringList childNames(QAccessibleInterface* face, QAccessible::Role role) {
  QStringList names;
  for (int i = 0; i < face->childCount(); ++i)
    if (QAccessibleInterface* child = face->child(i); child && child->role() == role)
      names << child->text(QAccessible::Name);
  return names;
}

QStringList actionsOf(QAccessibleInterface* item) {
  QAccessibleActionInterface* actions = item ? item->actionInterface() : nullptr;
  return actions ? actions->actionNames() : QStringList{};
}

/// Cards with an Edit control, as the groups and meetings boards draw them.
class CardDelegate : public MasonryDelegate {
 public:
  int cardHeight(const QModelIndex&, int) const override { return 60; }
  void paintCard(QPainter& p, const QRect& rect, const QModelIndex&, const MasonryCardState&) const override {
    p.drawRect(rect);
  }
  QList<MasonryControl> controls(const QModelIndex&, const QSize& size) const override {
    return {MasonryControl{.id = 7, .rect = QRect(size.width() - 24, 4, 20, 20), .tooltip = QStringLiteral("Edit")}};
  }
  QString accessibleText(const QModelIndex& index) const override {
    return index.data(Qt::DisplayRole).toString() + QStringLiteral(", 3 members");
  }
};

AgentInfo boardAgent(const QString& name, bool editable) {
  AgentInfo a;
  a.agentName = name;
  a.agentType = QStringLiteral("user");
  a.editable = editable;
  a.description = QStringLiteral("Helps with ") + name;
  return a;
}

ProjectPlan boardPlan(const QString& id, const QString& status) {
  ProjectPlan p;
  p.projectPlanId = id;
  p.title = QStringLiteral("Plan ") + id;
  p.status = status;
  return p;
}

}  // namespace

class ScreenReaderTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { KeyboardAccess::install(*qApp); }

  void workspaceTabsArePageTabs() {
    _WorkspaceTab tab(WorkspaceIcon::Notes, QStringLiteral("Notes"));
    QAccessibleInterface* face = faceOf(&tab);
    QCOMPARE(face->role(), QAccessible::PageTab);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Notes"));
    QVERIFY(face->state().selectable);
    QVERIFY(!face->state().selected);
    QVERIFY(!face->state().checkable);
    tab.setSelected(true);
    QVERIFY(face->state().selected);
    QVERIFY(actionsOf(face).contains(QAccessibleActionInterface::pressAction()));
  }

  // On/off chips read as toggle buttons: a checkable button whose checked state follows
  // the chip, with a toggle action; never a check box.
  void onOffChipsAreToggles_data() {
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("on");
    QTest::newRow("choice chip, off") << false << false;
    QTest::newRow("choice chip, on") << false << true;
    QTest::newRow("filter chip, off") << true << false;
    QTest::newRow("filter chip, on") << true << true;
  }
  void onOffChipsAreToggles() {
    QFETCH(bool, filter);
    QFETCH(bool, on);
    std::unique_ptr<QAbstractButton> chip;
    if (filter) {
      chip = std::make_unique<WsFilterChipWidget>(WsFilterChipConfig{.label = QStringLiteral("Draft"), .selected = on});
    } else {
      chip = std::make_unique<Chip>(QStringLiteral("Draft"));
      chip->setChecked(on);
    }
    QAccessibleInterface* face = faceOf(chip.get());
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Draft"));
    QVERIFY(face->state().checkable);
    QCOMPARE(bool(face->state().checked), on);
    QVERIFY(!face->state().selectable);
    QVERIFY2(actionsOf(face).contains(QAccessibleActionInterface::pressAction()),
             qPrintable(actionsOf(face).join('|')));
    // Flipped, it says so.
    if (filter) {
      static_cast<WsFilterChipWidget*>(chip.get())->setConfig({.label = QStringLiteral("Draft"), .selected = !on});
    } else {
      chip->setChecked(!on);
    }
    QCOMPARE(bool(face->state().checked), !on);
  }

  // The pinned notes (and every list) reached by Tab land on their first row, so the
  // focus shows; a click leaves the current row to the click.
  void listsReachedByTheKeyboardLandOnARow_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("current");
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << 0;
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << 0;
  }
  void listsReachedByTheKeyboardLandOnARow() {
    QFETCH(int, reason);
    QFETCH(int, current);
    WorkspaceStandInList pinned(QStringLiteral("Pinned notes"), QStringLiteral("Notes pinned from the chat."));
    pinned.setRows({QStringLiteral("Use a hosted checkout"), QStringLiteral("Ship before spring")});
    pinned.resize(300, 300);
    pinned.show();
    pinned.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pinned));
    auto* list = pinned.findChild<QListView*>();
    QVERIFY(list);
    pinned.setFocus(Qt::OtherFocusReason);
    list->setFocus(static_cast<Qt::FocusReason>(reason));
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().row(), current);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    // Its plain rows draw no focus: the ring goes round the list for the keyboard.
    QCOMPARE(KeyboardAccess::ringTarget() == list, current == 0);
  }

  // Painted controls show their own focus mark for the keyboard, not after a click.
  void paintedFocusFollowsTheKeyboardOnly() {
    _WorkspaceTab tab(WorkspaceIcon::Notes, QStringLiteral("Notes"));
    tab.show();
    tab.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    tab.setFocus(Qt::MouseFocusReason);
    QVERIFY(tab.hasFocus());
    QVERIFY(!showsFocusIndicator(&tab));
    tab.clearFocus();
    tab.setFocus(Qt::TabFocusReason);
    QVERIFY(showsFocusIndicator(&tab));
  }

  void agentCardsAreItemsWithTheirActions() {
    AgentBoardModel model;
    model.setAgents({boardAgent(QStringLiteral("writer"), true), boardAgent(QStringLiteral("critic"), false)},
                    QStringLiteral("p1"));
    AgentBoardView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* face = faceOf(&view);
    QCOMPARE(face->role(), QAccessible::List);
    QTRY_COMPARE(childNames(face, QAccessible::ListItem).size(), 2);
    const QStringList names = childNames(face, QAccessible::ListItem);
    QVERIFY2(names.contains(QStringLiteral("writer")) || names.join(' ').contains("writer"),
             qPrintable(names.join('|')));
    // The writer's card: editable, so Edit is among its actions; Open opens it.
    int writer = -1;
    for (int i = 0; i < face->childCount(); ++i)
      if (face->child(i)->text(QAccessible::Name).contains(QStringLiteral("writer"))) writer = i;
    QVERIFY(writer >= 0);
    QAccessibleInterface* item = face->child(writer);
    QCOMPARE(item->text(QAccessible::Description), QStringLiteral("Helps with writer"));
    QVERIFY(!item->rect().isEmpty());
    QCOMPARE(item->parent(), face);
    QCOMPARE(face->indexOfChild(item), writer);
    QVERIFY2(actionsOf(item).contains(QStringLiteral("Open")), qPrintable(actionsOf(item).join('|')));
    QVERIFY2(actionsOf(item).contains(AgentBoardView::tooltipOf(AgentBoardView::Control::edit)),
             qPrintable(actionsOf(item).join('|')));
    QSignalSpy opened(&view, &AgentBoardView::openRequested), edited(&view, &AgentBoardView::editRequested);
    item->actionInterface()->doAction(QStringLiteral("Open"));
    item->actionInterface()->doAction(AgentBoardView::tooltipOf(AgentBoardView::Control::edit));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(opened.first().first().toInt(), writer);
    // The keyboard's current card is the focused item, not the whole board.
    view.setFocus(Qt::TabFocusReason);
    view.setCurrentRow(writer);
    QVERIFY(item->state().focused);
    QVERIFY(!face->state().focused);
    // Fewer agents: the items past the end are gone.
    model.setAgents({boardAgent(QStringLiteral("writer"), true)}, QStringLiteral("p1"));
    QTRY_COMPARE(childNames(face, QAccessible::ListItem).size(), 1);
  }

  void masonryCardsAreItemsWithTheirControls() {
    QStandardItemModel model;
    for (const char* name : {"Shop board", "Tech review", "Pricing"}) model.appendRow(new QStandardItem(name));
    MasonryView view(200);
    view.setDelegate(std::make_unique<CardDelegate>());
    view.setModel(&model);
    view.resize(420, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* face = faceOf(&view);
    QCOMPARE(childNames(face, QAccessible::ListItem),
             (QStringList{"Shop board, 3 members", "Tech review, 3 members", "Pricing, 3 members"}));
    QAccessibleInterface* second = face->child(1);
    QCOMPARE(actionsOf(second), (QStringList{"Open", "Edit"}));
    QCOMPARE(second->rect(), QRect(view.mapToGlobal(view.cardRect(1).topLeft()), view.cardRect(1).size()));
    QSignalSpy activated(&view, &MasonryView::activated), control(&view, &MasonryView::controlTriggered);
    second->actionInterface()->doAction(QStringLiteral("Edit"));
    second->actionInterface()->doAction(QStringLiteral("Open"));
    QCOMPARE(control.size(), 1);
    QCOMPARE(control.first().at(0).toInt(), 1);
    QCOMPARE(control.first().at(1).toInt(), 7);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toInt(), 1);
    // A point on a card finds that card.
    const QPoint centre = view.mapToGlobal(view.cardRect(2).center());
    QCOMPARE(face->childAt(centre.x(), centre.y()), face->child(2));
  }

  void planCardsAreItemsWithTheirControls() {
    PlanBoardView view;
    view.setBlocks(plans::boardBlocks({boardPlan("a", "active"), boardPlan("b", "draft")}), {});
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* face = faceOf(&view);
    const QStringList names = childNames(face, QAccessible::ListItem);
    QCOMPARE(names.size(), 2);
    QVERIFY2(names.join('|').contains(QStringLiteral("Plan a")), qPrintable(names.join('|')));
    QAccessibleInterface* first = face->child(0);
    QVERIFY(!first->text(QAccessible::Description).isEmpty());
    QVERIFY2(actionsOf(first).contains(QStringLiteral("Open plan")), qPrintable(actionsOf(first).join('|')));
    QSignalSpy opened(&view, &PlanBoardView::openRequested);
    first->actionInterface()->doAction(QStringLiteral("Open plan"));
    QCOMPARE(opened.size(), 1);
  }
};

HV_TEST_MAIN(ScreenReaderTest)
#include "test_screen_reader.moc"
