#include "chat_window/chat_lists.h"

#include "answer/markdown_body.h"
#include "chat/chat_cubit.h"
#include "chat_window/chat_pieces.h"
#include "chat_window/chat_segments.h"
#include "chat_window/chat_widget.h"
#include "core/log.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/virtual_rows.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace hv {

RowChoice chooseRows(const QList<Message>& messages, const QString& currentUserId, bool floating, bool showPrevious) {
  RowChoice choice;
  const int n = int(messages.size());
  for (int i = n - 1; i >= 0; --i) {
    if (messages[i].senderId == currentUserId) {
      choice.lastUser = i;
      break;
    }
  }
  const bool history = choice.lastUser > 0;
  if (floating) {
    for (int i = 0; i < n; ++i) {
      if (i == choice.lastUser) continue;
      if (choice.lastUser >= 0 && i < choice.lastUser && !showPrevious) continue;
      choice.indices << i;
    }
    return choice;
  }
  const int first = history && !showPrevious ? choice.lastUser : 0;
  for (int i = first; i < n; ++i) choice.indices << i;
  choice.toggle = history;
  return choice;
}

PinSnack pinSnackFor(const NoteRecord& note) {
  if (note.summarised == false) {
    const QString why = note.summaryError && !note.summaryError->isEmpty() ? *note.summaryError
                                                                           : QStringLiteral("the note agent failed.");
    return {QStringLiteral("⚠️ Saved without a summary: ") + why +
                QStringLiteral(" Use Summarise on the note to try again."),
            8000, false};
  }
  return {QStringLiteral("📌 Saved as ") + (note.title.isEmpty() ? note.filename : note.title), 3000, false};
}

PinSnack pinFailureSnack(const QString& error) { return {QStringLiteral("Failed to save note: ") + error, 3000, true}; }

namespace {

/// The outcome of one save as a note: the record, or the error's text.
struct PinOutcome {
  std::optional<NoteRecord> note;
  QString error;
};

QCoro::Task<PinOutcome> savePin(QPointer<ChatCubit> chat, QString content) {
  PinOutcome outcome;
  if (!chat) {
    outcome.error = QStringLiteral("the chat is gone");
    co_return outcome;
  }
  try {
    NoteRecord note = co_await chat->pinMessage(std::move(content));
    outcome.note = std::move(note);
  } catch (const std::exception& e) {
    outcome.error = QString::fromUtf8(e.what());
  }
  co_return outcome;
}

constexpr int kSidePadding = 12;
constexpr int kEndPadding = 8;

}  // namespace

ChatLists::ChatLists(ChatCubit& chat, QString currentUserId, bool floating, ChatViewDeps deps, QWidget* parent)
    : QAbstractScrollArea(parent),
      chat_(chat),
      currentUserId_(std::move(currentUserId)),
      floating_(floating),
      deps_(std::move(deps)),
      clock_(deps_.clock ? deps_.clock : &Clock::system()) {
  setObjectName(QStringLiteral("ChatLists"));
  setAccessibleName(tr("Messages"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(40);
  viewport()->setAutoFillBackground(false);
  // Follows a growing answer without a jump per token.
  // Each tick also measures the rows on screen again, so one that grew by itself (an
  // image arrived, a diagram rendered) is placed right within a tick. The ticks run while
  // the list changes and stop once it has been still for a while (wakeFollow()).
  // The chain is put in order lazily, when the keyboard is about to use it: rows change
  // with every streamed chunk, focus moves far less often.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (focusChainDirty_ && now && now->window() == window()) orderFocusChain();
  });
  connect(&chat_.stopped, &Notifier::notified, this, &ChatLists::stopAnswerScripts);
  wakeFollow();
}

void ChatLists::stopAnswerScripts() {
  for (MessageRow* row : findChildren<MessageRow*>()) {
    const AgentBubbleKind kind = row->look().kind;
    if (kind != AgentBubbleKind::Streaming && kind != AgentBubbleKind::WaitingEmpty) continue;
    for (_MarkdownBody* body : row->findChildren<_MarkdownBody*>()) body->stopScripts();
  }
}

