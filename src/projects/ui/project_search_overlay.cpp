#include "projects/ui/project_search_overlay.h"

#include "projects/project_search_cubit.h"
#include "projects/ui/centred_page.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

GlyphIcon iconFor(const QString& type) {
  const QString t = type.toUpper();
  if (t == QLatin1String("LOG")) return GlyphIcon::Receipt;
  if (t == QLatin1String("PLAN")) return GlyphIcon::Map;
  if (t == QLatin1String("TASK")) return GlyphIcon::CheckCircle;
  if (t == QLatin1String("DECISION")) return GlyphIcon::Lightbulb;
  if (t == QLatin1String("NOTE")) return GlyphIcon::StickyNote;
  if (t == QLatin1String("SESSION")) return GlyphIcon::ChatBubbleOutline;
  return GlyphIcon::Article;
}

bool isDarkTheme(const QWidget* w) { return AppTheme::isDark(w); }

/// A dense result row: type icon, title, preview (two lines at most), type badge and date.
class SearchResultDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto hit = index.data(ProjectSearchResultsModel::ResultRole).value<ProjectSearchResult>();
    const QFontMetrics fm(option.font);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.86);
    const QFontMetrics sm(small);
    int height = 10 + fm.height() + 4 + sm.height() + 4 + 10;
    if (hit.preview && !hit.preview->isEmpty()) {
      const int width = std::max(40, option.rect.width() - 16 - 20 - 12 - 16);
      const QRect bound = sm.boundingRect(QRect(0, 0, width, sm.lineSpacing() * 2), Qt::TextWordWrap, *hit.preview);
      height += std::min(bound.height(), sm.lineSpacing() * 2) + 2;
    }
    return {option.rect.width(), height};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto hit = index.data(ProjectSearchResultsModel::ResultRole).value<ProjectSearchResult>();
    const bool dark = isDarkTheme(option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) p->fillRect(r, AppTheme::cardHover(dark));
    if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus()) {
      p->setPen(QPen(AppTheme::primary(dark), 2));
      p->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 6, 6);
    }
    const QColor primary = AppTheme::primary(dark);
    p->drawPixmap(QRect(r.left() + 16, r.top() + 12, 20, 20), glyphPixmap(iconFor(hit.type), 20, primary, 2.0));
    const int left = r.left() + 16 + 20 + 12;
    const int width = r.right() - 16 - left;
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.86);
    const QFontMetrics fm(option.font);
    const QFontMetrics sm(small);
    int y = r.top() + 10;
    p->setFont(option.font);
    p->setPen(AppTheme::onBg(dark));
    p->drawText(QRect(left, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(hit.title, Qt::ElideRight, width));
    y += fm.height() + 4;
    p->setFont(small);
    if (hit.preview && !hit.preview->isEmpty()) {
      p->setPen(AppTheme::muted(dark));
      // Two lines at most; the second ends in an ellipsis when the text runs on.
      const QString text = *hit.preview;
      QTextLayoutLines lines = twoLines(text, sm, width);
      for (const QString& line : lines.lines) {
        p->drawText(QRect(left, y, width, sm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += sm.lineSpacing();
      }
      y += 2;
    }
    const QString badge = hit.type;
    const int badgeWidth = sm.horizontalAdvance(badge) + 12;
    QColor badgeFill = primary;
    badgeFill.setAlphaF(0.3 * (dark ? 0.8 : 0.5));
    p->setPen(Qt::NoPen);
    p->setBrush(badgeFill);
    p->drawRoundedRect(QRect(left, y, badgeWidth, sm.height() + 2), 4, 4);
    p->setPen(AppTheme::onBg(dark));
    p->drawText(QRect(left, y, badgeWidth, sm.height() + 2), Qt::AlignCenter, badge);
    if (hit.createdAt) {
      const QDate d = hit.createdAt->toLocalTime().date();
      p->setPen(AppTheme::muted(dark));
      p->drawText(QRect(left + badgeWidth + 8, y, 80, sm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                  QStringLiteral("%1/%2").arg(d.month()).arg(d.day()));
    }
    p->setPen(AppTheme::border(dark));
    p->drawLine(r.left() + 16, r.bottom(), r.right() - 16, r.bottom());
    p->restore();
  }

 private:
  struct QTextLayoutLines {
    QStringList lines;
  };
  static QTextLayoutLines twoLines(const QString& text, const QFontMetrics& fm, int width) {
    QTextLayoutLines out;
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int cut = 0;
    while (cut < flat.size() && fm.horizontalAdvance(flat.left(cut + 1)) <= width) ++cut;
    if (cut >= flat.size()) {
      out.lines << flat;
      return out;
    }
    const int space = flat.left(cut).lastIndexOf(QLatin1Char(' '));
    if (space > 0) cut = space;
    out.lines << flat.left(cut);
    out.lines << fm.elidedText(flat.mid(cut).trimmed(), Qt::ElideRight, width);
    return out;
  }
};

}  // namespace

void ProjectSearchResultsModel::setResults(QList<ProjectSearchResult> results) {
  beginResetModel();
  results_ = std::move(results);
  endResetModel();
}

int ProjectSearchResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

QVariant ProjectSearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= results_.size()) return {};
  const ProjectSearchResult& hit = results_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return hit.title;
    case Qt::AccessibleTextRole:
      return hit.type + QStringLiteral(": ") + hit.title +
             (hit.preview ? QStringLiteral(" — ") + *hit.preview : QString());
    case ResultRole:
      return QVariant::fromValue(hit);
    default:
      return {};
  }
}

