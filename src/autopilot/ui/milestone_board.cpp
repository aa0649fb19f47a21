#include "autopilot/ui/milestone_board.h"

#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/milestone_detail_pane.h"
#include "autopilot/ui/milestone_list_view.h"
#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace hv {

namespace {

const QString kBoardLockIcon = QStringLiteral(
    R"(<rect class="s" x="5" y="11" width="14" height="10" rx="2"/><path class="s" d="M8 11V8a4 4 0 0 1 8 0v3"/>)");

QLabel* boardPlain(const QString& text, const QColor& color, QWidget* parent, bool wrap = false) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

QFont boardSmall(const QFont& base) {
  QFont f = base;
  f.setPointSizeF(f.pointSizeF() * 0.88);
  return f;
}

/// A rounded box outlined in the border colour (the compact card, the empty card).
class BoardFrame : public QWidget {
 public:
  BoardFrame(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::border(isDark_), 1));
    p.setBrush(AppTheme::cardBg(isDark_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }

 private:
  bool isDark_;
};

/// The header's thin progress bar with rounded ends.
class BoardProgressTrack : public QWidget {
 public:
  BoardProgressTrack(double value, bool isDark, QWidget* parent) : QWidget(parent), value_(value), isDark_(isDark) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QObject::tr("Spine progress %1%").arg(qRound(value * 100)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(rect());
    p.setBrush(AppTheme::border(isDark_));
    p.drawRoundedRect(r, 2, 2);
    if (value_ <= 0) return;
    p.setBrush(AppTheme::canvasGreen(isDark_));
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * std::min(1.0, value_), r.height()), 2, 2);
  }

 private:
  double value_;
  bool isDark_;
};

void boardClear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    if (QLayout* inner = item->layout()) boardClear(inner);
    delete item;
  }
}

}  // namespace

MilestoneBoard::MilestoneBoard(MilestoneBoardOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), cubit_(options_.cubit), column_(new QVBoxLayout(this)) {
  setAccessibleName(tr("Milestone spine"));
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(10);
  projectId_ = options_.state.projectId;
  render();
}

void MilestoneBoard::setCubit(AutopilotCanvasCubit* cubit) { cubit_ = cubit; }

void MilestoneBoard::setState(const AutopilotCanvasState& state) {
  const AutopilotCanvasState& was = options_.state;
  const bool sameInputs = state.projectId == was.projectId && state.milestones == was.milestones &&
                          state.plans == was.plans && state.run == was.run;
  options_.state = state;
  if (state.projectId != projectId_) {
    projectId_ = state.projectId;
    selectedId_.reset();
  } else if (sameInputs && built_) {
    return;
  }
  render();
}

void MilestoneBoard::select(const QString& milestoneId) {
  selectedId_ = milestoneId;
  render();
}

int MilestoneBoard::selectedIndex() const {
  return spineSelectedIndex(ordered_, selectedId_, options_.state.run.currentMilestoneId);
}

QString MilestoneBoard::headerText() const { return headerText_; }

MilestoneBoard::Form MilestoneBoard::wantedForm() const {
  if (ordered_.isEmpty()) return Form::empty;
  if (options_.compact) return Form::compact;
  // The window's width decides, not the board's: the canvas around it has its own
  // margins and side panes.
  const QWidget* w = window();
  return w && w->width() >= kSpineWideWindow ? Form::wide : Form::narrow;
}

void MilestoneBoard::watchWindow() {
  QWidget* w = window();
  if (w == watched_) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = w;
  if (w && w != this) w->installEventFilter(this);
}

void MilestoneBoard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindow();
  if (wantedForm() != form_) render();
}

bool MilestoneBoard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::Resize && wantedForm() != form_) render();
  return QWidget::eventFilter(watched, event);
}

void MilestoneBoard::render() {
  const auto& s = options_.state;
  if (!orderedValid_ || !(orderedFrom_ == s.milestones)) {
    ordered_ = spineDisplayOrder(s.milestones);
    orderedFrom_ = s.milestones;
    orderedValid_ = true;
  }
  watchWindow();
  const Form want = wantedForm();
  if (!built_ || want != form_) {
    form_ = want;
    rebuildFrame();
  }
  if (form_ == Form::empty) return;
  renderHeader();
  renderList();
  if (form_ == Form::wide || form_ == Form::narrow) renderDetail();
}

