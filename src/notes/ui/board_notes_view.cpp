#include "notes/ui/board_notes_view.h"

#include "shared/ui/wrapped_text.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kCardGap = 10;              // between cards
constexpr int kSideMargin = 16;           // left and right of the cards
constexpr int kBoardNotesViewPad = 14;    // inside a card
constexpr int kTopRow = 22;               // chip and time
constexpr int kBoardNotesViewRowGap = 8;  // between the top row and the body
constexpr int kBoardNotesViewRadius = 12;
/// Room under the last card, so that it clears floating buttons.
constexpr int kBottomRoom = 80;

QString stamp(const QDateTime& t) {
  return QLocale::c().toString(t.toLocalTime(), QStringLiteral("MMM d, yyyy, HH:mm:ss"));
}

QColor alpha(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

QFont bodyFont(const QFont& base) {
  QFont f = base;
  f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : 10);
  return f;
}

QFont smallFont(const QFont& base) {
  QFont f = base;
  if (base.pointSizeF() > 0) f.setPointSizeF(base.pointSizeF() * 0.85);
  return f;
}

}  // namespace

// ---- BoardNotesModel ----------------------------------------------------------------------

BoardNotesModel::BoardNotesModel(QObject* parent) : QAbstractListModel(parent) {}

void BoardNotesModel::setLogs(QList<ProgressLog> logs) {
  if (logs == logs_) return;
  beginResetModel();
  logs_ = std::move(logs);
  endResetModel();
}

int BoardNotesModel::count(NoteKind kind) const {
  return int(std::count_if(logs_.begin(), logs_.end(), [kind](const ProgressLog& l) { return noteKindOf(l) == kind; }));
}

int BoardNotesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(logs_.size()); }

QVariant BoardNotesModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ProgressLog& log = logs_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case BodyRole:
      return noteBody(log.content);
    case LabelRole:
      return noteLabel(log.content);
    case KindRole:
      return int(noteKindOf(log));
    case CreatedRole:
      return log.createdAt;
    case IdRole:
      return log.logId;
    case Qt::AccessibleTextRole: {
      const QString label = noteLabel(log.content);
      const QString kind = label.isEmpty() ? QString() : noteChipText(noteKindOf(log)) + QStringLiteral(", ");
      return kind + noteBody(log.content) + QStringLiteral(", ") + stamp(log.createdAt);
    }
    case Qt::ToolTipRole:
      return stamp(log.createdAt);
    default:
      return {};
  }
}

QHash<int, QByteArray> BoardNotesModel::roleNames() const {
  auto names = QAbstractListModel::roleNames();
  names.insert(LabelRole, "label");
  names.insert(BodyRole, "body");
  names.insert(KindRole, "kind");
  names.insert(CreatedRole, "created");
  names.insert(IdRole, "id");
  return names;
}

// ---- BoardNotesKindFilter -----------------------------------------------------------------

BoardNotesKindFilter::BoardNotesKindFilter(std::optional<NoteKind> kind, BoardNotesModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), kind_(kind) {
  setSourceModel(source);
}

bool BoardNotesKindFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  if (!kind_) return true;
  const QModelIndex index = sourceModel()->index(row, 0, parent);
  return index.data(BoardNotesModel::KindRole).toInt() == int(*kind_);
}

// ---- BoardNoteDelegate --------------------------------------------------------------------

BoardNoteDelegate::BoardNoteDelegate(bool isDark, QObject* parent) : QStyledItemDelegate(parent), isDark_(isDark) {}

void BoardNoteDelegate::setDark(bool isDark) { isDark_ = isDark; }

QSize BoardNoteDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = option.rect.width() > 0 ? option.rect.width() : 400;
  const QString key = index.data(BoardNotesModel::IdRole).toString() + QLatin1Char('@') + QString::number(width) +
                      QLatin1Char('#') + QString::number(index.row());
  if (const auto it = heights_.constFind(key); it != heights_.constEnd()) return {width, *it};
  const int textWidth = std::max(40, width - 2 * kSideMargin - 2 * kBoardNotesViewPad);
  const int body =
      wrappedTextHeight(index.data(BoardNotesModel::BodyRole).toString(), bodyFont(option.font), textWidth);
  const int height = kCardGap + kBoardNotesViewPad + kTopRow + kBoardNotesViewRowGap + body + kBoardNotesViewPad;
  heights_.insert(key, height);
  return {width, height};
}

void BoardNoteDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect card = option.rect.adjusted(kSideMargin, kCardGap, -kSideMargin, 0);
  // A soft shadow, two pixels down.
  QPainterPath shadow;
  shadow.addRoundedRect(QRectF(card).translated(0, 2), kBoardNotesViewRadius, kBoardNotesViewRadius);
  p->fillPath(shadow, QColor(0, 0, 0, isDark_ ? 51 : 13));
  QPainterPath shape;
  shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kBoardNotesViewRadius, kBoardNotesViewRadius);
  p->fillPath(shape, AppTheme::cardBg(isDark_));
  const bool focused = option.state & QStyle::State_HasFocus;
  const bool selected = option.state & QStyle::State_Selected;
  p->setPen(QPen(focused || selected ? AppTheme::primary(isDark_) : AppTheme::border(isDark_), focused ? 2 : 1));
  p->drawPath(shape);

  const QRect inner = card.adjusted(kBoardNotesViewPad, kBoardNotesViewPad, -kBoardNotesViewPad, -kBoardNotesViewPad);
  const QFont small = smallFont(option.font);
  // Top row: the kind's chip, and the time at the right.
  const QString label = index.data(BoardNotesModel::LabelRole).toString();
  if (!label.isEmpty()) {
    const auto kind = NoteKind(index.data(BoardNotesModel::KindRole).toInt());
    const QColor colour = noteKindColour(kind);
    const QString chip = noteChipText(kind);
    QFont chipFont = small;
    chipFont.setWeight(QFont::DemiBold);
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 16;
    const QRectF chipRect(inner.left(), inner.top(), chipWidth, kTopRow);
    p->setPen(QPen(alpha(colour, 0.35), 1));
    p->setBrush(alpha(colour, 0.12));
    p->drawRoundedRect(chipRect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p->setFont(chipFont);
    p->setPen(colour);
    p->drawText(chipRect, Qt::AlignCenter, chip);
  }
  p->setFont(small);
  p->setPen(AppTheme::muted(isDark_));
  p->drawText(QRect(inner.left(), inner.top(), inner.width(), kTopRow), Qt::AlignRight | Qt::AlignVCenter,
              stamp(index.data(BoardNotesModel::CreatedRole).toDateTime()));
  // The body.
  p->setFont(bodyFont(option.font));
  p->setPen(AppTheme::onBg(isDark_));
  const QRect body(inner.left(), inner.top() + kTopRow + kBoardNotesViewRowGap, inner.width(),
                   inner.height() - kTopRow - kBoardNotesViewRowGap);
  p->drawText(body, Qt::TextWrapAnywhere | Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft,
              index.data(BoardNotesModel::BodyRole).toString());
  p->restore();
}

// ---- _BoardNotesListView ------------------------------------------------------------------

_BoardNotesListView::_BoardNotesListView(QAbstractItemModel* model, bool isDark, QWidget* parent)
    : QListView(parent), delegate_(new BoardNoteDelegate(isDark, this)) {
  setModel(model);
  setItemDelegate(delegate_);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setProperty("hvFocusBorder", true);  // lists show their own focus
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
  viewport()->setAutoFillBackground(false);
  // The heights are per width and per entry: new entries or a new width measure again.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { delegate_->clearCache(); });
  connect(model, &QAbstractItemModel::layoutChanged, this, [this] { delegate_->clearCache(); });
}

void _BoardNotesListView::updateGeometries() {
  QListView::updateGeometries();
  QScrollBar* bar = verticalScrollBar();
  if (model() && model()->rowCount() > 0) bar->setMaximum(bar->maximum() + kBottomRoom);
}

void _BoardNotesListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
    QApplication::clipboard()->setText(currentIndex().data(BoardNotesModel::BodyRole).toString());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

// ---- _ProjectNotesTab ---------------------------------------------------------------------

