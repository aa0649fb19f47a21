#include "meetings/meeting_transcript_list.h"

#include "chat_window/chat_widget.h"
#include "shared/ui/virtual_rows.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace hv {

namespace {
constexpr int kSidePadding = 12;
constexpr int kEndPadding = 12;
}  // namespace

MeetingTranscriptList::MeetingTranscriptList(Builder builder, QWidget* parent)
    : QAbstractScrollArea(parent), builder_(std::move(builder)), scroll_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("MeetingTranscriptList"));
  setAccessibleName(tr("Meeting transcript"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(40);
  viewport()->setAutoFillBackground(false);
  scroll_->setDuration(kScrollMs);
  scroll_->setEasingCurve(QEasingCurve::OutCubic);
  scroll_->setStartValue(0.0);
  scroll_->setEndValue(1.0);
  // The end moves while rows below are measured, so each step aims at the end as it is now.
  connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(scrollFrom_ + int(std::lround((bar->maximum() - scrollFrom_) * progress.toDouble())));
  });
  connect(scroll_, &QVariantAnimation::finished, this, [this] {
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() != bar->maximum()) jumpToEnd();
  });
}

MeetingTranscriptList::~MeetingTranscriptList() = default;

void MeetingTranscriptList::setItems(const BoardMeeting& meeting, const QList<MeetingItem>& items) {
  meeting_ = std::make_shared<const BoardMeeting>(meeting);
  items_ = items;
  rows_.clear();
  rows_.reserve(size_t(items.size()));
  for (int i = 0; i < items.size(); ++i) rows_.push_back({items[i].key(), items[i].version(meeting), i});
  // Heights of rows that left the list are forgotten once there are many.
  if (heights_.size() > qsizetype(rows_.size()) + 32) {
    QSet<QString> keep;
    for (const Row& row : rows_) keep.insert(row.key);
    for (auto it = heights_.begin(); it != heights_.end();)
      it = keep.contains(it.key()) ? std::next(it) : heights_.erase(it);
  }
  layoutRows();
}

int MeetingTranscriptList::contentWidth() const { return std::max(1, viewport()->width() - 2 * kSidePadding); }

int MeetingTranscriptList::estimate(const Row& row, int width) const {
  const MeetingItem& item = items_[row.item];
  switch (item.kind) {
    case MeetingItem::Kind::Divider:
    case MeetingItem::Kind::Heading:
      return 34;
    case MeetingItem::Kind::Artifact:
      return 64;
    case MeetingItem::Kind::Bubble: {
      if (!meeting_ || item.turn < 0 || item.turn >= meeting_->transcript.size()) return 80;
      const QString& text = meeting_->transcript[item.turn].content;
      const QFontMetrics fm(font());
      const int perLine = std::max(8, (width - 40) / std::max(1, fm.averageCharWidth()));
      const int lines = 1 + int(text.size()) / perLine + int(text.count(QLatin1Char('\n')));
      return 56 + lines * fm.lineSpacing();
    }
    default:
      return 56;
  }
}

int MeetingTranscriptList::rowHeight(const Row& row, int width) const {
  const auto it = heights_.constFind(row.key);
  if (it != heights_.cend() && it->version == row.version) {
    const auto h = it->byWidth.constFind(width);
    if (h != it->byWidth.cend()) return *h;
  }
  return estimate(row, width);
}