void MilestoneBoard::rebuildFrame() {
  built_ = true;
  boardClear(column_);
  header_ = nullptr;
  headerSlot_ = nullptr;
  list_ = nullptr;
  stripScroll_ = nullptr;
  detailSlot_ = nullptr;
  detail_ = nullptr;
  freeze_ = nullptr;
  openSpine_ = nullptr;
  headerShown_.reset();
  headerText_.clear();
  progress_ = 0;
  const bool dark = options_.isDark;

  if (form_ == Form::empty) {
    auto* box = new BoardFrame(dark, this);
    auto* pad = new QVBoxLayout(box);
    pad->setContentsMargins(14, 12, 14, 12);
    auto* text = boardPlain(tr("No milestones yet. They are synthesised from the board discussions once all five "
                               "canonical topics are covered."),
                            AppTheme::muted(dark), box, true);
    text->setObjectName(QStringLiteral("empty"));
    pad->addWidget(text);
    column_->addWidget(box);
    column_->addStretch(1);
    return;
  }

  if (form_ == Form::compact) {
    auto* card = new BoardFrame(dark, this);
    auto* pad = new QVBoxLayout(card);
    pad->setContentsMargins(14, 12, 14, 10);
    pad->setSpacing(8);
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    pad->addLayout(headerSlot_);
    list_ = new MilestoneListView(MilestoneListView::Form::lines, dark, card);
    list_->setInteractive(bool(options_.onOpenSpine));
    pad->addWidget(list_);
    connect(list_, &MilestoneListView::activated, this, [this](int index) {
      if (!options_.onOpenSpine || index < 0 || index >= ordered_.size()) return;
      const QString id = spineIdOf(ordered_[index]);
      selectedId_ = id;
      options_.onOpenSpine(id);
    });
    if (options_.onOpenSpine) {
      auto* open = new CanvasLink(tr("Open the spine"), dark, card, [this] {
        if (options_.onOpenSpine) options_.onOpenSpine(QString());
      });
      openSpine_ = open;
      pad->addWidget(open, 0, Qt::AlignLeft);
    }
    column_->addWidget(card);
    column_->addStretch(1);
    return;
  }

  headerSlot_ = new QVBoxLayout;
  headerSlot_->setContentsMargins(0, 0, 0, 0);
  column_->addLayout(headerSlot_);
  detailSlot_ = new QVBoxLayout;
  detailSlot_->setContentsMargins(0, 0, 0, 0);
  if (form_ == Form::wide) {
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    list_ = new MilestoneListView(MilestoneListView::Form::rows, dark, this);
    body->addWidget(list_, 0, Qt::AlignTop);
    body->addLayout(detailSlot_, 1);
    column_->addLayout(body);
  } else {
    stripScroll_ = new QScrollArea(this);
    stripScroll_->setFrameShape(QFrame::NoFrame);
    stripScroll_->setWidgetResizable(false);
    stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll_->setFocusPolicy(Qt::NoFocus);
    stripScroll_->viewport()->setAutoFillBackground(false);
    list_ = new MilestoneListView(MilestoneListView::Form::strip, dark);
    stripScroll_->setWidget(list_);
    connect(list_, &MilestoneListView::currentMoved, this, [this](const QRect& r) {
      if (stripScroll_) stripScroll_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, 0);
    });
    column_->addWidget(stripScroll_);
    column_->addLayout(detailSlot_);
  }
  // Height the canvas gives beyond the board's own stays below it.
  column_->addStretch(1);
  connect(list_, &MilestoneListView::activated, this, [this](int index) {
    if (index >= 0 && index < ordered_.size()) select(spineIdOf(ordered_[index]));
  });
}

QWidget* MilestoneBoard::makeFreezeChip(QWidget* parent) const {
  const bool dark = options_.isDark;
  auto* chip = new QWidget(parent);
  chip->setObjectName(QStringLiteral("freezeChip"));
  auto* line = new QHBoxLayout(chip);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(4);
  const bool frozen = options_.state.run.spineFrozen;
  const QColor color = frozen ? AppTheme::canvasGreen(dark) : AppTheme::canvasAmber(dark);
  if (frozen) {
    auto* lock = new QLabel(chip);
    lock->setPixmap(lineIconPixmap(kBoardLockIcon, 13, color));
    line->addWidget(lock);
  }
  auto* text = boardPlain(frozen ? tr("spine frozen") : tr("not frozen"), color, chip);
  text->setFont(boardSmall(text->font()));
  line->addWidget(text);
  chip->setAccessibleName(text->text());
  return chip;
}

