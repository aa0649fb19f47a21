#include "shared/ui/ws_tab_shell.h"

#include "core/observable.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {

/// Equal-width columns side by side, item i in column i mod n, each column a stack of its
/// cards at their height for the column width; the columns end where their cards end.
class MasonryLayout : public QLayout {
 public:
  using QLayout::QLayout;
  ~MasonryLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { items_.append(item); }
  [[nodiscard]] int count() const override { return static_cast<int>(items_.size()); }
  [[nodiscard]] QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }
  [[nodiscard]] QSize minimumSize() const override {
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 1, m.top() + m.bottom()};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }

 private:
  int arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect inner = rect.marginsRemoved(m);
    const int columns = WsTabShell::columnsForWidth(rect.width());
    const int gutter = WsTabShell::kColumnGutter;
    const int columnWidth = std::max(1, (inner.width() - gutter * (columns - 1)) / columns);
    std::vector<int> tops(static_cast<size_t>(columns), inner.top());
    for (int i = 0; i < items_.size(); ++i) {
      QLayoutItem* item = items_[i];
      const int column = i % columns;
      const int height = item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
      if (apply) {
        item->setGeometry(QRect(inner.left() + column * (columnWidth + gutter), tops[column], columnWidth, height));
      }
      tops[column] += height + WsTabShell::kCardGap;
    }
    int bottom = inner.top();
    for (int top : tops) bottom = std::max(bottom, top - (top > inner.top() ? WsTabShell::kCardGap : 0));
    return bottom + m.bottom() - rect.top();
  }

  QList<QLayoutItem*> items_;
};

/// A page that shows `child` filling it, or nothing.
QWidget* hostPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return page;
}

QLabel* textLabel(const QString& role, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("hvText", role);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

int WsTabShell::columnsForWidth(int width) { return std::clamp(width / kColumnWidth, 1, kMaxColumns); }

WsTabShell::WsTabShell(WsTabShellConfig config, QWidget* parent) : QWidget(parent) {
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);

  createHost_ = hostPage(this);
  detailHost_ = hostPage(this);

  main_ = new QWidget(this);
  main_->setObjectName(QStringLiteral("WsTabShellMain"));
  main_->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(main_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  stripArea_ = new QScrollArea(main_);
  stripArea_->setObjectName(QStringLiteral("WsFilterStrip"));
  stripArea_->setFrameShape(QFrame::NoFrame);
  stripArea_->setFixedHeight(kFilterStripHeight);
  stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripArea_->setWidgetResizable(true);
  stripArea_->viewport()->setAutoFillBackground(false);
  strip_ = new QWidget(stripArea_);
  stripLayout_ = new QHBoxLayout(strip_);
  stripLayout_->setContentsMargins(12, 5, 12, 5);
  stripLayout_->setSpacing(6);
  stripLayout_->addStretch(1);
  stripArea_->setWidget(strip_);
  column->addWidget(stripArea_);

  bodyStack_ = new QStackedWidget(main_);
  column->addWidget(bodyStack_, 1);

  loadingPage_ = new QWidget(bodyStack_);
  auto* loadingLayout = new QVBoxLayout(loadingPage_);
  auto* ring = new ProgressRing(loadingPage_, 28);
  ring->setAccessibleName(tr("Loading"));
  loadingLayout->addWidget(ring, 0, Qt::AlignCenter);

  errorPage_ = new QWidget(bodyStack_);
  auto* errorLayout = new QVBoxLayout(errorPage_);
  errorLayout->addStretch(1);
  auto* errorIcon = new QLabel(errorPage_);
  errorIcon->setObjectName(QStringLiteral("WsErrorIcon"));
  errorIcon->setAlignment(Qt::AlignCenter);
  errorLayout->addWidget(errorIcon);
  errorText_ = textLabel(QStringLiteral("bodySmall"), errorPage_);
  errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorLayout->addWidget(errorText_);
  retry_ = new QPushButton(tr("Retry"), errorPage_);
  retry_->setProperty("hvRole", QStringLiteral("text"));
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (config_.onRetry) config_.onRetry();
  });
  errorLayout->addWidget(retry_, 0, Qt::AlignHCenter);
  errorLayout->addStretch(1);

  bodyHost_ = hostPage(bodyStack_);

  gridArea_ = new QScrollArea(bodyStack_);
  gridArea_->setObjectName(QStringLiteral("WsGridArea"));
  gridArea_->setFrameShape(QFrame::NoFrame);
  gridArea_->setWidgetResizable(true);
  gridArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gridArea_->viewport()->setAutoFillBackground(false);
  grid_ = new QWidget(gridArea_);
  grid_->setObjectName(QStringLiteral("WsGrid"));
  new MasonryLayout(grid_);
  gridArea_->setWidget(grid_);

  emptyPage_ = new QWidget(bodyStack_);
  auto* emptyLayout = new QVBoxLayout(emptyPage_);
  emptyLayout->setSpacing(6);
  emptyLayout->addStretch(1);
  emptyIcon_ = new QLabel(emptyPage_);
  emptyIcon_->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(emptyIcon_);
  emptyTitle_ = textLabel(QStringLiteral("bodyMedium"), emptyPage_);
  emptyLayout->addWidget(emptyTitle_);
  emptySubtitle_ = textLabel(QStringLiteral("bodySmall"), emptyPage_);
  emptySubtitle_->setProperty("hvTone", QStringLiteral("muted"));
  emptyLayout->addWidget(emptySubtitle_);
  emptyLayout->addStretch(1);

  for (QWidget* page : {loadingPage_, errorPage_, bodyHost_, static_cast<QWidget*>(gridArea_), emptyPage_}) {
    bodyStack_->addWidget(page);
  }
  pages_->addWidget(createHost_);
  pages_->addWidget(detailHost_);
  pages_->addWidget(main_);

  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &WsTabShell::refreshEmptyIcon);
  setConfig(std::move(config));
}

