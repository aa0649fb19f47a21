#include "taskplans/ui/task_list_view.h"

#include "shared/ui/virtual_rows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace hv {

namespace {

constexpr int kTaskListSide = 12;
constexpr int kTaskListGap = 8;
constexpr int kTaskListEnd = 12;

quint64 taskVersion(const Task& task, const TaskCardArgs& args) {
  // Everything a card draws: its task and the common flags.
  const Json j = Json{{"t", task.taskId.toStdString()},
                      {"ti", task.title.toStdString()},
                      {"d", task.description.value_or(QString()).toStdString()},
                      {"p", task.priority.toStdString()},
                      {"s", task.status.toStdString()},
                      {"to", task.tools.join(QLatin1Char('\x1f')).toStdString()},
                      {"r", task.result.value_or(QString()).toStdString()},
                      {"f", task.failureReason.value_or(QString()).toStdString()},
                      {"a", task.approved},
                      {"q", task.requirementIds.join(QLatin1Char('\x1f')).toStdString()},
                      {"sp", task.specMarkdown.value_or(QString()).toStdString()},
                      {"dark", args.isDark},
                      {"ap", args.showApproval}};
  QString changes;
  for (const TaskChange& c : task.changes)
    changes += c.kind + c.file.value_or(QString()) + c.symbol.value_or(QString()) + c.intent.value_or(QString()) +
               c.why.value_or(QString()) + c.beforeSlice.value_or(QString()) + c.resolveNote.value_or(QString()) +
               (c.resolved ? (*c.resolved ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("-")) +
               QLatin1Char('\x1e');
  return qHash(QString::fromStdString(j.dump()) + changes);
}

}  // namespace

_TaskList::_TaskList(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("taskList"));
  setAccessibleName(tr("Tasks"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(40);
  viewport()->setAutoFillBackground(false);
  // A control reached by Tab scrolls its card into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !viewport()->isAncestorOf(now)) return;
    QWidget* card = now;
    while (card->parentWidget() != viewport()) card = card->parentWidget();
    const QRect r = card->geometry();
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < 0)
      bar->setValue(bar->value() + r.top() - kTaskListGap);
    else if (r.bottom() > viewport()->height())
      bar->setValue(bar->value() + std::min(r.top(), r.bottom() - viewport()->height() + kTaskListGap));
  });
}

void _TaskList::setTasks(const QList<Task>& tasks, const TaskCardArgs& args) {
  tasks_ = tasks;
  args_ = args;
  rows_.clear();
  rows_.reserve(size_t(tasks.size()));
  QSet<QString> seen;
  for (int i = 0; i < tasks.size(); ++i) {
    // A task without an id, or a repeated one, is still a row of its own.
    QString key =
        tasks[i].taskId.isEmpty() || seen.contains(tasks[i].taskId) ? QStringLiteral("#%1").arg(i) : tasks[i].taskId;
    seen.insert(key);
    rows_.push_back({key, taskVersion(tasks[i], args) ^ qHash(key)});
  }
  layoutRows();
}

int _TaskList::contentWidth() const { return std::max(1, viewport()->width() - 2 * kTaskListSide); }

int _TaskList::rowHeight(const Row& row, int width) const {
  if (heightVersions_.value(row.key) == row.version) {
    const auto h = heights_.value(row.key).constFind(width);
    if (h != heights_.value(row.key).cend()) return *h;
  }
  return 120;  // an estimate until the card is measured
}

void _TaskList::layoutRows() {
  if (inLayout_) return;
  inLayout_ = true;
  const int width = contentWidth();
  const int viewHeight = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  const auto height = [&](int i) { return rowHeight(rows_[size_t(i)], width) + kTaskListGap; };
  const auto realise = [&](int i) {
    const Row& row = rows_[size_t(i)];
    const int before = rowHeight(row, width);
    Live& live = live_[row.key];
    if (live.widget && live.version != row.version && !live.widget->property(kTaskCardDragging).toBool()) {
      delete live.widget.data();
      live.widget = nullptr;
    }
    if (!live.widget) {
      TaskCardArgs args = args_;
      const QString key = row.key;
      args.sectionExpanded = expanded_.value(key);
      QPointer<_TaskList> self(this);
      args.onSectionToggled = [self, key](bool on) {
        if (self) self->expanded_[key] = on;
      };
      auto* card = new _TaskCard(tasks_[i], std::move(args), viewport());
      card->installEventFilter(this);
      card->show();
      live.widget = card;
      live.version = row.version;
      ++builds_;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QWidget* widget = live.widget;
    const int measured = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    if (heightVersions_.value(row.key) != row.version) {
      heightVersions_[row.key] = row.version;
      heights_[row.key].clear();
    }
    heights_[row.key].insert(width, measured);
    return measured != before;
  };
  const VirtualRowsLayout layout = settleVirtualRows(
      {.rowCount = int(rows_.size()), .viewHeight = viewHeight, .value = bar->value(), .endPadding = kTaskListEnd},
      height, realise);
  bar->setPageStep(std::max(1, viewHeight));
  bar->setRange(0, std::max(0, layout.total - viewHeight));
  bar->setValue(layout.value);
  const int value = bar->value();
  for (size_t i = 0; i < rows_.size(); ++i) {
    auto it = live_.find(rows_[i].key);
    if (it == live_.end() || !it->widget) continue;
    it->widget->setGeometry(kTaskListSide, layout.tops[i] - value, width, rowHeight(rows_[i], width));
  }
  QSet<QString> wanted;
  for (int i : layout.wanted) wanted.insert(rows_[size_t(i)].key);
  releaseUnwantedRows(live_, wanted, [&](const QString& key) {
    return std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == key; });
  });
  // Tab follows the cards in their order, whatever order they were built in.
  QWidget* previousLast = nullptr;
  for (const Row& row : rows_) {
    QWidget* w = live_.value(row.key).widget;
    if (!w) continue;
    QList<QWidget*> focusables;
    for (QWidget* child : w->findChildren<QWidget*>())
      if (child->focusPolicy() & Qt::TabFocus) focusables << child;
    if (focusables.isEmpty()) continue;
    if (previousLast) QWidget::setTabOrder(previousLast, focusables.first());
    previousLast = focusables.last();
  }
  inLayout_ = false;
}

_TaskCard* _TaskList::card(const QString& taskId) const {
  return qobject_cast<_TaskCard*>(live_.value(taskId).widget.data());
}

QStringList _TaskList::liveTaskIds() const {
  QStringList out;
  for (const Row& row : rows_)
    if (live_.value(row.key).widget) out << row.key;
  return out;
}

void _TaskList::scrollContentsBy(int, int) {
  if (!inLayout_) layoutRows();
}

void _TaskList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutRows();
}

bool _TaskList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    layoutRows();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool _TaskList::eventFilter(QObject* watched, QEvent* event) {
  // A card that opened its instructions or changes is measured again.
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

void _TaskList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Home:
      verticalScrollBar()->setValue(0);
      return;
    case Qt::Key_End:
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

}  // namespace hv
