#include "home/ui/interim_home_widget.h"

#include "chat/chat_cubit.h"
#include "chat/ui/chat_input_binding.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/context_indicator_widget.h"
#include "chat/ui/floating_input_switch.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_widget.h"
#include "home/chat_history_open.h"
#include "home/ui/bubble_layout.h"
#include "home/ui/lan_file_share_dialog.h"
#include "home/ui/transcript_model.h"
#include "notifications/ui/notification_bell.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <QHash>
#include <cmath>
#include <memory>

namespace hv {

namespace {

/// Paints one message as a bubble: the user's on the right, answers on the left.
class BubbleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static constexpr int kPad = 12;
  static constexpr int kGap = 8;

  /// The laid-out text of a row, kept per message revision and width: re-laying out the
  /// list after one row changed costs one layout, not one per message, and a streamed
  /// answer re-lays out only its last block.
  std::shared_ptr<BubbleLayout> layoutFor(const QModelIndex& index, int width) const {
    const QString id = index.data(TranscriptModel::IdRole).toString();
    const auto revision = index.data(TranscriptModel::RevisionRole).value<quint64>();
    auto it = cache_.find(id);
    if (it != cache_.end() && it->revision == revision && it->width == width) return it->layout;
    const QString type = index.data(TranscriptModel::TypeRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool markdown = type == QLatin1String("agent") && !text.isEmpty();
    std::shared_ptr<BubbleLayout> layout;
    if (it != cache_.end() && it->markdown == markdown) layout = it->layout;
    if (!layout) layout = std::make_shared<BubbleLayout>(font_, markdown);
    layout->update(text.isEmpty() ? QStringLiteral("…") : text, width);
    // Rows of chats left behind go once the cache is well past the transcript's size.
    if (cache_.size() > 2 * index.model()->rowCount() + 64) cache_.clear();
    cache_.insert(id, {revision, width, markdown, layout});
    return layout;
  }

  int bubbleWidth(int viewWidth) const { return std::max(160, int(viewWidth * 0.72)); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto layout = layoutFor(index, bubbleWidth(option.rect.width()) - 2 * kPad);
    return {option.rect.width(), int(std::ceil(layout->size().height())) + 2 * kPad + kGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool mine = index.data(TranscriptModel::TypeRole).toString() == QLatin1String("user");
    const bool error = index.data(TranscriptModel::TypeRole).toString() == QLatin1String("error");
    const int width = bubbleWidth(option.rect.width());
    const auto layout = layoutFor(index, width - 2 * kPad);
    const int w = std::min(width, int(layout->idealWidth()) + 2 * kPad + 2);
    const QRect bubble(mine ? option.rect.right() - w - 16 : option.rect.left() + 16, option.rect.top() + kGap / 2, w,
                       option.rect.height() - kGap);
    const bool dark = AppTheme::isDark(option.widget);
    QColor fill = mine ? AppTheme::userBubble(dark) : AppTheme::cardBg(dark);
    const QColor text = AppTheme::onBg(dark);
    if (error) fill = AppTheme::statusContainer(AppTheme::danger(dark), dark);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble), 14, 14);
    p->fillPath(path, fill);
    const QPoint origin = bubble.topLeft() + QPoint(kPad, kPad);
    p->translate(origin);
    // The list paints the rows inside its viewport; of a long answer only that part shows.
    const QRect viewport = option.widget ? option.widget->rect() : option.rect;
    layout->draw(p, text, QRectF(viewport.translated(-origin)));
    p->restore();
  }

  QFont font_;

 private:
  struct Layout {
    quint64 revision = 0;
    int width = 0;
    bool markdown = false;
    std::shared_ptr<BubbleLayout> layout;
  };
  mutable QHash<QString, Layout> cache_;
};

/// The transcript list: a changed row can change its height, so the rows are placed
/// again (from the delegate's cached layouts) after each change.
class TranscriptListView : public QListView {
 public:
  using QListView::QListView;

 protected:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
    QListView::dataChanged(topLeft, bottomRight, roles);
    scheduleDelayedItemsLayout();
  }
};

// The content column never grows wider than this, so lines stay readable on wide screens.
constexpr int kColumnMaxWidth = 880;
constexpr int kHistoryWidth = 320;

/// A one-line label that ends in "…" when its text does not fit.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  [[nodiscard]] QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect();
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
  }
};