QPushButton* MilestoneBoard::makeFreezeButton(bool shortForm, QWidget* parent) {
  const bool dark = options_.isDark;
  const QString label = spineFreezeLabel(options_.state.run, shortForm);
  // "&" is the label's own character, not a mnemonic.
  auto* button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
  button->setObjectName(QStringLiteral("freeze"));
  button->setAccessibleName(label);
  button->setCursor(Qt::PointingHandCursor);
  const QColor amber = AppTheme::canvasAmber(dark);
  button->setStyleSheet(
      QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;"
                     "border-radius:6px;padding:4px 12px;}"
                     "QPushButton:hover{background:%2;}"
                     "QPushButton:focus{border:2px solid %3;}")
          .arg(amber.name(), withOpacity(amber, 0.10).name(QColor::HexArgb), AppTheme::canvasBlue(dark).name()));
  button->setMinimumWidth(button->sizeHint().width());
  connect(button, &QPushButton::clicked, this, [this] {
    // What the run needs at the moment of the press decides whether to continue.
    const bool andContinue = options_.state.run.needsSpineApproval();
    if (options_.onFreeze) options_.onFreeze(andContinue);
  });
  return button;
}

void MilestoneBoard::renderHeader() {
  const RunState& run = options_.state.run;
  const HeaderInputs inputs{.count = int(ordered_.size()),
                            .completed = spineCompletedCount(ordered_),
                            .totalWeight = spineTotalWeight(ordered_),
                            .frozen = run.spineFrozen,
                            .needsApproval = run.needsSpineApproval(),
                            .iteration = run.iterationNumber};
  if (headerShown_ && *headerShown_ == inputs) return;
  headerShown_ = inputs;
  const bool hadFocus = freeze_ && freeze_->hasFocus();
  if (header_) {
    header_->hide();
    header_->deleteLater();
  }
  freeze_ = nullptr;
  const bool dark = options_.isDark;
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("spineHeader"));
  auto* column = new QVBoxLayout(header_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  QStringList said;
  if (form_ == Form::compact) {
    auto* title = boardPlain(tr("Milestones"), AppTheme::onBg(dark), header_);
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    line->addWidget(title);
    QWidget* chip = makeFreezeChip(header_);
    line->addWidget(chip);
    line->addStretch(1);
    const QString done = QStringLiteral("%1/%2 done").arg(inputs.completed).arg(inputs.count);
    auto* count = boardPlain(done, AppTheme::muted(dark), header_);
    count->setFont(boardSmall(count->font()));
    line->addWidget(count);
    column->addLayout(line);
    said << title->text() << chip->accessibleName() << done;
    if (!run.spineFrozen) {
      const QString hint =
          tr("The build loop waits on this. Review the milestones first — freezing stamps them and "
             "lets the run start planning the first one.");
      column->addWidget(boardPlain(hint, AppTheme::muted(dark), header_, true));
      freeze_ = makeFreezeButton(true, header_);
      column->addWidget(freeze_, 0, Qt::AlignLeft);
      said << hint << freeze_->accessibleName();
    }
  } else {
    const QString heading = spineHeading(inputs.count);
    auto* title = boardPlain(heading, AppTheme::onBg(dark), header_);
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    f.setPointSizeF(f.pointSizeF() * 1.05);
    title->setFont(f);
    line->addWidget(title);
    QWidget* chip = makeFreezeChip(header_);
    line->addWidget(chip);
    line->addStretch(1);
    const QString totals = spineTotals(inputs.completed, inputs.count, inputs.totalWeight);
    auto* totalsLabel = boardPlain(totals, AppTheme::muted(dark), header_, true);
    totalsLabel->setFont(boardSmall(totalsLabel->font()));
    totalsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(totalsLabel);
    said << heading << chip->accessibleName() << totals;
    if (!run.spineFrozen) {
      freeze_ = makeFreezeButton(false, header_);
      line->addWidget(freeze_);
      said << freeze_->accessibleName();
    }
    column->addLayout(line);
    progress_ = inputs.count == 0 ? 0.0 : double(inputs.completed) / inputs.count;
    column->addWidget(new BoardProgressTrack(progress_, dark, header_));
    if (!run.spineFrozen) {
      const QString hint =
          tr("Nothing is built until the spine is frozen. Read them in order — freezing stamps them "
             "and the build loop then walks them one at a time, top to bottom.");
      column->addWidget(boardPlain(hint, AppTheme::muted(dark), header_, true));
      said << hint;
    }
  }
  headerText_ = said.join(QStringLiteral(" | "));
  headerSlot_->addWidget(header_);
  if (hadFocus && freeze_) freeze_->setFocus(Qt::OtherFocusReason);
}