const QStringList& ProjectSearchDialog::filterTypes() {
  static const QStringList types = {QStringLiteral("LOG"), QStringLiteral("PLAN"), QStringLiteral("TASK"),
                                    QStringLiteral("DECISION"), QStringLiteral("NOTE")};
  return types;
}

ProjectSearchDialog::ProjectSearchDialog(QString projectId, std::function<void(const ProjectSearchResult&)> onNavigate,
                                         Clock* clock, QWidget* parent)
    : QDialog(parent),
      projectId_(std::move(projectId)),
      onNavigate_(std::move(onNavigate)),
      clock_(clock ? clock : &Clock::system()),
      cubit_(new ProjectSearchCubit(this)) {
  // A popup: a click outside closes it, as the dialog of a touch UI does on a tap outside.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground, false);
  setAccessibleName(tr("Search project"));
  const bool dark = AppTheme::isDark(parent ? parent : this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 8);
  column->setSpacing(10);

  auto* fieldRow = new QHBoxLayout;
  field_ = new QLineEdit(this);
  field_->setPlaceholderText(tr("Search logs, plans, tasks, decisions…"));
  field_->addAction(glyphIcon(GlyphIcon::Search, 18, AppTheme::muted(dark)), QLineEdit::LeadingPosition);
  field_->setAccessibleName(tr("Search"));
  close_ = new QToolButton(this);
  close_->setIcon(glyphIcon(GlyphIcon::Close, 16, AppTheme::muted(dark)));
  close_->setToolTip(tr("Close search"));
  close_->setAutoRaise(true);
  fieldRow->addWidget(field_, 1);
  fieldRow->addWidget(close_);
  column->addLayout(fieldRow);

  auto* chipStrip = new QWidget;
  auto* chipRow = new QHBoxLayout(chipStrip);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(6);
  QStringList labels = filterTypes();
  labels.prepend(QStringLiteral("All"));
  for (const QString& label : labels) {
    auto* chip = new WsFilterChipWidget({.label = label}, chipStrip);
    chips_ << chip;
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  auto* chipScroll = new QScrollArea(this);
  chipScroll->setWidget(chipStrip);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(chipStrip->sizeHint().height() + 4);
  chipScroll->viewport()->setAutoFillBackground(false);
  chipStrip->setAutoFillBackground(false);
  column->addWidget(chipScroll);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);

  auto* area = new QWidget(this);
  stack_ = new QStackedLayout(area);
  column->addWidget(area, 1);

  idle_ = new QLabel(tr("Type to search across your project"), area);
  idle_->setAlignment(Qt::AlignCenter);
  idle_->setProperty("hvTone", QStringLiteral("muted"));
  loading_ = centredPage(area, [&](QVBoxLayout* c) { c->addWidget(new ProgressRing(area, 24), 0, Qt::AlignCenter); });
  retry_ = new QPushButton(tr("Retry"), area);
  retry_->setFlat(true);
  error_ = centredPage(area, [&](QVBoxLayout* c) {
    auto* icon = glyphLabel(GlyphIcon::ErrorOutline, 32, AppTheme::danger(dark), area);
    auto* text = new QLabel(tr("Search failed — check your connection"), area);
    text->setAlignment(Qt::AlignCenter);
    c->addWidget(icon);
    c->addWidget(text);
    c->addWidget(retry_, 0, Qt::AlignCenter);
  });
  list_ = new QListView(area);
  model_ = new ProjectSearchResultsModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new SearchResultDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setUniformItemSizes(false);
  list_->setAccessibleName(tr("Search results"));
  emptyText_ = new QLabel(area);
  empty_ = centredPage(area, [&](QVBoxLayout* c) {
    auto* icon = glyphLabel(GlyphIcon::SearchOff, 48, AppTheme::faint(dark), area);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setProperty("hvTone", QStringLiteral("muted"));
    c->addWidget(icon);
    c->addWidget(emptyText_);
  });
  for (QWidget* page : {static_cast<QWidget*>(idle_), loading_, error_, static_cast<QWidget*>(list_), empty_})
    stack_->addWidget(page);

  connect(field_, &QLineEdit::textChanged, this, &ProjectSearchDialog::scheduleSearch);
  connect(field_, &QLineEdit::returnPressed, this, [this] {
    if (model_->rowCount() > 0) {
      list_->setFocus(Qt::TabFocusReason);
      list_->setCurrentIndex(model_->index(0, 0));
    }
  });
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  connect(retry_, &QPushButton::clicked, this, [this] { scheduleSearch(field_->text()); });
  connect(list_, &QListView::clicked, this, &ProjectSearchDialog::choose);
  connect(list_, &QListView::activated, this, &ProjectSearchDialog::choose);
  connect(cubit_, &CubitBase::changed, this, &ProjectSearchDialog::render);
  refreshChips();
  render();
  setTabOrder(field_, close_);
  field_->setFocus();
}

