#include "notes/ui/board_tasks_view.h"

#include "notes/board_notes.h"
#include "projects/ui/workspace_view_icons.h"
#include "shared/ui/wrapped_text.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kSide = 16;
constexpr int kBoardTasksViewPad = 12;
constexpr int kBoardTasksViewIcon = 18;
constexpr int kHeading = 36;
constexpr int kBoardTasksViewGap = 16;
constexpr int kBoardTasksViewRowGap = 8;
constexpr int kBadgeWidth = 52;
constexpr int kDateWidth = 96;

QColor boardTasksViewAlpha(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

QFont medium(const QFont& base) {
  QFont f = base;
  f.setWeight(QFont::Medium);
  return f;
}

using RowType = BoardTasksModel::RowType;

}  // namespace

// ---- BoardTasksModel ----------------------------------------------------------------------

BoardTasksModel::BoardTasksModel(QObject* parent) : QAbstractListModel(parent) {}

void BoardTasksModel::setContent(QList<ProjectTask> tasks, QList<ProjectDecision> decisions) {
  if (tasks == tasks_ && decisions == decisions_) return;
  beginResetModel();
  tasks_ = std::move(tasks);
  decisions_ = std::move(decisions);
  rows_.clear();
  if (!tasks_.isEmpty()) {
    rows_.append({RowType::tasksHeading});
    for (int i = 0; i < tasks_.size(); ++i) rows_.append({RowType::task, i});
    rows_.append({RowType::gap});
  }
  if (!decisions_.isEmpty()) {
    rows_.append({RowType::decisionsHeading});
    for (int i = 0; i < decisions_.size(); ++i) rows_.append({RowType::decision, i});
  }
  endResetModel();
}

int BoardTasksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

Qt::ItemFlags BoardTasksModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const RowType type = rows_.at(index.row()).type;
  // Headings and the gap are not stops for the keyboard.
  if (type == RowType::task || type == RowType::decision) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled;
}

QVariant BoardTasksModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_.at(index.row());
  if (role == TypeRole) return int(row.type);
  QString text;
  switch (row.type) {
    case RowType::tasksHeading:
      text = QStringLiteral("Tasks (%1)").arg(tasks_.size());
      break;
    case RowType::decisionsHeading:
      text = QStringLiteral("Key Decisions (%1)").arg(decisions_.size());
      break;
    case RowType::task:
      text = tasks_.at(row.at).text;
      break;
    case RowType::decision:
      text = decisions_.at(row.at).decision;
      break;
    case RowType::gap:
      break;
  }
  switch (role) {
    case Qt::DisplayRole:
    case TextRole:
      return text;
    case BadgeRole:
      return row.type == RowType::task ? QVariant(priorityBadge(tasks_.at(row.at).priority).text) : QVariant();
    case BadgeColourRole:
      return row.type == RowType::task ? QVariant(priorityBadge(tasks_.at(row.at).priority).colour) : QVariant();
    case DateRole:
      return row.type == RowType::decision ? QVariant(decisions_.at(row.at).date) : QVariant();
    case Qt::AccessibleTextRole:
      if (row.type == RowType::task)
        return QStringLiteral("%1, priority %2").arg(text, priorityBadge(tasks_.at(row.at).priority).text);
      if (row.type == RowType::decision) {
        const QString date = decisions_.at(row.at).date;
        return date.isEmpty() ? QStringLiteral("Decision: %1").arg(text)
                              : QStringLiteral("Decision: %1, %2").arg(text, date);
      }
      return text;
    default:
      return {};
  }
}

// ---- BoardTasksDelegate -------------------------------------------------------------------

BoardTasksDelegate::BoardTasksDelegate(bool isDark, QObject* parent) : QStyledItemDelegate(parent), isDark_(isDark) {}