void ChatLists::wakeFollow() {
  quietTicks_ = 0;
  if (followTimer_.isActive()) return;
  followTimer_ = clock_->every(kFollowIntervalMs, this, [this] {
    const int measured = measurements_;
    const int total = total_;
    const int value = verticalScrollBar()->value();
    if (stick_)
      jumpToBottom();
    else
      layoutRows();
    const bool still = measured == measurements_ && total == total_ && value == verticalScrollBar()->value();
    // An idle list wakes nobody: ticking forever kept an idle app awake five times a second.
    if (!still)
      quietTicks_ = 0;
    else if (++quietTicks_ >= kQuietTicks)
      followTimer_.cancel();
  });
}

bool ChatLists::following() const { return followTimer_.isActive(); }

ChatLists::~ChatLists() = default;

bool ChatLists::showPrevious() const { return floating_ ? chat_.showPreviousMessages.value() : showPrevious_; }

void ChatLists::setShowPrevious(bool show) {
  if (floating_) {
    chat_.showPreviousMessages.set(show);
  } else {
    if (show == showPrevious_) return;
    showPrevious_ = show;
  }
  rebuildRows();
  layoutRows();
}

void ChatLists::setRepository(const ChatRepository& repo) {
  repo_ = std::make_shared<const ChatRepository>(repo);
  const int count = repo.messages->size();
  if (messageCount_ >= 0 && count > messageCount_) {
    // A new message: the history collapses again and the list goes to the end.
    showPrevious_ = false;
    bottomPending_ = true;
  }
  messageCount_ = count;
  rebuildRows();
  layoutRows();
  wakeFollow();
}

void ChatLists::reset() {
  for (Live& live : live_) delete live.widget.data();
  live_.clear();
  rows_.clear();
  tops_.clear();
  total_ = 0;
  heights_.clear();
  breaks_.clear();
  memory_.clear();
  lastLooks_.clear();
  versions_.clear();
  pinning_.clear();
  pinned_.clear();
  choice_ = {};
  repo_.reset();
  messageCount_ = -1;
  showPrevious_ = false;
  stick_ = true;
  bottomPending_ = true;
  verticalScrollBar()->setRange(0, 0);
}