ProjectSearchDialog::~ProjectSearchDialog() = default;

void ProjectSearchDialog::scheduleSearch(const QString& text) {
  debounce_ = clock_->singleShot(kDebounceMs, this, [this, text] { (void)cubit_->search(projectId_, text); });
}

void ProjectSearchDialog::setFilter(std::optional<QString> type) {
  filter_ = std::move(type);
  refreshChips();
  render();
}

void ProjectSearchDialog::refreshChips() {
  for (int i = 0; i < chips_.size(); ++i) {
    const QString label = i == 0 ? QStringLiteral("All") : filterTypes()[i - 1];
    const bool selected = i == 0 ? !filter_.has_value() : filter_ == label;
    chips_[i]->setConfig({.label = label, .selected = selected, .onTap = [this, i, label] {
                            setFilter(i == 0 ? std::nullopt : std::optional<QString>(label));
                          }});
  }
}

QString ProjectSearchDialog::messageText() const {
  switch (view_) {
    case View::Idle:
      return idle_->text();
    case View::NoResults:
      return emptyText_->text();
    case View::Error:
      return tr("Search failed — check your connection");
    default:
      return {};
  }
}

void ProjectSearchDialog::render() {
  const ProjectSearchState& state = cubit_->state();
  if (std::holds_alternative<ProjectSearchIdle>(state)) {
    view_ = View::Idle;
    stack_->setCurrentWidget(idle_);
  } else if (std::holds_alternative<ProjectSearchLoading>(state)) {
    view_ = View::Loading;
    stack_->setCurrentWidget(loading_);
  } else if (std::holds_alternative<ProjectSearchError>(state)) {
    view_ = View::Error;
    stack_->setCurrentWidget(error_);
  } else {
    const auto& results = std::get<ProjectSearchResults>(state);
    QList<ProjectSearchResult> shown;
    for (const ProjectSearchResult& hit : results.results)
      if (!filter_ || hit.type.toUpper() == *filter_) shown << hit;
    model_->setResults(shown);
    if (shown.isEmpty()) {
      view_ = View::NoResults;
      emptyText_->setText(tr("No results for '%1'").arg(results.query));
      stack_->setCurrentWidget(empty_);
    } else {
      view_ = View::Results;
      stack_->setCurrentWidget(list_);
    }
  }
}

void ProjectSearchDialog::choose(const QModelIndex& index) {
  if (!index.isValid()) return;
  const ProjectSearchResult hit = index.data(ProjectSearchResultsModel::ResultRole).value<ProjectSearchResult>();
  auto navigate = onNavigate_;
  accept();  // closes first, then the caller opens the hit
  if (navigate) navigate(hit);
}

void ProjectSearchDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProjectSearchDialog::done(int result) {
  // Closing ends the pending search and the container; a search still running then
  // finishes without effect.
  debounce_.cancel();
  cubit_->close();
  QDialog::done(result);
}

ProjectSearchDialog* showProjectSearchOverlay(QWidget* context, const QString& projectId,
                                              std::function<void(const ProjectSearchResult&)> onNavigate,
                                              Clock* clock) {
  QWidget* window = context ? context->window() : nullptr;
  auto* dialog = new ProjectSearchDialog(projectId, std::move(onNavigate), clock, window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (window) {
    const QRect area = window->geometry();
    const int width = std::min(700, area.width() - 48);
    const int height = std::min(600, area.height() - 48);
    dialog->resize(std::max(320, width), std::max(240, height));
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  } else {
    dialog->resize(700, 600);
  }
  dialog->open();
  dialog->field()->setFocus();
  return dialog;
}

}  // namespace hv