void MilestoneBoard::renderList() {
  if (!list_) return;
  const auto& s = options_.state;
  const int selected = form_ == Form::compact ? -1 : selectedIndex();
  QList<MilestoneListView::Item> items;
  items.reserve(ordered_.size());
  const QString current = s.run.currentMilestoneId.value_or(QString());
  for (qsizetype i = 0; i < ordered_.size(); ++i) {
    const Json& m = ordered_[i];
    MilestoneListView::Item item;
    item.title = spineTitleOf(m);
    item.status = spineStatusOf(m);
    item.ref = spineDragRef(m);
    switch (form_) {
      case Form::wide: {
        const auto order = spineIntOf(m, "sortOrder");
        item.badge = QString::number(order ? *order : i + 1);
        item.meta = spineRowMeta(m, s.plans);
        break;
      }
      case Form::narrow:
        item.badge = QStringLiteral("%1. ").arg(i + 1);
        break;
      case Form::compact: {
        const QString id = spineIdOf(m);
        item.current = !id.isEmpty() && id == current;
        item.meta = item.status;
        break;
      }
      case Form::empty:
        break;
    }
    items.push_back(std::move(item));
  }
  list_->setItems(std::move(items), selected);
  if (stripScroll_) {
    // The strip scrolls sideways only: its box is as tall as the chips and the bar.
    stripScroll_->setFixedHeight(list_->height() + stripScroll_->horizontalScrollBar()->sizeHint().height() + 2);
  }
}

void MilestoneBoard::renderDetail() {
  if (!detailSlot_) return;
  const int index = selectedIndex();
  SpineDetailView view = spineDetailView(ordered_, index, options_.state.plans, options_.state.run, pending_);
  if (detail_ && detail_->view() == view) return;
  // The pane is built anew; the control that had the keyboard keeps it in the new one.
  QString focusName;
  MilestoneDetailPane* old = detail_;
  if (QWidget* f = QApplication::focusWidget(); old && f && f->parentWidget() == old) focusName = f->objectName();
  const QString milestoneId = view.milestoneId;
  MilestoneDetailActions actions{
      .previous =
          [this] {
            const int at = selectedIndex();
            if (at > 0) select(spineIdOf(ordered_[at - 1]));
          },
      .next =
          [this] {
            const int at = selectedIndex();
            if (at >= 0 && at + 1 < ordered_.size()) select(spineIdOf(ordered_[at + 1]));
          },
      .toggle = [this, milestoneId](const QString& itemId, bool done) { toggle(milestoneId, itemId, done); },
      .openPlan =
          [this](const Json& plan) {
            if (options_.onOpenPlan) options_.onOpenPlan(plan);
          },
      .openDiagram =
          [this](const QString& source, const QString& title) {
            if (options_.onOpenDiagram) options_.onOpenDiagram(source, title);
          }};
  detail_ = new MilestoneDetailPane(std::move(view), options_.isDark, std::move(actions), this);
  detail_->setObjectName(QStringLiteral("milestoneDetail"));
  detailSlot_->addWidget(detail_);
  if (!focusName.isEmpty()) {
    QWidget* target = detail_->findChild<QWidget*>(focusName);
    // A step button that went dim at the end of the spine hands over to the other one.
    if (target && !target->isEnabled()) {
      if (target == static_cast<QWidget*>(detail_->previousButton()))
        target = detail_->nextButton();
      else if (target == static_cast<QWidget*>(detail_->nextButton()))
        target = detail_->previousButton();
    }
    if (target && target->isEnabled())
      target->setFocus(Qt::OtherFocusReason);
    else if (list_)
      list_->setFocus(Qt::OtherFocusReason);
  }
  if (old) {
    old->hide();
    old->deleteLater();
  }
}

void MilestoneBoard::toggle(const QString& milestoneId, const QString& itemId, bool done) {
  const QString key = spinePendingKey(milestoneId, itemId);
  if (pending_.contains(key) || !cubit_) return;
  pending_.insert(key);
  render();
  QCoro::connect(cubit_->toggleChecklistItem(milestoneId, itemId, done), this, [this, key](const ActionOutcome&) {
    pending_.remove(key);
    render();
  });
}

}  // namespace hv