void ChatLists::rebuildRows() {
  if (!repo_) return;
  const QList<Message>& messages = repo_->messages->values();
  choice_ = chooseRows(messages, currentUserId_, floating_, showPrevious());
  const bool waiting = repo_->displayIndicator;
  const QString status = repo_->statusText.value_or(QString());
  const QString agentName = agentHeaderName(repo_->selectedAgentName.value_or(QString()));
  const int n = int(messages.size());

  std::vector<Row> rows;
  rows.reserve(size_t(choice_.indices.size()) + 1);
  auto versioned = [this](Row row) {
    auto it = lastLooks_.find(row.key);
    const bool same = it != lastLooks_.end() && it->message.revision == row.look.message.revision &&
                      it->message.id == row.look.message.id && it->mine == row.look.mine && it->kind == row.look.kind &&
                      it->status == row.look.status && it->agentName == row.look.agentName &&
                      it->pinning == row.look.pinning && it->pinned == row.look.pinned &&
                      it->message.content.size() == row.look.message.content.size();
    if (same && versions_.contains(row.key)) {
      row.lookVersion = versions_.value(row.key);
    } else {
      row.lookVersion = nextLookVersion_++;
      versions_.insert(row.key, row.lookVersion);
      lastLooks_.insert(row.key, row.look);
    }
    return row;
  };
  if (choice_.toggle) {
    Row toggle;
    toggle.look.status = PreviousToggle::label(choice_.lastUser, showPrevious());
    toggle.look.message.revision = showPrevious() ? 1 : 0;
    toggle.look.message.content = toggle.look.status;
    rows.push_back(versioned(std::move(toggle)));
  }
  for (int idx : choice_.indices) {
    const Message& m = messages[idx];
    Row row;
    row.key = m.id;
    row.index = idx;
    row.look.message = m;
    row.look.mine = m.senderId == currentUserId_;
    const bool last = idx == n - 1;
    row.look.kind = row.look.mine ? AgentBubbleKind::Finished : agentBubbleKind(m, last, waiting);
    if (!row.look.mine && last && waiting) row.look.status = status;
    if (!row.look.mine) row.look.agentName = agentName;
    row.look.pinning = pinning_.contains(m.id);
    row.look.pinned = pinned_.contains(m.id);
    rows.push_back(versioned(std::move(row)));
  }
  rows_ = std::move(rows);

  // Rows of messages that left the chat forget what they showed.
  if (heights_.size() > qsizetype(rows_.size()) + 16) {
    QSet<QString> keep;
    for (const Message& m : messages) keep.insert(m.id);
    keep.insert(QString());
    for (auto it = heights_.begin(); it != heights_.end();) {
      if (!keep.contains(it.key())) {
        memory_.remove(it.key());
        breaks_.remove(it.key());
        lastLooks_.remove(it.key());
        versions_.remove(it.key());
        it = heights_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

int ChatLists::contentWidth() const { return std::max(1, viewport()->width() - 2 * kSidePadding); }

int ChatLists::estimate(const Row& row, int width) const {
  if (row.key.isEmpty()) return 31;
  const QFontMetrics fm(font());
  const int chars = int(row.look.message.content.size());
  const int perLine = std::max(8, int(width * (row.look.mine ? 0.7 : 0.9)) / std::max(1, fm.averageCharWidth()));
  // Only a guess until the row is measured, so the text before what was counted is taken
  // as it was: counting a streamed answer whole on every chunk made streaming cost grow
  // with the square of its length.
  const QString& content = row.look.message.content;
  auto& [counted, breaks] = breaks_[row.key];
  if (counted > content.size()) counted = breaks = 0;
  breaks += int(QStringView(content).mid(counted).count(u'\n'));
  counted = content.size();
  const int lines = 1 + chars / perLine + breaks;
  return 12 + lines * fm.lineSpacing() + (row.look.mine ? 48 : 64);
}

int ChatLists::rowHeight(const Row& row, int width) const {
  const auto it = heights_.constFind(row.key);
  if (it != heights_.cend() && it->lookVersion == row.lookVersion) {
    const auto h = it->byWidth.constFind(cacheKey_);
    if (h != it->byWidth.cend()) return *h;
  }
  return estimate(row, width);
}

QWidget* ChatLists::ensureWidget(const Row& row) {
  auto it = live_.find(row.key);
  if (it != live_.end() && it->widget) return it->widget;
  QWidget* widget = nullptr;
  if (row.key.isEmpty()) {
    auto* toggle = new PreviousToggle(viewport());
    connect(toggle, &PreviousToggle::clicked, this, [this] { setShowPrevious(!showPrevious()); });
    widget = toggle;
  } else {
    std::shared_ptr<RowViewState>& memory = memory_[row.key];
    if (!memory) memory = std::make_shared<RowViewState>();
    QPointer<ChatCubit> chat(&chat_);
    auto* message = new MessageRow({.clock = clock_,
                                    .floating = floating_,
                                    .segments = {.clock = clock_,
                                                 .answerView = deps_.answerView,
                                                 .mermaidSource = deps_.mermaidSource,
                                                 .state = memory,
                                                 .onSend =
                                                     [chat](const QString& text) {
                                                       if (chat) (void)chat->sendMessageToCloud(text);
                                                     },
                                                 .floating = floating_}},
                                   viewport());
    connect(message, &MessageRow::pinRequested, this, &ChatLists::pinMessage);
    connect(message, &MessageRow::addProviderRequested, this, &ChatLists::addProviderRequested);
    message->installEventFilter(this);
    widget = message;
  }
  live_.insert(row.key, {widget, 0});
  widget->show();
  focusChainDirty_ = true;
  return widget;
}

bool ChatLists::syncWidget(const Row& row, QWidget* widget) {
  Live& live = live_[row.key];
  // Bubble widths and the diagram split follow the window, as the answer layout does.
  if (auto* message = qobject_cast<MessageRow*>(widget)) message->setWindowSize(window()->size());
  if (live.lookVersion == row.lookVersion) return false;
  live.lookVersion = row.lookVersion;
  focusChainDirty_ = true;
  if (auto* message = qobject_cast<MessageRow*>(widget)) {
    message->setLook(row.look);
    const QString who = row.look.mine                             ? tr("You")
                        : row.look.kind == AgentBubbleKind::Error ? tr("Error")
                                                                  : row.look.agentName;
    message->setAccessibleName(who);
  } else if (auto* toggle = qobject_cast<PreviousToggle*>(widget)) {
    toggle->setState(choice_.lastUser, showPrevious());
  }
  return true;
}

void ChatLists::layoutRows() {
  if (inLayout_ || !repo_) return;
  inLayout_ = true;
  const int width = contentWidth();
  const int viewHeight = viewport()->height();
  // Heights depend on the list's width and, through the bubbles' shares, the window's.
  cacheKey_ = width | (window()->width() << 16);
  QScrollBar* bar = verticalScrollBar();

  const auto height = [&](int i) { return rowHeight(rows_[static_cast<size_t>(i)], width); };
  const auto realise = [&](int i) {
    const Row& row = rows_[static_cast<size_t>(i)];
    const int before = rowHeight(row, width);
    QWidget* widget = ensureWidget(row);
    // A new row is as wide as the list before its content is set: what it holds is then
    // laid out once, for that width.
    if (widget->width() != width) widget->resize(width, widget->height());
    // A row that changed has layouts waiting to settle inside it (each posts its parent a
    // request); settling them now gives its new height, not the one before the change.
    if (syncWidget(row, widget)) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int measured = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    Heights& cache = heights_[row.key];
    if (cache.lookVersion != row.lookVersion) {
      cache.lookVersion = row.lookVersion;
      cache.byWidth.clear();
    }
    const auto known = cache.byWidth.constFind(cacheKey_);
    if (known != cache.byWidth.cend() && *known == measured) return false;
    ++measurements_;
    cache.byWidth.insert(cacheKey_, measured);
    return measured != before;
  };
  // What stays put while heights change: the end of the list when going there, else the
  // first row on screen.
  const VirtualRowsLayout layout = settleVirtualRows({.rowCount = static_cast<int>(rows_.size()),
                                                      .viewHeight = viewHeight,
                                                      .value = bar->value(),
                                                      .toEnd = bottomPending_,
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
  if (releaseUnwantedRows(live_, wanted, [&](const QString& key) {
        return std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == key; });
      }))
    focusChainDirty_ = true;
  if (bottomPending_ && viewHeight > 0 && isVisible()) {
    bottomPending_ = false;
    stick_ = true;
  }
  inLayout_ = false;
}

void ChatLists::jumpToBottom() {
  bottomPending_ = true;
  layoutRows();
}

void ChatLists::scrollContentsBy(int, int) {
  if (inLayout_) return;
  QScrollBar* bar = verticalScrollBar();
  stick_ = bar->maximum() - bar->value() < kStickDistance;
  layoutRows();
  wakeFollow();
}

void ChatLists::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // At the end of the list it stays at the end at the new size.
  if (stick_) bottomPending_ = true;
  layoutRows();
  wakeFollow();
}

bool ChatLists::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    layoutRows();
    wakeFollow();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void ChatLists::paintEvent(QPaintEvent*) {
  // The messages have no current row to ring, so the focused list rings itself (the
  // arrows and Page keys then scroll it).
  if (!hasFocus()) return;
  QPainter p(viewport());
  paintFocusRing(p, this, viewport()->rect());
}

void ChatLists::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void ChatLists::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

bool ChatLists::eventFilter(QObject* watched, QEvent* event) {
  // A row whose content changed size (an image arrived, a block opened) is measured again.
  if (event->type() == QEvent::LayoutRequest && !layoutQueued_) {
    layoutQueued_ = true;
    wakeFollow();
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

bool ChatLists::focusNextPrevChild(bool next) {
  // Tab from anywhere inside the rows passes here on its way to the window.
  if (focusChainDirty_) orderFocusChain();
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void ChatLists::orderFocusChain() {
  focusChainDirty_ = false;
  if (!(focusPolicy() & Qt::TabFocus)) return;
  QWidget* previous = this;
  for (const Row& row : rows_) {
    const auto it = live_.constFind(row.key);
    if (it == live_.cend() || !it->widget) continue;
    QWidget* rowWidget = it->widget;
    struct Stop {
      QWidget* widget;
      QPoint at;
    };
    std::vector<Stop> stops;
    const auto take = [&](QWidget* w) {
      // A widget standing in for another (or stood in for) enters the chain once, as the
      // one that takes the focus.
      if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) stops.push_back({w, w->mapTo(rowWidget, QPoint())});
    };
    take(rowWidget);
    for (QWidget* w : rowWidget->findChildren<QWidget*>()) take(w);
    // Within a row, reading order too: a block built again later is still in its place.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
      return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    for (const Stop& stop : stops) {
      QWidget::setTabOrder(previous, stop.widget);
      previous = stop.widget;
    }
  }
}

void ChatLists::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Home:
      bar->setValue(0);
      return;
    case Qt::Key_End:
      jumpToBottom();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

QStringList ChatLists::rowKeys() const {
  QStringList keys;
  for (const Row& row : rows_) keys << row.key;
  return keys;
}

QWidget* ChatLists::rowWidget(const QString& key) const {
  const auto it = live_.constFind(key);
  return it == live_.cend() ? nullptr : it->widget.data();
}

MessageRow* ChatLists::messageRow(const QString& id) const { return qobject_cast<MessageRow*>(rowWidget(id)); }

PreviousToggle* ChatLists::toggle() const { return qobject_cast<PreviousToggle*>(rowWidget(QString())); }

QStringList ChatLists::liveRows() const {
  QStringList ids;
  for (const Row& row : rows_)
    if (!row.key.isEmpty() && rowWidget(row.key)) ids << row.key;
  return ids;
}

int ChatLists::rowTop(const QString& key) const {
  for (size_t i = 0; i < rows_.size() && i < tops_.size(); ++i)
    if (rows_[i].key == key) return tops_[i];
  return -1;
}

void ChatLists::pinMessage(const QString& id, const QString& content) {
  QPointer<SnackBarHost> host = SnackBarHost::of(this);
  pinning_.insert(id);
  rebuildRows();
  layoutRows();
  QCoro::connect(savePin(QPointer<ChatCubit>(&chat_), content), this, [this, id, host](const PinOutcome& outcome) {
    pinning_.remove(id);
    PinSnack snack;
    if (outcome.note) {
      pinned_.insert(id);
      snack = pinSnackFor(*outcome.note);
    } else {
      hvLog("ChatLists") << "pinMessage error: " << outcome.error;
      snack = pinFailureSnack(outcome.error);
    }
    rebuildRows();
    layoutRows();
    if (host) {
      if (snack.failure)
        host->showMessage(snack.text, snack.durationMs, AppTheme::danger(AppTheme::isDark(this)));
      else
        host->showMessage(snack.text, snack.durationMs);
    }
    if (outcome.note && deps_.reloadNotes) deps_.reloadNotes();
  });
}

}  // namespace hv
