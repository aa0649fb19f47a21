#include "window/ui/chat_history_surface.h"

#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_delegate.h"
#include "chat_history/ui/chat_history_list_model.h"
#include "platform/clock.h"
#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"
#include "window/chat_history_open.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

// ---- HistorySelection ----------------------------------------------------------------

void HistorySelection::enter(const QString& id) {
  selectMode = true;
  selected.insert(id);
}

void HistorySelection::toggle(const QString& id) {
  if (selected.remove(id)) {
    if (selected.isEmpty()) selectMode = false;
  } else {
    selected.insert(id);
  }
}

void HistorySelection::selectAll(const QStringList& listed) {
  for (const QString& id : listed) selected.insert(id);
}

void HistorySelection::cancel() {
  selected.clear();
  selectMode = false;
}

bool HistorySelection::allSelected(const QStringList& listed) const { return selected.size() == listed.size(); }

void HistorySelection::clickBarBox(const QStringList& listed) {
  if (allSelected(listed))
    selected.clear();  // select mode stays
  else
    selectAll(listed);
}

// ---- The rows ----------------------------------------------------------------------

/// The history rows with a box (select mode) or a chat bubble in front, the selected
/// rows filled, and no delete button while selecting.
class SurfaceDelegate : public ChatHistoryDelegate {
 public:
  static constexpr int kLead = 30;
  const HistorySelection* selection = nullptr;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool dark = AppTheme::isDark(option.widget);
    const QString id = index.data(ChatHistoryListModel::SessionIdRole).toString();
    const bool picked = selection->selectMode && selection->selected.contains(id);
    if (picked)
      p->fillRect(option.rect, withOpacity(AppTheme::themeFor(option.widget).colorScheme.primaryContainer, 0.55));
    const QRect lead(option.rect.left() + 12, option.rect.center().y() - 9, 18, 18);
    if (selection->selectMode) {
      QStyleOptionButton box;
      box.rect = lead;
      box.state = QStyle::State_Enabled | (picked ? QStyle::State_On : QStyle::State_Off);
      const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
      style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
    } else {
      p->drawPixmap(lead, composerPixmap(ComposerIcon::ChatBubble, 18, AppTheme::primary(dark)));
    }
    QStyleOptionViewItem shifted = option;
    shifted.rect.setLeft(option.rect.left() + kLead);
    ChatHistoryDelegate::paint(p, shifted, index);
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // Clicks are the surface's (it tells a click from a long press).
    Q_UNUSED(model);
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
    if (deleteButtonVisible() && deleteButtonRect(option.rect).contains(mouse->position().toPoint()))
      emit deleteClicked(index.data(ChatHistoryListModel::SessionIdRole).toString());
    else
      emit openClicked(index);
    return true;
  }
};

namespace {

QLabel* heading(QWidget* parent) {
  auto* label = new QLabel(QObject::tr("History"), parent);
  label->setProperty("hvText", QStringLiteral("titleMedium"));
  label->setContentsMargins(16, 12, 16, 8);
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  return line;
}

}  // namespace

QString historySurfaceTimeLine(const QDateTime& endTime) {
  if (!endTime.isValid()) return {};
  return QLocale().toString(endTime.toLocalTime(), QStringLiteral("MMM d, HH:mm"));
}

QString ChatHistorySurface::timeLineOf(int row) const {
  return historySurfaceTimeLine(model_->index(row, 0).data(ChatHistoryListModel::EndTimeRole).toDateTime());
}