QSize BoardTasksDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = option.rect.width() > 0 ? option.rect.width() : 400;
  const auto type = RowType(index.data(BoardTasksModel::TypeRole).toInt());
  if (type == RowType::tasksHeading || type == RowType::decisionsHeading) return {width, kHeading};
  if (type == RowType::gap) return {width, kBoardTasksViewGap};
  const QString key = QString::number(index.row()) + QLatin1Char('@') + QString::number(width);
  if (const auto it = heights_.constFind(key); it != heights_.constEnd()) return {width, *it};
  const int right = type == RowType::task                                        ? kBadgeWidth + kBoardTasksViewPad
                    : index.data(BoardTasksModel::DateRole).toString().isEmpty() ? 0
                                                                                 : kDateWidth + kBoardTasksViewPad;
  const int textWidth =
      std::max(40, width - 2 * kSide - 2 * kBoardTasksViewPad - kBoardTasksViewIcon - kBoardTasksViewPad - right);
  const int text = wrappedTextHeight(index.data(BoardTasksModel::TextRole).toString(), medium(option.font), textWidth);
  const int height = kBoardTasksViewRowGap + std::max(text, kBoardTasksViewIcon) + 2 * kBoardTasksViewPad;
  heights_.insert(key, height);
  return {width, height};
}

void BoardTasksDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto type = RowType(index.data(BoardTasksModel::TypeRole).toInt());
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (type == RowType::tasksHeading || type == RowType::decisionsHeading) {
    const bool tasks = type == RowType::tasksHeading;
    const QColor colour = tasks ? AppTheme::primary(isDark_) : QColor::fromRgba(material::amber);
    const QRect r = option.rect.adjusted(kSide, 0, -kSide, 0);
    const QPixmap icon = viewIconPixmap(tasks ? ViewIcon::Checklist : ViewIcon::Lightbulb, kBoardTasksViewIcon, colour);
    p->drawPixmap(
        QRect(r.left(), r.center().y() - kBoardTasksViewIcon / 2 + 4, kBoardTasksViewIcon, kBoardTasksViewIcon), icon);
    QFont f = option.font;
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    p->setPen(AppTheme::onBg(isDark_));
    p->drawText(r.adjusted(kBoardTasksViewIcon + 8, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(BoardTasksModel::TextRole).toString());
  } else if (type == RowType::task) {
    paintTask(p, option, index);
  } else if (type == RowType::decision) {
    paintDecision(p, option, index);
  }
  p->restore();
}

void BoardTasksDelegate::paintTask(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect card = option.rect.adjusted(kSide, kBoardTasksViewRowGap, -kSide, 0);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p->fillPath(shape, AppTheme::panelBg(isDark_));
  const bool focused = option.state & (QStyle::State_HasFocus | QStyle::State_Selected);
  p->setPen(QPen(focused ? AppTheme::primary(isDark_) : boardTasksViewAlpha(AppTheme::border(isDark_), 0.4),
                 focused ? 2 : 1));
  p->drawPath(shape);
  const QRect inner = card.adjusted(kBoardTasksViewPad, kBoardTasksViewPad, -kBoardTasksViewPad, -kBoardTasksViewPad);
  p->drawPixmap(QRect(inner.left(), inner.top(), kBoardTasksViewIcon, kBoardTasksViewIcon),
                viewIconPixmap(ViewIcon::Circle, kBoardTasksViewIcon, AppTheme::iconMuted(isDark_)));
  // The priority badge at the right.
  const QColor colour = index.data(BoardTasksModel::BadgeColourRole).value<QColor>();
  const QRectF badge(inner.right() - kBadgeWidth, inner.top(), kBadgeWidth, 20);
  p->setPen(Qt::NoPen);
  p->setBrush(boardTasksViewAlpha(colour, 0.15));
  p->drawRoundedRect(badge, 6, 6);
  QFont small = option.font;
  small.setWeight(QFont::Bold);
  if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.8);
  p->setFont(small);
  p->setPen(colour);
  p->drawText(badge, Qt::AlignCenter, index.data(BoardTasksModel::BadgeRole).toString());
  p->setFont(medium(option.font));
  p->setPen(AppTheme::onBg(isDark_));
  const QRect text(inner.left() + kBoardTasksViewIcon + kBoardTasksViewPad, inner.top(),
                   inner.width() - kBoardTasksViewIcon - 2 * kBoardTasksViewPad - kBadgeWidth, inner.height());
  p->drawText(text, Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop,
              index.data(BoardTasksModel::TextRole).toString());
}

