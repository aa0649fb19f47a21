// The canvas stream's virtualised list on its own: widgets only near the screen, heights
// measured once per width and version, rows inserted above a scrolled view leave what
// the user reads in place, and user scrolls told apart from jumps.
#include "autopilot/ui/canvas_stream_view.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QList<VirtualRow> rows(int count, const QString& prefix = QStringLiteral("r")) {
  QList<VirtualRow> out;
  for (int i = 0; i < count; ++i) out.push_back({prefix + QString::number(i), 1});
  return out;
}

}  // namespace

class StreamViewTest : public QObject {
  Q_OBJECT
  std::unique_ptr<CanvasStreamView> view_;
  QList<VirtualRow> shown_;
  int made_ = 0;

  void make(int count) {
    view_ = std::make_unique<CanvasStreamView>();
    view_->setFactory([this](int index, QWidget* parent) {
      ++made_;
      auto* label = new QLabel(shown_[index].key, parent);
      label->setFixedHeight(40);
      label->setFocusPolicy(Qt::StrongFocus);
      return label;
    });
    view_->resize(300, 400);
    view_->show();
    shown_ = rows(count);
    view_->setRows(shown_);
  }
  void setRows(QList<VirtualRow> r) {
    shown_ = r;
    view_->setRows(std::move(r));
  }

 private slots:
  void init() {
    made_ = 0;
    shown_.clear();
  }

  void onlyRowsNearTheScreenHoldWidgets() {
    make(1000);
    // Rows near the screen are measured; the rest count as estimates until they come near.
    QCOMPARE(view_->rowTop(QStringLiteral("r5")), 5 * 40);
    QVERIFY(view_->contentHeight() < 1000 * CanvasStreamView::kEstimate);
    // The screen (10 rows) and a screen above and below.
    QVERIFY2(view_->liveKeys().size() <= 31, qPrintable(QString::number(view_->liveKeys().size())));
    view_->verticalScrollBar()->setValue(view_->rowTop(QStringLiteral("r500")));
    QVERIFY(view_->liveKeys().contains(QStringLiteral("r500")));
    QVERIFY(!view_->liveKeys().contains(QStringLiteral("r0")));
    QVERIFY(view_->liveKeys().size() <= 31);
  }

  void heightsCachedPerWidthAndVersion() {
    make(20);
    const int first = view_->measurements();
    setRows(shown_);  // nothing changed
    QCOMPARE(view_->measurements(), first);
    auto changed = shown_;
    changed[0].version = 2;
    setRows(changed);
    QCOMPARE(view_->measurements(), first + 1);
    view_->resize(320, 400);
    QVERIFY(view_->measurements() > first + 1);
  }

  void insertAboveKeepsTheReaderInPlace() {
    make(100);
    view_->verticalScrollBar()->setValue(800);
    auto* reading = view_->rowWidget(QStringLiteral("r20"));
    QVERIFY(reading);
    const int y = reading->y();
    setRows(rows(3, QStringLiteral("new")) + shown_);
    // The three new rows are far above (estimated): the view moved down by their height.
    QCOMPARE(view_->offset(), 800 + 3 * CanvasStreamView::kEstimate);
    QCOMPARE(view_->rowWidget(QStringLiteral("r20"))->y(), y);
    // At the top, new rows just show.
    view_->jumpTo(0);
    setRows(rows(1, QStringLiteral("newer")) + shown_);
    QCOMPARE(view_->offset(), 0);
  }

  void userScrollsAndJumps() {
    make(100);
    QSignalSpy spy(view_.get(), &CanvasStreamView::scrolled);
    view_->verticalScrollBar()->setValue(100);
    QCOMPARE(spy.last().at(1).toBool(), true);
    view_->jumpTo(0);
    QCOMPARE(spy.last().at(0).toInt(), 0);
    QCOMPARE(spy.last().at(1).toBool(), false);
  }

  void changedRowsUpdateInPlaceWhenTheyCan_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<bool>("sameWidget");
    QTest::addColumn<int>("updaterCalls");
    QTest::addColumn<int>("newMeasurements");
    QTest::addColumn<int>("newWidgets");
    QTest::newRow("unchanged") << false << true << true << 0 << 0 << 0;
    QTest::newRow("changed, updated in place") << true << true << true << 1 << 1 << 0;
    QTest::newRow("changed, made anew") << true << false << false << 1 << 1 << 1;
  }
  void changedRowsUpdateInPlaceWhenTheyCan() {
    QFETCH(bool, changed);
    QFETCH(bool, updates);
    QFETCH(bool, sameWidget);
    QFETCH(int, updaterCalls);
    QFETCH(int, newMeasurements);
    QFETCH(int, newWidgets);
    make(20);
    int calls = 0;
    view_->setUpdater([&](int index, QWidget* widget) {
      ++calls;
      if (!updates) return false;
      static_cast<QLabel*>(widget)->setText(shown_[index].key + QStringLiteral(" again"));
      return true;
    });
    auto* before = view_->rowWidget(QStringLiteral("r3"));
    QVERIFY(before);
    const int measured = view_->measurements();
    const int made = view_->widgetsMade();
    auto next = shown_;
    if (changed) next[3].version = 2;
    setRows(next);
    QCOMPARE(calls, updaterCalls);
    QCOMPARE(view_->rowWidget(QStringLiteral("r3")) == before, sameWidget);
    QCOMPARE(view_->measurements() - measured, newMeasurements);
    QCOMPARE(view_->widgetsMade() - made, newWidgets);
    // The other rows keep their widgets either way.
    QCOMPARE(view_->rowWidget(QStringLiteral("r2"))->y(), 2 * 40);
    QCOMPARE(view_->rowWidget(QStringLiteral("r4"))->y(), 4 * 40);
  }

  void focusBringsARowIntoView() {
    make(100);
    view_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view_.get()));
    QSignalSpy spy(view_.get(), &CanvasStreamView::scrolled);
    auto* below = view_->rowWidget(QStringLiteral("r12"));  // 480 to 520, under the 400 px view
    QVERIFY(below);
    below->setFocus(Qt::TabFocusReason);
    QCOMPARE(view_->offset(), 520 - 400);
    QVERIFY(spy.last().at(1).toBool());
  }
};

HV_TEST_MAIN(StreamViewTest)
#include "test_stream_view.moc"