ChatHistorySurface::ChatHistorySurface(ChatHistoryCubit& history, ChatCubit& chat, HomeCubit& home,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      history_(history),
      chat_(chat),
      home_(home),
      onClose_(std::move(onClose)),
      model_(new ChatHistoryListModel(Clock::system(), this)),
      delegate_(new SurfaceDelegate),
      stack_(new QStackedWidget(this)),
      list_(new QListView(this)),
      bar_(new QFrame(this)),
      barBox_(new QCheckBox(this)),
      count_(new QLabel(this)),
      deleteSelected_(new QPushButton(this)),
      cancel_(new QToolButton(this)),
      hold_(new QTimer(this)) {
  setObjectName(QStringLiteral("ChatHistorySurface"));
  delegate_->setParent(this);
  delegate_->selection = &selection_;
  delegate_->setUntitledText(tr("New Chat"));
  delegate_->setTimeLine([](const QModelIndex& index) {
    return historySurfaceTimeLine(index.data(ChatHistoryListModel::EndTimeRole).toDateTime());
  });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(stack_);

  // 0: loading.
  auto* loading = new QWidget(stack_);
  auto* loadingLayout = new QVBoxLayout(loading);
  auto* progress = new QProgressBar(loading);
  progress->setRange(0, 0);
  progress->setMaximumWidth(120);
  progress->setTextVisible(false);
  progress->setAccessibleName(tr("Loading chats"));
  loadingLayout->addStretch();
  loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
  loadingLayout->addStretch();
  stack_->addWidget(loading);

  // 1: nothing held.
  auto* empty = new QWidget(stack_);
  auto* emptyLayout = new QVBoxLayout(empty);
  emptyLayout->setContentsMargins(0, 0, 0, 0);
  emptyLayout->addWidget(heading(empty));
  emptyLayout->addWidget(divider(empty));
  emptyLayout->addStretch();
  auto* bubble = new QLabel(empty);
  bubble->setObjectName(QStringLiteral("historyEmptyIcon"));
  auto paintBubble = [bubble] {
    bubble->setPixmap(composerPixmap(ComposerIcon::ChatBubble, 40, AppTheme::faint(AppTheme::isDark(bubble))));
  };
  paintBubble();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, bubble, paintBubble);
  emptyLayout->addWidget(bubble, 0, Qt::AlignCenter);
  auto* none = new QLabel(tr("No chats yet"), empty);
  none->setProperty("hvTone", QStringLiteral("muted"));
  emptyLayout->addWidget(none, 0, Qt::AlignCenter);
  emptyLayout->addStretch();
  stack_->addWidget(empty);

  // 2: the sessions.
  auto* page = new QWidget(stack_);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  pageLayout->addWidget(heading(page));
  pageLayout->addWidget(divider(page));
  bar_->setObjectName(QStringLiteral("historySelectionBar"));
  bar_->setProperty("hvRole", QStringLiteral("panel"));
  auto* barLayout = new QHBoxLayout(bar_);
  barLayout->setContentsMargins(12, 4, 8, 4);
  barBox_->setAccessibleName(tr("Select all"));
  barLayout->addWidget(barBox_);
  barLayout->addWidget(count_, 1);
  deleteSelected_->setProperty("hvRole", QStringLiteral("text"));
  deleteSelected_->setProperty("hvTone", QStringLiteral("danger"));
  barLayout->addWidget(deleteSelected_);
  cancel_->setToolTip(tr("Cancel"));
  cancel_->setAutoRaise(true);
  barLayout->addWidget(cancel_);
  pageLayout->addWidget(bar_);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setAccessibleName(tr("Past chats"));
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  pageLayout->addWidget(list_, 1);
  stack_->addWidget(page);

  // A mouse press held for the desktop's press-and-hold time is the long press.
  hold_->setSingleShot(true);
  hold_->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(hold_, &QTimer::timeout, this, [this] {
    swallowRelease_ = true;
    pressAndHold(heldId_);
  });
  connect(delegate_, &ChatHistoryDelegate::openClicked, this, [this](const QModelIndex& index) {
    if (swallowRelease_) return;
    clickRow(index.row());
  });
  connect(delegate_, &ChatHistoryDelegate::deleteClicked, this, [this](const QString& id) {
    if (!swallowRelease_) deleteOne(id);
  });
  connect(barBox_, &QCheckBox::clicked, this, [this] {
    selection_.clickBarBox(listedIds());
    applySelection();
  });
  connect(deleteSelected_, &QPushButton::clicked, this, &ChatHistorySurface::deleteSelected);
  connect(cancel_, &QToolButton::clicked, this, [this] {
    selection_.cancel();
    applySelection();
  });
  connect(&history_, &CubitBase::changed, this, &ChatHistorySurface::render);
  // The selection bar's icons are pictures in the theme's colours.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ChatHistorySurface::applySelection);
  render();
}