void BoardTasksDelegate::paintDecision(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const QColor amber = QColor::fromRgba(material::amber);
  const QRect card = option.rect.adjusted(kSide, kBoardTasksViewRowGap, -kSide, 0);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p->fillPath(shape, boardTasksViewAlpha(amber, 0.07));
  const bool focused = option.state & (QStyle::State_HasFocus | QStyle::State_Selected);
  p->setPen(QPen(focused ? AppTheme::primary(isDark_) : boardTasksViewAlpha(amber, 0.3), focused ? 2 : 1));
  p->drawPath(shape);
  const QRect inner = card.adjusted(kBoardTasksViewPad, kBoardTasksViewPad, -kBoardTasksViewPad, -kBoardTasksViewPad);
  p->drawPixmap(QRect(inner.left(), inner.top(), kBoardTasksViewIcon, kBoardTasksViewIcon),
                viewIconPixmap(ViewIcon::Lightbulb, kBoardTasksViewIcon, amber));
  const QString date = index.data(BoardTasksModel::DateRole).toString();
  int right = 0;
  if (!date.isEmpty()) {
    right = kDateWidth + kBoardTasksViewPad;
    QFont small = option.font;
    if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.85);
    p->setFont(small);
    p->setPen(amber.darker(isDark_ ? 100 : 140));
    p->drawText(QRect(inner.right() - kDateWidth, inner.top(), kDateWidth, kBoardTasksViewIcon),
                Qt::AlignRight | Qt::AlignVCenter, date);
  }
  p->setFont(medium(option.font));
  p->setPen(AppTheme::onBg(isDark_));
  const QRect text(inner.left() + kBoardTasksViewIcon + kBoardTasksViewPad, inner.top(),
                   inner.width() - kBoardTasksViewIcon - kBoardTasksViewPad - right, inner.height());
  p->drawText(text, Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop,
              index.data(BoardTasksModel::TextRole).toString());
}

// ---- _BoardTasksTab -----------------------------------------------------------------------

_BoardTasksTab::_BoardTasksTab(bool isDark, QWidget* parent)
    : QWidget(parent), isDark_(isDark), model_(new BoardTasksModel(this)), stack_(new QStackedWidget(this)) {
  setAccessibleName(tr("Tasks"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(stack_);

  empty_ = new QWidget(stack_);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch(1);
  auto* icon = new QLabel(empty_);
  icon->setPixmap(viewIconPixmap(ViewIcon::Task, 40, AppTheme::iconMuted(isDark), devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  auto* title = new QLabel(tr("No tasks yet"), empty_);
  title->setAlignment(Qt::AlignCenter);
  title->setProperty("hvTone", QStringLiteral("muted"));
  auto* hint = new QLabel(tr("Start a board meeting in the Groups tab to get AI-generated tasks"), empty_);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  hint->setProperty("hvText", QStringLiteral("bodySmall"));
  hint->setProperty("hvTone", QStringLiteral("muted"));
  emptyColumn->addWidget(icon);
  emptyColumn->addWidget(title);
  emptyColumn->addWidget(hint);
  emptyColumn->addStretch(1);

  list_ = new QListView(stack_);
  list_->setModel(model_);
  auto* delegate = new BoardTasksDelegate(isDark, list_);
  list_->setItemDelegate(delegate);
  list_->setAccessibleName(tr("Open tasks and key decisions"));
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setResizeMode(QListView::Adjust);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setProperty("hvFocusBorder", true);  // lists show their own focus
  list_->viewport()->setAutoFillBackground(false);
  connect(model_, &QAbstractItemModel::modelReset, delegate, [delegate] { delegate->clearCache(); });
  stack_->addWidget(empty_);
  stack_->addWidget(list_);
  stack_->setCurrentWidget(empty_);
}

void _BoardTasksTab::setContent(QList<ProjectTask> tasks, QList<ProjectDecision> decisions) {
  model_->setContent(std::move(tasks), std::move(decisions));
  stack_->setCurrentWidget(model_->isEmpty() ? empty_ : static_cast<QWidget*>(list_));
}

bool _BoardTasksTab::showsEmpty() const { return stack_->currentWidget() == empty_; }

}  // namespace hv
