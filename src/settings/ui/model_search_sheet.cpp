#include "settings/ui/model_search_sheet.h"

#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace hv {

namespace {

constexpr int kMaxPanelWidth = 640;
constexpr int kTopGap = 24;  // the dimmed window stays visible above the sheet

/// Draws a model row: the brain icon and the id; the current one bold in the primary
/// colour with a check mark.
class ModelRowDelegate : public QStyledItemDelegate {
 public:
  ModelRowDelegate(std::optional<QString> current, QObject* parent)
      : QStyledItemDelegate(parent), current_(std::move(current)) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), 40};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool dark = AppTheme::isDark(option.widget);
    const QString model = index.data().toString();
    const bool current = current_ && *current_ == model;
    const QColor color = current ? AppTheme::primary(dark) : AppTheme::onBg(dark);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
      p->setPen(Qt::NoPen);
      p->setBrush(AppTheme::cardHover(dark));
      p->drawRoundedRect(QRectF(option.rect).adjusted(4, 2, -4, -2), 8, 8);
    }
    const QRect r = option.rect.adjusted(14, 0, -14, 0);
    p->drawPixmap(r.left(), r.center().y() - 9,
                  composerPixmap(ComposerIcon::Brain, 18, current ? color : AppTheme::muted(dark),
                                 p->device()->devicePixelRatioF()));
    QFont font = AppTheme::ui(color, 13.5, {.fontWeight = current ? 700 : 400}).font(option.font);
    p->setFont(font);
    p->setPen(color);
    const QRect text = r.adjusted(30, 0, current ? -28 : 0, 0);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(font).elidedText(model, Qt::ElideMiddle, text.width()));
    if (current) {
      p->drawPixmap(r.right() - 18, r.center().y() - 9,
                    composerPixmap(ComposerIcon::Check, 18, color, p->device()->devicePixelRatioF()));
    }
    p->restore();
  }

 private:
  std::optional<QString> current_;
};

/// Carries the sheet's answer to the waiting caller.
class SheetWaiter : public QObject {
  Q_OBJECT
 public:
  std::optional<QString> result;
 signals:
  void done();
};

}  // namespace

