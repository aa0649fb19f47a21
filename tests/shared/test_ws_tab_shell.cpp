// The workspace tab shell: what it shows for each combination of loading, error, body,
// items and detail; the masonry's columns by width and the round-robin deal; the create
// panel opened by the add trigger over a detail view and closed back to it; the filter
// strip; and a trigger observable swapped by a rebuild.
#include "core/observable.h"
#include "gallery.h"
#include "shared/ui/ws_tab_shell.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using View = WsTabShell::View;

Q_DECLARE_METATYPE(WsTabShell::View)

namespace {

/// A card of fixed height naming its item, so the grid can be read back.
QWidget* card(int index, int height = 60) {
  auto* w = new QLabel(QStringLiteral("Item %1").arg(index));
  w->setObjectName(QStringLiteral("card%1").arg(index));
  w->setProperty("hvRole", QStringLiteral("card"));
  w->setFixedHeight(height);
  return w;
}

/// The tab's side of the shell: its values and how often it built a create panel.
struct Tab {
  Observable<int> trigger{0};
  int creates = 0;
  std::function<void()> close;
  WsTabShellConfig config(int items = 0) {
    WsTabShellConfig c;
    c.itemCount = items;
    c.itemBuilder = [](int i) { return card(i); };
    c.emptyTitle = QStringLiteral("No agents yet");
    c.emptySubtitle = QStringLiteral("Create one to get started");
    c.addTrigger = &trigger;
    c.createBuilder = [this](std::function<void()> closeOp) {
      ++creates;
      close = std::move(closeOp);
      return new QLabel(QStringLiteral("create panel"));
    };
    c.padding = {};
    return c;
  }
};

QList<QWidget*> cardsOf(const WsTabShell& shell, int count) {
  QList<QWidget*> cards;
  for (int i = 0; i < count; ++i) cards << shell.gridContent()->findChild<QWidget*>(QStringLiteral("card%1").arg(i));
  return cards;
}

}  // namespace

class WsTabShellTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }

  void showsTheFirstRuleThatApplies_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("body");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<View>("expected");
    QTest::newRow("loading over error and items") << true << true << true << 3 << false << View::loading;
    QTest::newRow("error over body and items") << false << true << true << 3 << false << View::error;
    QTest::newRow("body over grid") << false << false << true << 3 << false << View::body;
    QTest::newRow("body over empty") << false << false << true << 0 << false << View::body;
    QTest::newRow("grid") << false << false << false << 3 << false << View::grid;
    QTest::newRow("empty") << false << false << false << 0 << false << View::empty;
    QTest::newRow("detail over loading") << true << true << true << 3 << true << View::detail;
  }
  void showsTheFirstRuleThatApplies() {
    QFETCH(bool, loading);
    QFETCH(bool, error);
    QFETCH(bool, body);
    QFETCH(int, items);
    QFETCH(bool, detail);
    QFETCH(View, expected);
    Tab tab;
    WsTabShellConfig c = tab.config(items);
    c.isLoading = loading;
    if (error) c.error = QStringLiteral("Could not load agents");
    if (body) c.body = new QLabel(QStringLiteral("body"));
    if (detail) c.detail = new QLabel(QStringLiteral("detail"));
    WsTabShell shell(std::move(c));
    QCOMPARE(shell.currentView(), expected);
  }

  void retryCallsTheTabAndIsDisabledWithoutOne() {
    Tab tab;
    int retries = 0;
    WsTabShellConfig c = tab.config();
    c.error = QStringLiteral("Network error");
    WsTabShell shell(c);
    auto* retry = shell.findChild<QPushButton*>();
    QVERIFY(retry);
    QVERIFY(!retry->isEnabled());
    c.onRetry = [&] { ++retries; };
    shell.setConfig(c);
    QVERIFY(retry->isEnabled());
    retry->click();
    QCOMPARE(retries, 1);
  }

  void columnsFollowTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("under 240") << 180 << 1;
    QTest::newRow("239") << 239 << 1;
    QTest::newRow("479") << 479 << 1;
    QTest::newRow("480") << 480 << 2;
    QTest::newRow("1439") << 1439 << 5;
    QTest::newRow("1440") << 1440 << 6;
    QTest::newRow("2600") << 2600 << 6;
  }
  void columnsFollowTheWidth() {
    QFETCH(int, width);
    QFETCH(int, columns);
    Tab tab;
    WsTabShell shell(tab.config(12));
    shell.resize(width, 2400);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QSet<int> xs;
    for (QWidget* c : cardsOf(shell, 12)) xs.insert(c->x());
    QCOMPARE(xs.size(), columns);
    for (QWidget* c : cardsOf(shell, 12)) QCOMPARE(c->width(), cardsOf(shell, 1).first()->width());
  }

  void dealsItemsRoundRobinAlignedAtTheTop() {
    Tab tab;
    WsTabShellConfig c = tab.config(7);
    // Uneven heights: columns end where their cards end.
    c.itemBuilder = [](int i) { return card(i, 40 + 20 * (i % 3)); };
    WsTabShell shell(c);
    shell.resize(3 * 240 + 50, 800);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    const QList<QWidget*> cards = cardsOf(shell, 7);
    const QList<QList<int>> columns = {{0, 3, 6}, {1, 4}, {2, 5}};
    QList<int> lefts;
    for (const QList<int>& column : columns) {
      const int x = cards[column.first()]->x();
      lefts << x;
      QCOMPARE(cards[column.first()]->y(), cards[0]->y());  // every column starts at the top
      for (int k = 1; k < column.size(); ++k) {
        QCOMPARE(cards[column[k]]->x(), x);
        QVERIFY(cards[column[k]]->y() > cards[column[k - 1]]->geometry().bottom());
      }
    }
    QVERIFY(lefts[0] < lefts[1] && lefts[1] < lefts[2]);
  }

  void aTriggerOverADetailOpensCreateAndClosingReturnsToIt() {
    Tab tab;
    WsTabShellConfig c = tab.config(2);
    c.detail = new QLabel(QStringLiteral("detail"));
    WsTabShell shell(c);
    QCOMPARE(shell.currentView(), View::detail);
    tab.trigger.set(1);
    QCOMPARE(shell.currentView(), View::create);
    // A rebuild while creating keeps the same panel.
    shell.setConfig(c);
    QCOMPARE(shell.currentView(), View::create);
    QCOMPARE(tab.creates, 1);
    tab.close();
    QCOMPARE(shell.currentView(), View::detail);
  }

  void aTriggerWhileCreatingKeepsThePanel() {
    Tab tab;
    WsTabShell shell(tab.config(2));
    tab.trigger.set(1);
    tab.trigger.set(2);
    QCOMPARE(shell.currentView(), View::create);
    QCOMPARE(tab.creates, 1);
    tab.close();
    QCOMPARE(shell.currentView(), View::grid);
    tab.trigger.set(3);
    QCOMPARE(tab.creates, 2);
  }

  void closingAfterTheShellIsGoneIsHarmless() {
    Tab tab;
    auto shell = std::make_unique<WsTabShell>(tab.config());
    tab.trigger.set(1);
    shell.reset();
    tab.close();
    tab.trigger.set(2);
    QCOMPARE(tab.creates, 1);
  }

  void aSwappedTriggerIsFollowedAndTheOldOneIsNot() {
    Tab tab;
    Observable<int> other(0);
    WsTabShell shell(tab.config());
    WsTabShellConfig c = tab.config();
    c.addTrigger = &other;
    shell.setConfig(c);
    tab.trigger.set(1);
    QCOMPARE(shell.currentView(), View::empty);
    other.set(1);
    QCOMPARE(shell.currentView(), View::create);
  }

  void theFilterStripShowsOnlyWithChips() {
    Tab tab;
    WsTabShell shell(tab.config(1));
    QVERIFY(!shell.filterStrip());
    QString tapped;
    WsTabShellConfig c = tab.config(1);
    for (const QString& label : {QStringLiteral("All"), QStringLiteral("Mine")}) {
      c.filters.push_back({label, label == QLatin1String("All"), [&tapped, label] { tapped = label; }});
    }
    shell.setConfig(c);
    QVERIFY(shell.filterStrip());
    QCOMPARE(shell.filterStrip()->height(), WsTabShell::kFilterStripHeight);
    const auto chips = shell.findChildren<WsFilterChipWidget*>();
    QCOMPARE(chips.size(), 2);
    QVERIFY(chips[0]->isSelected() && !chips[1]->isSelected());
    chips[1]->setFocus();
    QTest::keyClick(chips[1], Qt::Key_Space);
    QCOMPARE(tapped, QStringLiteral("Mine"));
    c.filters.clear();
    shell.setConfig(c);
    QVERIFY(!shell.filterStrip());
    QVERIFY(shell.findChildren<WsFilterChipWidget*>().isEmpty());
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    Tab tab;
    WsTabShellConfig c = tab.config(7);
    c.itemBuilder = [](int i) {
      auto* w = new QFrame;
      w->setProperty("hvRole", QStringLiteral("card"));
      auto* l = new QVBoxLayout(w);
      auto* t = new QLabel(QStringLiteral("Agent %1").arg(i + 1), w);
      t->setProperty("hvText", QStringLiteral("titleSmall"));
      l->addWidget(t);
      auto* d =
          new QLabel(QString(QStringLiteral("Reviews pull requests and keeps the changelog. ")).repeated(1 + i % 3), w);
      d->setWordWrap(true);
      d->setProperty("hvText", QStringLiteral("bodySmall"));
      l->addWidget(d);
      return w;
    };
    c.filters = {{QStringLiteral("All"), true, {}},
                 {QStringLiteral("Mine"), false, {}},
                 {QStringLiteral("Built-in"), false, {}}};
    c.emptyIcon = GlyphIcon::SmartToy;
    c.padding = {16, 12, 16, 16};
    WsTabShell shell(c);
    shell.resize(760, 460);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QVERIFY(saveRender(&shell, QStringLiteral("shared-gallery"), QStringLiteral("tab-shell-grid") + suffix));
    c.itemCount = 0;
    shell.setConfig(c);
    QVERIFY(saveRender(&shell, QStringLiteral("shared-gallery"), QStringLiteral("tab-shell-empty") + suffix));
    c.error = QStringLiteral("Could not load agents (Status: 502)");
    c.onRetry = [] {};
    shell.setConfig(c);
    QVERIFY(saveRender(&shell, QStringLiteral("shared-gallery"), QStringLiteral("tab-shell-error") + suffix));
  }
};

HV_TEST_MAIN(WsTabShellTest)
#include "test_ws_tab_shell.moc"