void MeetingTranscriptList::layoutRows() {
  if (inLayout_ || !meeting_) return;
  inLayout_ = true;
  const int width = contentWidth();
  const int viewHeight = viewport()->height();
  QScrollBar* bar = verticalScrollBar();

  const auto height = [&](int i) { return rowHeight(rows_[static_cast<size_t>(i)], width); };
  const auto realise = [&](int i) {
    const Row& row = rows_[static_cast<size_t>(i)];
    const int before = rowHeight(row, width);
    Live& live = live_[row.key];
    if (live.widget && live.version != row.version) {
      delete live.widget.data();
      live.widget = nullptr;
    }
    if (!live.widget) {
      QWidget* widget = builder_(items_[row.item], *meeting_, viewport());
      widget->installEventFilter(this);
      widget->show();
      live.widget = widget;
      live.version = row.version;
      ++builds_;
      // Settle the new row's layouts before it is measured.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QWidget* widget = live.widget;
    const int measured = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    Heights& cache = heights_[row.key];
    if (cache.version != row.version) {
      cache.version = row.version;
      cache.byWidth.clear();
    }
    const auto known = cache.byWidth.constFind(width);
    if (known != cache.byWidth.cend() && *known == measured) return false;
    ++measurements_;
    cache.byWidth.insert(width, measured);
    return measured != before;
  };
  // The first row on screen stays put while heights above it settle.
  const VirtualRowsLayout layout = settleVirtualRows({.rowCount = static_cast<int>(rows_.size()),
                                                      .viewHeight = viewHeight,
                                                      .value = bar->value(),
                                                      .toEnd = endPending_,
                                                      .endPadding = kEndPadding},
                                                     height, realise);
  tops_ = layout.tops;
  total_ = layout.total;

  bar->setPageStep(std::max(1, viewHeight));
  bar->setRange(0, std::max(0, total_ - viewHeight));
  bar->setValue(layout.value);
  const int value = bar->value();

  for (size_t i = 0; i < rows_.size(); ++i) {
    auto it = live_.find(rows_[i].key);
    if (it == live_.end() || !it->widget) continue;
    it->widget->setGeometry(kSidePadding, tops_[i] - value, width, rowHeight(rows_[i], width));
  }
  // Rows far off screen give their widgets back, unless the keyboard is in one.
  QSet<QString> wanted;
  for (int i : layout.wanted) wanted.insert(rows_[static_cast<size_t>(i)].key);
  releaseUnwantedRows(live_, wanted, [&](const QString& key) {
    return std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == key; });
  });
  if (endPending_ && viewHeight > 0) endPending_ = false;
  inLayout_ = false;
}

void MeetingTranscriptList::scrollToEndSoon() {
  ++endScrolls_;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!isVisible()) return;
        layoutRows();
        QScrollBar* bar = verticalScrollBar();
        scroll_->stop();
        scrollFrom_ = bar->value();
        scroll_->start();
      },
      Qt::QueuedConnection);
}

void MeetingTranscriptList::jumpToEnd() {
  scroll_->stop();
  endPending_ = true;
  layoutRows();
}

void MeetingTranscriptList::scrollContentsBy(int, int) {
  if (inLayout_) return;
  layoutRows();
}

void MeetingTranscriptList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutRows();
}

bool MeetingTranscriptList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    layoutRows();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool MeetingTranscriptList::eventFilter(QObject* watched, QEvent* event) {
  // A row whose content changed size (a diagram rendered, an image arrived) is measured again.
  if (event->type() == QEvent::LayoutRequest && !layoutQueued_) {
    layoutQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          layoutQueued_ = false;
          layoutRows();
        },
        Qt::QueuedConnection);
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void MeetingTranscriptList::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Rows draw their colours when built: a new theme builds the rows on screen again. Later,
  // not here: the theme is still being handed to every widget, these rows among them.
  if (event->type() != QEvent::PaletteChange || rebuildQueued_) return;
  rebuildQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        rebuildQueued_ = false;
        if (!meeting_ || live_.isEmpty()) return;
        for (Live& live : live_) delete live.widget.data();
        live_.clear();
        layoutRows();
      },
      Qt::QueuedConnection);
}

void MeetingTranscriptList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Home:
      verticalScrollBar()->setValue(0);
      return;
    case Qt::Key_End:
      jumpToEnd();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void MeetingTranscriptList::paintEvent(QPaintEvent*) {
  // The transcript has no current row, so the focused list rings itself.
  if (!showsFocusIndicator(this)) return;
  QPainter p(viewport());
  paintFocusRing(p, this, viewport()->rect());
}

void MeetingTranscriptList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void MeetingTranscriptList::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

QStringList MeetingTranscriptList::liveKeys() const {
  QStringList keys;
  for (const Row& row : rows_)
    if (rowWidget(row.key)) keys << row.key;
  return keys;
}

QWidget* MeetingTranscriptList::rowWidget(const QString& key) const {
  const auto it = live_.constFind(key);
  return it == live_.cend() ? nullptr : it->widget.data();
}

int MeetingTranscriptList::rowTop(const QString& key) const {
  for (size_t i = 0; i < rows_.size() && i < tops_.size(); ++i)
    if (rows_[i].key == key) return tops_[i];
  return -1;
}

}  // namespace hv