QToolButton* barButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setProperty("hvRole", QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

InterimHomeWidget::InterimHomeWidget(InterimHomeContainers containers, QWidget* parent)
    : QWidget(parent),
      c_(containers),
      model_(new TranscriptModel(this)),
      list_(new TranscriptListView(this)),
      title_(new ElidedLabel(this)),
      status_(new QLabel(this)),
      context_(new ContextIndicatorWidget(this)),
      composer_(new ChatInputField(ChatInputOptions{}, this)),
      historyHolder_(new QWidget(this)),
      historyButton_(barButton(tr("History"), tr("Past chats"), this)),
      signOutButton_(barButton(tr("Sign out"), tr("Sign out of Halvenor"), this)) {
  setObjectName(QStringLiteral("InterimHome"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The past sessions, beside the chat; built the first time they are opened.
  historyHolder_->setFixedWidth(kHistoryWidth);
  auto* historyLayout = new QVBoxLayout(historyHolder_);
  historyLayout->setContentsMargins(12, 8, 0, 12);
  historyHolder_->hide();
  outer->addWidget(historyHolder_);

  auto* column = new QWidget(this);
  column->setMaximumWidth(kColumnMaxWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 8, 24, 16);
  layout->setSpacing(8);
  outer->addStretch(1);
  outer->addWidget(column, 100);
  outer->addStretch(1);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(4);
  bar->addWidget(historyButton_);
  title_->setProperty("hvText", QStringLiteral("titleSmall"));
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(title_, 1);
  bar->addSpacing(12);
  bar->addWidget(context_);
  bar->addSpacing(8);
  auto* newChat = barButton(tr("New chat"), tr("Start a new chat"), this);
  auto* share = barButton(tr("Share to phone"), tr("Share a folder with a phone on this network"), this);
  bar->addWidget(newChat);
  if (c_.notifications) {
    // Until the title bar exists: runs say where their canvas will be; updates open the
    // settings at "updates".
    bell_ =
        new NotificationBell(*c_.notifications,
                             {.onOpenCanvas =
                                  [this](const QString&) {
                                    SnackBarHost* host = SnackBarHost::of(this);
                                    if (!host) host = new SnackBarHost(this);
                                    host->showMessage(tr(
                                        "The autopilot canvas opens in the project workspace, which this window does "
                                        "not have yet."));
                                  },
                              .onOpenUpdates = [this] { openSettings(QStringLiteral("updates")); }},
                             nullptr, this);
    bar->addWidget(bell_);
  }
  bar->addWidget(share);
  bar->addWidget(signOutButton_);
  layout->addLayout(bar);

  auto* delegate = new BubbleDelegate(list_);
  delegate->font_ = font();
  list_->setModel(model_);
  list_->setItemDelegate(delegate);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setUniformItemSizes(false);
  list_->setWordWrap(true);
  list_->setResizeMode(QListView::Adjust);
  layout->addWidget(list_, 1);

  status_->setProperty("hvText", QStringLiteral("bodySmall"));
  status_->setProperty("hvTone", QStringLiteral("muted"));
  layout->addWidget(status_);
  layout->addWidget(composer_);
  new ChatInputBinding(*composer_, c_.chat, c_.agents, {.takesPrefill = true});
  if (c_.settings) {
    // In floating-input mode the docked composer gives way to the card over the messages.
    floatingSwitch_ =
        new FloatingInputSwitch(*c_.settings, list_, composer_,
                                {.chat = &c_.chat,
                                 .userId = c_.userId,
                                 .focusNav = nullptr,
                                 .bindComposer = [chat = &c_.chat, agents = &c_.agents](ChatInputField& field) {
                                   new ChatInputBinding(field, *chat, *agents, {});
                                 }});
    floatingSwitch_->setParent(this);
  }

  connect(historyButton_, &QToolButton::clicked, this, &InterimHomeWidget::toggleHistory);
  connect(newChat, &QToolButton::clicked, this, [this] { c_.chat.newChat(); });
  connect(share, &QToolButton::clicked, this, &InterimHomeWidget::openShareDialog);
  connect(signOutButton_, &QToolButton::clicked, this, &InterimHomeWidget::signOutRequested);
  // The desktop's keys for the bar's actions.
  auto shortcut = [this](const QKeySequence& keys, QToolButton* button) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, button, &QToolButton::click);
    button->setToolTip(button->toolTip() + QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText)));
  };
  shortcut(QKeySequence::New, newChat);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_H), historyButton_);
  connect(&c_.chat, &CubitBase::changed, this, &InterimHomeWidget::render);
  (void)c_.chat.initChat();
  render();
}

void InterimHomeWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Ready to type: the screen it replaces (the sign-in) took the focus with it.
  if (!event->spontaneous()) composer_->textBox()->setFocus(Qt::OtherFocusReason);
}

ChatHistoryWidget* InterimHomeWidget::historyPane() const { return history_.data(); }

void InterimHomeWidget::toggleHistory() {
  if (!history_) {
    history_ = new ChatHistoryWidget(c_.history, historyHolder_);  // loads the first page
    historyHolder_->layout()->addWidget(history_);
    connectHistoryToChat(*history_, c_.chat, c_.home);
  } else if (!historyHolder_->isHidden()) {
    historyHolder_->hide();
    return;
  } else {
    (void)c_.history.initChatHistory();
  }
  historyHolder_->show();
  history_->listView()->setFocus(Qt::ShortcutFocusReason);  // the arrows and Return work at once
}

SettingsPage* InterimHomeWidget::settingsPage() const { return settingsPage_; }

void InterimHomeWidget::openSettings(const QString& section) {
  if (settingsPage_) settingsPage_->deleteLater();
  auto* page = new SettingsPage(SettingsPageOptions{.initialSection = section}, this);
  page->setAutoFillBackground(true);
  page->setGeometry(rect());
  connect(page, &SettingsPage::closed, page, &QObject::deleteLater);
  settingsPage_ = page;
  page->show();
  page->raise();
  page->setFocus();
}

void InterimHomeWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (settingsPage_) settingsPage_->setGeometry(rect());
}

void InterimHomeWidget::openShareDialog() {
  auto* dialog = new LanFileShareDialog({}, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);  // sharing stops with the dialog
  dialog->open();
}

void InterimHomeWidget::render() {
  const auto& repo = c_.chat.getStateRepo();
  const bool atBottom = list_->verticalScrollBar()->value() >= list_->verticalScrollBar()->maximum() - 4;
  model_->setMessages(repo.messages);
  if (atBottom) list_->scrollToBottom();
  title_->setText(repo.title.value_or(QString()));
  const auto usage = ContextUsage::of(repo);
  if (usage) context_->setUsage(*usage);
  context_->setVisible(usage.has_value());
  QString status = repo.statusText.value_or(QString());
  if (status.isEmpty() && repo.displayIndicator) status = tr("Thinking…");
  status_->setText(status);
  status_->setVisible(!status.isEmpty());
}

}  // namespace hv
