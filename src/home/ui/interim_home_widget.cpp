#include "home/ui/interim_home_widget.h"

#include "chat/chat_cubit.h"
#include "home/ui/transcript_model.h"
#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace hv {

namespace {

/// Paints one message as a bubble: the user's on the right, answers on the left.
class BubbleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static constexpr int kPad = 12;
  static constexpr int kGap = 8;

  QTextDocument* layoutFor(const QModelIndex& index, int width) const {
    auto* doc = new QTextDocument;
    doc->setDefaultFont(font_);
    const QString type = index.data(TranscriptModel::TypeRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (type == QLatin1String("agent") && !text.isEmpty())
      doc->setMarkdown(text);
    else
      doc->setPlainText(text.isEmpty() ? QStringLiteral("…") : text);
    doc->setTextWidth(width);
    return doc;
  }

  int bubbleWidth(int viewWidth) const { return std::max(160, int(viewWidth * 0.72)); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    std::unique_ptr<QTextDocument> doc(layoutFor(index, bubbleWidth(option.rect.width()) - 2 * kPad));
    return {option.rect.width(), int(doc->size().height()) + 2 * kPad + kGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool mine = index.data(TranscriptModel::TypeRole).toString() == QLatin1String("user");
    const bool error = index.data(TranscriptModel::TypeRole).toString() == QLatin1String("error");
    const int width = bubbleWidth(option.rect.width());
    std::unique_ptr<QTextDocument> doc(layoutFor(index, width - 2 * kPad));
    const int w = std::min(width, int(doc->idealWidth()) + 2 * kPad + 2);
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
    p->translate(bubble.topLeft() + QPoint(kPad, kPad));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, text);
    doc->documentLayout()->draw(p, ctx);
    p->restore();
  }

  QFont font_;
};

}  // namespace

InterimHomeWidget::InterimHomeWidget(ChatCubit& chat, QWidget* parent)
    : QWidget(parent), chat_(chat), model_(new TranscriptModel(this)), list_(new QListView(this)),
      status_(new QLabel(this)), input_(new QPlainTextEdit(this)), button_(new QPushButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 8, 24, 20);
  layout->setSpacing(10);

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

  auto* row = new QHBoxLayout;
  input_->setPlaceholderText(tr("Message Halvenor…  (Enter to send, Shift+Enter for a new line)"));
  input_->setFixedHeight(72);
  input_->installEventFilter(this);
  button_->setProperty("hvRole", QStringLiteral("filled"));
  button_->setMinimumWidth(96);
  row->addWidget(input_, 1);
  row->addWidget(button_, 0, Qt::AlignBottom);
  layout->addLayout(row);

  connect(button_, &QPushButton::clicked, this, [this] {
    if (chat_.getStateRepo().displayIndicator)
      (void)chat_.stopCurrentStream();
    else
      send();
  });
  connect(&chat_, &CubitBase::changed, this, &InterimHomeWidget::render);
  render();
}

bool InterimHomeWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
      if (!key->isAutoRepeat()) send();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void InterimHomeWidget::send() {
  const QString text = input_->toPlainText();
  if (text.trimmed().isEmpty()) return;
  input_->clear();
  (void)chat_.sendMessageToCloud(text);
}

void InterimHomeWidget::render() {
  const auto& repo = chat_.getStateRepo();
  const bool atBottom = list_->verticalScrollBar()->value() >= list_->verticalScrollBar()->maximum() - 4;
  model_->setMessages(repo.messages);
  if (atBottom) list_->scrollToBottom();
  button_->setText(repo.displayIndicator ? tr("Stop") : tr("Send"));
  QString status = repo.statusText.value_or(QString());
  if (status.isEmpty() && repo.displayIndicator) status = tr("Thinking…");
  if (status.isEmpty() && repo.contextUsed && repo.contextWindow)
    status = tr("Context: %1 of %2 tokens").arg(*repo.contextUsed).arg(*repo.contextWindow);
  status_->setText(status);
}

}  // namespace hv