ModelSearchSheet::ModelSearchSheet(const QStringList& models, std::optional<QString> current, QWidget* window)
    : QWidget(window),
      source_(new QStringListModel(models, this)),
      filter_(new QSortFilterProxyModel(this)),
      panel_(new QWidget(this)),
      search_(new QLineEdit(panel_)),
      list_(new QListView(panel_)),
      close_(new QToolButton(panel_)),
      current_(std::move(current)) {
  setAttribute(Qt::WA_StyledBackground, false);
  setFocusPolicy(Qt::StrongFocus);
  filter_->setSourceModel(source_);
  filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);

  const bool dark = AppTheme::isDark(window);
  auto* v = new QVBoxLayout(panel_);
  v->setContentsMargins(16, 12, 16, 12);
  v->setSpacing(10);
  auto* head = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Choose a model"), panel_);
  title->setProperty("hvText", QStringLiteral("titleMedium"));
  head->addWidget(title, 1);
  close_->setAutoRaise(true);
  close_->setToolTip(QStringLiteral("Close"));
  close_->setIcon(composerIcon(ComposerIcon::Close, 18, AppTheme::muted(dark)));
  connect(close_, &QToolButton::clicked, this, [this] { finish(std::nullopt); });
  head->addWidget(close_);
  v->addLayout(head);

  search_->setPlaceholderText(QStringLiteral("Search %1 models").arg(models.size()));
  search_->setClearButtonEnabled(true);
  search_->addAction(composerIcon(ComposerIcon::Search, 18, AppTheme::muted(dark)), QLineEdit::LeadingPosition);
  search_->installEventFilter(this);
  noMatch_ = new QLabel(panel_);
  noMatch_->setTextFormat(Qt::PlainText);
  noMatch_->setAlignment(Qt::AlignCenter);
  noMatch_->setWordWrap(true);
  QPalette faded = noMatch_->palette();
  faded.setColor(QPalette::WindowText, withOpacity(AppTheme::onBg(dark), 0.6));
  noMatch_->setPalette(faded);
  noMatch_->hide();
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filter_->setFilterFixedString(text.trimmed());
    if (filter_->rowCount() > 0) list_->setCurrentIndex(filter_->index(0, 0));
    const bool none = filter_->rowCount() == 0;
    noMatch_->setText(none ? QStringLiteral("No model matches \"%1\"").arg(text.trimmed()) : QString());
    noMatch_->setVisible(none);
    list_->setVisible(!none);
  });
  v->addWidget(search_);
  v->addWidget(noMatch_, 1);

  list_->setModel(filter_);
  list_->setItemDelegate(new ModelRowDelegate(current_, list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { finish(index.data().toString()); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { finish(index.data().toString()); });
  v->addWidget(list_, 1);

  if (current_) {
    const QModelIndex at = filter_->mapFromSource(source_->index(models.indexOf(*current_), 0));
    if (at.isValid()) {
      list_->setCurrentIndex(at);
      list_->scrollTo(at, QAbstractItemView::PositionAtCenter);
    }
  }
  window->installEventFilter(this);
  place();
  show();
  raise();
  search_->setFocus();
}

QString ModelSearchSheet::noMatchText() const { return noMatch_->isHidden() ? QString() : noMatch_->text(); }

QRect ModelSearchSheet::panelRect() const { return panel_->geometry(); }

void ModelSearchSheet::place() {
  if (parentWidget() == nullptr) return;
  setGeometry(parentWidget()->rect());
}

void ModelSearchSheet::finish(std::optional<QString> model) {
  if (done_) return;
  done_ = true;
  result_ = std::move(model);
  hide();
  emit finished();
}

void ModelSearchSheet::chooseCurrentRow() {
  const QModelIndex index = list_->currentIndex().isValid() ? list_->currentIndex() : filter_->index(0, 0);
  if (index.isValid()) finish(index.data().toString());
}

bool ModelSearchSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      chooseCurrentRow();
      return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
      const int row = list_->currentIndex().row() + (key->key() == Qt::Key_Down ? 1 : -1);
      if (row >= 0 && row < filter_->rowCount()) list_->setCurrentIndex(filter_->index(row, 0));
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      finish(std::nullopt);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ModelSearchSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    finish(std::nullopt);
    return;
  }
  if (event->matches(QKeySequence::Find)) {  // Ctrl+F: back to the filter from the list
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ModelSearchSheet::mousePressEvent(QMouseEvent* event) {
  if (!panel_->geometry().contains(event->position().toPoint())) finish(std::nullopt);
}

void ModelSearchSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = std::min(width(), kMaxPanelWidth);
  panel_->setGeometry((width() - w) / 2, kTopGap, w, std::max(0, height() - kTopGap));
}

void ModelSearchSheet::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), withOpacity(QColor(Qt::black), dark ? 0.55 : 0.32));
  QPainterPath sheet;
  const QRectF r = QRectF(panel_->geometry());
  sheet.addRoundedRect(r.adjusted(0, 0, 0, 20), 16, 16);  // rounded at the top only
  p.setClipRect(rect());
  p.fillPath(sheet, AppTheme::panelBg(dark));
  p.setPen(QPen(AppTheme::border(dark), 1));
  p.drawPath(sheet);
}

QCoro::Task<std::optional<QString>> showModelSearch(QWidget* context, QStringList models, QString current) {
  if (context == nullptr) co_return std::nullopt;
  auto* sheet = new ModelSearchSheet(models, current.isEmpty() ? std::nullopt : std::optional<QString>(current),
                                     context->window());
  // The wait outlives the sheet: the sheet ends by a choice or a dismissal, or goes
  // with its window; either way the caller resumes from the event loop.
  auto waiter = std::make_unique<SheetWaiter>();
  SheetWaiter* w = waiter.get();
  QObject::connect(sheet, &ModelSearchSheet::finished, w, [w, sheet] {
    w->result = sheet->result();
    sheet->deleteLater();
    QMetaObject::invokeMethod(w, &SheetWaiter::done, Qt::QueuedConnection);
  });
  QObject::connect(sheet, &QObject::destroyed, w,
                   [w] { QMetaObject::invokeMethod(w, &SheetWaiter::done, Qt::QueuedConnection); });
  co_await qCoro(w, &SheetWaiter::done);
  co_return w->result;
}

}  // namespace hv

#include "model_search_sheet.moc"