WsTabShell::~WsTabShell() = default;

void WsTabShell::setConfig(WsTabShellConfig config) {
  QWidget* detail = config.detail;
  QWidget* body = config.body;
  ObservableBase* trigger = config.addTrigger;
  config_ = std::move(config);
  followTrigger(trigger);
  adoptView(detail_, detail, detailHost_);
  adoptView(body_, body, bodyHost_);

  errorText_->setText(config_.error.value_or(QString()));
  retry_->setEnabled(static_cast<bool>(config_.onRetry));
  emptyTitle_->setText(config_.emptyTitle);
  emptySubtitle_->setText(config_.emptySubtitle);
  emptySubtitle_->setVisible(!config_.emptySubtitle.isEmpty());
  refreshEmptyIcon();
  rebuildFilters();
  rebuildCards();
  refreshView();
}

void WsTabShell::followTrigger(ObservableBase* trigger) {
  if (trigger_ == trigger && (trigger == nullptr || triggerConnection_)) return;
  disconnect(triggerConnection_);
  triggerConnection_ = {};
  trigger_ = trigger;
  if (trigger) triggerConnection_ = connect(trigger, &ObservableBase::changed, this, &WsTabShell::openCreate);
}

void WsTabShell::openCreate() {
  if (creating_) return;  // a trigger while the panel is open leaves it as it is
  if (!config_.createBuilder) return;
  QPointer<WsTabShell> self(this);
  QWidget* panel = config_.createBuilder([self] {
    if (self) self->closeCreate();
  });
  if (!panel) return;
  creating_ = true;
  createPanel_ = panel;
  createHost_->layout()->addWidget(panel);
  refreshView();
  emit creatingChanged(true);
}

void WsTabShell::closeCreate() {
  if (!creating_) return;
  creating_ = false;
  if (createPanel_) {
    createPanel_->hide();
    createPanel_->deleteLater();
  }
  createPanel_ = nullptr;
  refreshView();
  emit creatingChanged(false);
}

void WsTabShell::adoptView(QPointer<QWidget>& slot, QWidget* next, QWidget* host) {
  if (slot.data() == next) return;
  if (slot) {
    slot->hide();
    slot->deleteLater();
  }
  slot = next;
  if (next) {
    host->layout()->addWidget(next);
    next->show();
  }
}

void WsTabShell::rebuildFilters() {
  const size_t wanted = config_.filters.size();
  while (chips_.size() > wanted) {
    delete chips_.back();
    chips_.pop_back();
  }
  for (size_t i = 0; i < wanted; ++i) {
    if (i < chips_.size()) {
      chips_[i]->setConfig(config_.filters[i]);
    } else {
      auto* chip = new WsFilterChipWidget(config_.filters[i], strip_);
      stripLayout_->insertWidget(static_cast<int>(i), chip);
      chips_.push_back(chip);
    }
  }
  stripArea_->setVisible(wanted > 0);
}

void WsTabShell::rebuildCards() {
  QLayout* layout = grid_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* card = item->widget()) {
      card->hide();
      card->deleteLater();
    }
    delete item;
  }
  layout->setContentsMargins(config_.padding);
  if (!config_.itemBuilder) return;
  for (int i = 0; i < config_.itemCount; ++i) {
    if (QWidget* card = config_.itemBuilder(i)) {
      card->setParent(grid_);
      layout->addWidget(card);
      card->show();
    }
  }
  layout->invalidate();
}

WsTabShell::View WsTabShell::currentView() const {
  if (creating_) return View::create;
  if (detail_) return View::detail;
  if (config_.isLoading) return View::loading;
  if (config_.error) return View::error;
  if (body_) return View::body;
  if (config_.itemCount > 0) return View::grid;
  return View::empty;
}

void WsTabShell::refreshView() {
  switch (const View view = currentView()) {
    case View::create:
      pages_->setCurrentWidget(createHost_);
      break;
    case View::detail:
      pages_->setCurrentWidget(detailHost_);
      break;
    default:
      pages_->setCurrentWidget(main_);
      bodyStack_->setCurrentWidget(view == View::loading ? loadingPage_
                                   : view == View::error ? errorPage_
                                   : view == View::body  ? bodyHost_
                                   : view == View::grid  ? static_cast<QWidget*>(gridArea_)
                                                         : emptyPage_);
      break;
  }
}

void WsTabShell::refreshEmptyIcon() {
  const ThemeData& theme = AppTheme::themeFor(this);
  const qreal dpr = devicePixelRatioF();
  emptyIcon_->setPixmap(glyphPixmap(config_.emptyIcon, 48, theme.palette.faint, dpr));
  if (auto* errorIcon = errorPage_->findChild<QLabel*>(QStringLiteral("WsErrorIcon"))) {
    errorIcon->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 36, theme.colorScheme.error, dpr));
  }
}

QWidget* WsTabShell::filterStrip() const { return config_.filters.empty() ? nullptr : stripArea_; }

QWidget* WsTabShell::gridContent() const { return grid_; }

}  // namespace hv