_ProjectNotesTab::_ProjectNotesTab(QString projectName, QWidget* board, bool isDark, QWidget* parent)
    : QWidget(parent),
      projectName_(std::move(projectName)),
      isDark_(isDark),
      model_(new BoardNotesModel(this)),
      board_(board),
      tabs_(new QTabBar(this)),
      divider_(new QWidget(this)),
      pages_(new QStackedWidget(this)) {
  setAccessibleName(tr("Notes"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setDrawBase(false);
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setAccessibleName(tr("Kinds of notes"));
  tabs_->setAutoFillBackground(true);
  QPalette pal = tabs_->palette();
  pal.setColor(QPalette::Window, AppTheme::surface(isDark));
  tabs_->setPalette(pal);
  divider_->setFixedHeight(1);
  divider_->setAutoFillBackground(true);
  QPalette line = divider_->palette();
  line.setColor(QPalette::Window, AppTheme::border(isDark));
  divider_->setPalette(line);
  column->addWidget(tabs_);
  column->addWidget(divider_);
  column->addWidget(pages_, 1);
  board_->setParent(pages_);
  pages_->addWidget(board_);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && index < pages_->count()) pages_->setCurrentIndex(index);
  });
  rebuildTabs();
}

void _ProjectNotesTab::setNoteLogs(const QList<ProgressLog>& logs) {
  if (logs == model_->logs()) return;
  model_->setLogs(logs);
  rebuildTabs();
}

void _ProjectNotesTab::rebuildTabs() {
  const int total = int(model_->logs().size());
  QList<std::optional<NoteKind>> kinds;
  QStringList labels{QStringLiteral("📌 Pinned")};
  if (total > 0) {
    kinds << std::nullopt;
    labels << QStringLiteral("✨ All Insights (%1)").arg(total);
    for (NoteKind kind :
         {NoteKind::risk, NoteKind::question, NoteKind::insight, NoteKind::assumption, NoteKind::note}) {
      const int n = model_->count(kind);
      if (n == 0) continue;
      kinds << kind;
      labels << noteTabPrefix(kind) + QString::number(n) + QLatin1Char(')');
    }
  }
  // Keep the chosen sub-tab when it is still there.
  const int current = tabs_->currentIndex();
  // Outer none: the pinned board; inner none: "All Insights".
  std::optional<std::optional<NoteKind>> chosen;
  if (current > 0 && current - 1 < tabKinds_.size()) chosen.emplace(tabKinds_.at(current - 1));
  if (kinds != tabKinds_) {
    while (pages_->count() > 1) {
      QWidget* page = pages_->widget(1);
      pages_->removeWidget(page);
      page->deleteLater();
    }
    for (const auto& kind : kinds) {
      auto* filter = new BoardNotesKindFilter(kind, model_);
      auto* list = new _BoardNotesListView(filter, isDark_, pages_);
      filter->setParent(list);
      list->setAccessibleName(kind ? noteTabPrefix(*kind).chopped(2).trimmed() : tr("All Insights"));
      pages_->addWidget(list);
    }
    tabKinds_ = kinds;
  }
  QSignalBlocker block(tabs_);
  while (tabs_->count() > labels.size()) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < labels.size(); ++i) {
    if (i < tabs_->count()) {
      tabs_->setTabText(i, labels[i]);
    } else {
      tabs_->addTab(labels[i]);
    }
  }
  int select = 0;
  if (chosen) {
    const auto at = tabKinds_.indexOf(*chosen);
    if (at >= 0) select = int(at) + 1;
  }
  tabs_->setCurrentIndex(select);
  pages_->setCurrentIndex(select);
  const bool withTabs = total > 0;
  tabs_->setVisible(withTabs);
  divider_->setVisible(withTabs);
}

QStringList _ProjectNotesTab::tabLabels() const {
  QStringList out;
  if (tabs_->isHidden()) return {};  // the board alone
  for (int i = 0; i < tabs_->count(); ++i) out << tabs_->tabText(i);
  return out;
}

_BoardNotesListView* _ProjectNotesTab::listAt(int index) const {
  return index > 0 && index < pages_->count() ? qobject_cast<_BoardNotesListView*>(pages_->widget(index)) : nullptr;
}

}  // namespace hv