QStringList ChatHistorySurface::listedIds() const {
  QStringList ids;
  for (int row = 0; row < model_->rowCount(); ++row) ids << model_->session(row).id;
  return ids;
}

QString ChatHistorySurface::countText() const { return count_->text(); }

void ChatHistorySurface::render() {
  const auto& repo = history_.repository();
  const std::vector<ChatSession>& sessions = repo.sessions.list();
  model_->setSessions(sessions);
  if (repo.stateConfig == chat_history::EditorStateConfig::LOADING)
    stack_->setCurrentIndex(0);
  else
    stack_->setCurrentIndex(sessions.empty() ? 1 : 2);
  applySelection();
}

void ChatHistorySurface::applySelection() {
  const bool dark = AppTheme::isDark(this);
  const int n = static_cast<int>(selection_.selected.size());
  bar_->setVisible(selection_.selectMode);
  barBox_->setChecked(selection_.allSelected(listedIds()));
  count_->setText(tr("%1 selected").arg(n));
  deleteSelected_->setText(tr("Delete (%1)").arg(n));
  deleteSelected_->setIcon(composerIcon(ComposerIcon::Remove, 16, AppTheme::danger(dark)));
  deleteSelected_->setEnabled(n > 0);
  cancel_->setIcon(composerIcon(ComposerIcon::Close, 16, AppTheme::muted(dark)));
  delegate_->setDeleteButtonVisible(!selection_.selectMode);
  list_->viewport()->update();
}

void ChatHistorySurface::pressAndHold(const QString& sessionId) {
  if (sessionId.isEmpty()) return;
  selection_.enter(sessionId);  // a long press never deselects
  applySelection();
}

void ChatHistorySurface::clickRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const ChatSession session = model_->session(row);
  if (selection_.selectMode) {
    selection_.toggle(session.id);
    applySelection();
    return;
  }
  // Leave the history first: the chat shows its own loading state.
  if (onClose_) onClose_();
  openHistorySession(chat_, home_, session.id, session.agentName.value_or(QString()), session.title);
}

void ChatHistorySurface::clickRowBox(const QString& sessionId) {
  selection_.toggle(sessionId);
  applySelection();
}

void ChatHistorySurface::deleteOne(const QString& sessionId) { (void)history_.deleteChatSession(sessionId); }

void ChatHistorySurface::deleteSelected() {
  const QStringList ids(selection_.selected.begin(), selection_.selected.end());
  selection_.cancel();
  applySelection();
  if (!ids.isEmpty()) (void)history_.deleteManyChatSessions(ids);
}

bool ChatHistorySurface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex index = list_->indexAt(mouse->position().toPoint());
      swallowRelease_ = false;
      heldId_ = index.isValid() ? index.data(ChatHistoryListModel::SessionIdRole).toString() : QString();
      if (mouse->button() == Qt::LeftButton && index.isValid()) hold_->start();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      hold_->stop();
      if (swallowRelease_) {
        // The release that ends a long press neither opens nor toggles.
        QTimer::singleShot(0, this, [this] { swallowRelease_ = false; });
        return true;
      }
    }
  } else if (watched == list_ && event->type() == QEvent::FocusIn) {
    // The keyboard arrives on a row, so Return, Delete and Space act at once.
    if (!list_->currentIndex().isValid() && model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0, 0));
  } else if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid()) return false;
    const QString id = current.data(ChatHistoryListModel::SessionIdRole).toString();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      clickRow(current.row());
      return true;
    }
    if (key->key() == Qt::Key_Space) {
      // The keyboard's long press: Space ticks or unticks the current row.
      if (selection_.selectMode)
        clickRowBox(id);
      else
        pressAndHold(id);
      return true;
    }
    if (key->key() == Qt::Key_Delete && !selection_.selectMode) {
      deleteOne(id);
      return true;
    }
    if (key->key() == Qt::Key_Escape && selection_.selectMode) {
      selection_.cancel();
      applySelection();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hv
