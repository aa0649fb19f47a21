#include "home/ui/interim_chat_widget.h"

#include "chat/chat_cubit.h"
#include "chat/ui/chat_input_binding.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/context_indicator_widget.h"
#include "chat/ui/floating_input_switch.h"
#include "home/ui/bubble_layout.h"
#include "home/ui/transcript_model.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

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

  // The messages have no current row to ring, so the focused list rings itself (the
  // arrows and Page keys then scroll it).
  void paintEvent(QPaintEvent* event) override {
    QListView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const FocusRingLook ring = focusRingFor(this);
    p.setPen(QPen(ring.color, ring.width));
    const double inset = ring.width / 2 + 1;
    p.drawRoundedRect(QRectF(viewport()->rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
  }
  void focusInEvent(QFocusEvent* event) override {
    QListView::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListView::focusOutEvent(event);
    viewport()->update();
  }
};

}  // namespace

InterimChatWidget::InterimChatWidget(InterimChatContainers containers, bool floating, QWidget* parent)
    : QWidget(parent),
      c_(std::move(containers)),
      model_(new TranscriptModel(this)),
      list_(new TranscriptListView(this)),
      status_(new QLabel(this)),
      context_(new ContextIndicatorWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);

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
  list_->setAccessibleName(tr("Messages"));
  layout->addWidget(list_, 1);

  status_->setProperty("hvText", QStringLiteral("bodySmall"));
  status_->setProperty("hvTone", QStringLiteral("muted"));
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(status_, 1);
  statusRow->addWidget(context_);
  layout->addLayout(statusRow);
  if (!floating) {
    composer_ = new ChatInputField(ChatInputOptions{}, this);
    layout->addWidget(composer_);
    new ChatInputBinding(*composer_, c_.chat, c_.agents,
                         {.projects = c_.projects, .indexing = c_.indexing, .takesPrefill = true});
    if (c_.settings) {
      // In floating-input mode the docked composer gives way to the card over the messages.
      floatingSwitch_ = new FloatingInputSwitch(
          *c_.settings, list_, composer_,
          {.chat = &c_.chat,
           .userId = c_.userId,
           .focusNav = nullptr,
           .bindComposer = [chat = &c_.chat, agents = &c_.agents, projects = c_.projects,
                            indexing = c_.indexing](ChatInputField& field) {
             new ChatInputBinding(field, *chat, *agents, {.projects = projects, .indexing = indexing});
           }});
      floatingSwitch_->setParent(this);
    }
  }
  connect(&c_.chat, &CubitBase::changed, this, &InterimChatWidget::render);
  render();
}

void InterimChatWidget::render() {
  const auto& repo = c_.chat.getStateRepo();
  const bool atBottom = list_->verticalScrollBar()->value() >= list_->verticalScrollBar()->maximum() - 4;
  model_->setMessages(repo.messages);
  if (atBottom) list_->scrollToBottom();
  const auto usage = ContextUsage::of(repo);
  if (usage) context_->setUsage(*usage);
  context_->setVisible(usage.has_value());
  QString status = repo.statusText.value_or(QString());
  if (status.isEmpty() && repo.displayIndicator) status = tr("Thinking…");
  status_->setText(status);
  status_->setVisible(!status.isEmpty());
}

}  // namespace hv
