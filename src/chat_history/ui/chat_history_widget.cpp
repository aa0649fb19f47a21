#include "chat_history/ui/chat_history_widget.h"

#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_delegate.h"
#include "chat_history/ui/chat_history_list_model.h"
#include "platform/clock.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

using chat_history::EditorStateConfig;

namespace {

void styleLabel(QLabel* label, const TextStyle& style) {
  label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style.css()));
}

}  // namespace

ChatHistoryWidget::ChatHistoryWidget(ChatHistoryCubit& cubit, QWidget* parent)
    : ChatHistoryWidget(cubit, Clock::system(), parent) {}

ChatHistoryWidget::ChatHistoryWidget(ChatHistoryCubit& cubit, Clock& clock, QWidget* parent)
    : QWidget(parent), cubit_(cubit) {
  stack_ = new QStackedWidget(this);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(stack_);

  // Loading: a column weighted 2 above and 4 below the text and the bar.
  loadingPage_ = new QWidget(stack_);
  auto* loading = new QVBoxLayout(loadingPage_);
  loading->setContentsMargins(0, 0, 0, 0);
  loading->addStretch(2);
  loadingLabel_ = new QLabel(QStringLiteral("Fetching your messages.."), loadingPage_);
  loadingLabel_->setAlignment(Qt::AlignCenter);
  loading->addWidget(loadingLabel_);
  loading->addSpacing(10);
  progress_ = new QProgressBar(loadingPage_);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(64, 0, 64, 0);
  bar->addWidget(progress_);
  loading->addLayout(bar);
  loading->addStretch(4);

  errorLabel_ = new QLabel(QStringLiteral("Error loading chat history"), stack_);
  errorLabel_->setAlignment(Qt::AlignCenter);
  emptyLabel_ = new QLabel(QStringLiteral("No chat history available"), stack_);
  emptyLabel_->setAlignment(Qt::AlignCenter);

  listPage_ = new QWidget(stack_);
  auto* listLayout = new QVBoxLayout(listPage_);
  listLayout->setContentsMargins(0, 12, 0, 0);
  heading_ = new QLabel(QStringLiteral("Chat History"), listPage_);
  heading_->setContentsMargins(16, 0, 16, 8);
  listLayout->addWidget(heading_);
  list_ = new QListView(listPage_);
  model_ = new ChatHistoryListModel(clock, this);
  delegate_ = new ChatHistoryDelegate(this);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // The arrows move the current row; Return opens it and Delete deletes it.
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setAccessibleName(QStringLiteral("Chat History"));
  list_->installEventFilter(this);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->viewport()->setAutoFillBackground(false);
  listLayout->addWidget(list_, 1);

  for (QWidget* page :
       {loadingPage_, static_cast<QWidget*>(errorLabel_), static_cast<QWidget*>(emptyLabel_), listPage_})
    stack_->addWidget(page);

  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatHistoryWidget::onScrolled);
  connect(delegate_, &ChatHistoryDelegate::deleteClicked, this,
          [this](const QString& id) { (void)cubit_.deleteChatSession(id); });
  connect(delegate_, &ChatHistoryDelegate::openClicked, this, [this](const QModelIndex& index) {
    emit sessionOpenRequested(index.data(ChatHistoryListModel::SessionIdRole).toString(),
                              index.data(ChatHistoryListModel::AgentNameRole).toString(),
                              index.data(ChatHistoryListModel::TitleRole).toString());
  });
  connect(&cubit_, &CubitBase::changed, this, &ChatHistoryWidget::render);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ChatHistoryWidget::restyle);

  restyle();
  render();
  (void)cubit_.initChatHistory();
}

void ChatHistoryWidget::render() {
  const ChatHistoryRepository& repo = cubit_.repository();
  switch (repo.stateConfig) {
    case EditorStateConfig::LOADING:
      stack_->setCurrentWidget(loadingPage_);
      return;
    case EditorStateConfig::ERROR:
      stack_->setCurrentWidget(errorLabel_);
      return;
    case EditorStateConfig::HOME:
      break;
  }
  model_->setSessions(repo.sessions.list());
  stack_->setCurrentWidget(repo.sessions.isEmpty() ? static_cast<QWidget*>(emptyLabel_) : listPage_);
}

void ChatHistoryWidget::onScrolled(int value) {
  // Only exactly at the end: the container ignores the call when no page is left.
  const QScrollBar* bar = list_->verticalScrollBar();
  if (value > 0 && value == bar->maximum()) (void)cubit_.fetchChatHistory();
}

void ChatHistoryWidget::restyle() {
  restyling_ = true;
  const ThemeData& theme = AppTheme::themeFor(this);
  const bool dark = theme.isDark;
  const QColor onSurface = theme.colorScheme.onSurface;
  styleLabel(loadingLabel_, theme.textTheme[TextRole::BodyMedium].merged(TextStyle{.color = onSurface}));
  styleLabel(errorLabel_, theme.textTheme[TextRole::BodyMedium].merged(TextStyle{.color = theme.colorScheme.error}));
  styleLabel(emptyLabel_,
             theme.textTheme[TextRole::BodyMedium].merged(TextStyle{.size = 16, .color = theme.palette.muted}));
  styleLabel(heading_, theme.textTheme[TextRole::HeadlineMedium].merged(TextStyle{.color = onSurface}));
  // The light blue accent track of the loading bar.
  const QColor accent = AppTheme::info(dark);
  progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 2px; background: %1; }"
                                          "QProgressBar::chunk { border-radius: 2px; background: %2; }")
                               .arg(withOpacity(accent, 0.25).name(QColor::HexArgb), accent.name(QColor::HexArgb)));
  list_->viewport()->update();
  restyling_ = false;
}

bool ChatHistoryWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::FocusIn && !list_->currentIndex().isValid() &&
      model_->rowCount() > 0) {
    list_->setCurrentIndex(model_->index(0));
  }
  if (watched != list_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QModelIndex current = list_->currentIndex();
  if (!current.isValid() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    emit sessionOpenRequested(current.data(ChatHistoryListModel::SessionIdRole).toString(),
                              current.data(ChatHistoryListModel::AgentNameRole).toString(),
                              current.data(ChatHistoryListModel::TitleRole).toString());
    return true;
  }
  if (key->key() == Qt::Key_Delete) {
    (void)cubit_.deleteChatSession(current.data(ChatHistoryListModel::SessionIdRole).toString());
    return true;
  }
  return false;
}

void ChatHistoryWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !restyling_) restyle();
}

}  // namespace hv
