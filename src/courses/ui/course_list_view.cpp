#include "courses/ui/course_list_view.h"

#include "courses/ui/course_icons.h"
#include "projects/ui/workspace_view_icons.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace hv {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 8;
constexpr int kCompactPadY = 5;
constexpr int kIconSize = 18;
constexpr int kGap = 10;
constexpr int kSpinner = 12;
constexpr double kSmallSize = 11.5;

using Kind = CourseRow::Kind;

Kind rowKindOf(const QModelIndex& index) { return static_cast<Kind>(index.data(CourseListModel::KindRole).toInt()); }

struct RowLook {
  QFont title;
  QFont bold;
  QFont small;
  QFont section;
  QColor text;
  QColor muted;
  QColor primary;
  QColor error;
  QColor hover;
  QColor selected;
  QColor divider;
};

RowLook lookFor(const QWidget* widget) {
  const ThemeData& theme = AppTheme::themeFor(widget);
  const QFont base = widget ? widget->font() : QFont();
  const TextStyle& body = theme.textTheme[TextRole::BodyMedium];
  RowLook look;
  look.title = body.font(base);
  look.bold = body.merged(TextStyle{.weight = QFont::DemiBold}).font(base);
  look.small = body.merged(TextStyle{.size = kSmallSize}).font(base);
  look.section = body.merged(TextStyle{.size = 11, .weight = QFont::DemiBold}).font(base);
  look.section.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  look.text = theme.colorScheme.onSurface;
  look.muted = theme.colorScheme.onSurfaceVariant;
  look.primary = theme.colorScheme.primary;
  look.error = theme.colorScheme.error;
  look.hover = theme.hoverOverlay;
  look.selected = theme.listSelectedFill;
  look.divider = theme.dividerColor;
  return look;
}

int padYOf(const QModelIndex& index) {
  return index.data(CourseListModel::CompactRole).toBool() ? kCompactPadY : kPadY;
}

QStandardItem* itemFor(const CourseRow& row) {
  auto* item = new QStandardItem(row.title);
  item->setEditable(false);
  item->setData(row.key, CourseListModel::KeyRole);
  item->setData(static_cast<int>(row.kind), CourseListModel::KindRole);
  item->setData(row.subtitle, CourseListModel::SubtitleRole);
  item->setData(static_cast<int>(row.lead), CourseListModel::LeadRole);
  item->setData(row.trailing, CourseListModel::TrailingRole);
  item->setData(static_cast<int>(row.tone), CourseListModel::ToneRole);
  item->setData(row.spinner, CourseListModel::SpinnerRole);
  item->setData(row.compact, CourseListModel::CompactRole);
  item->setData(row.openTopicId.value_or(QString()), CourseListModel::OpenTopicRole);
  item->setData(row.canGenerate, CourseListModel::CanGenerateRole);
  item->setData(row.courseId, CourseListModel::CourseIdRole);
  item->setData(row.plannedTitle, CourseListModel::PlannedTitleRole);
  QStringList spoken{row.title};
  if (!row.subtitle.isEmpty()) spoken << row.subtitle;
  if (!row.trailing.isEmpty()) spoken << row.trailing;
  item->setData(spoken.join(QStringLiteral(", ")), Qt::AccessibleTextRole);
  if (row.kind == Kind::Section || row.kind == Kind::Module || row.kind == Kind::Loading)
    item->setData(row.title, Qt::AccessibleDescriptionRole);
  for (const CourseRow& child : row.children) item->appendRow(itemFor(child));
  return item;
}

QModelIndex findKey(const QStandardItemModel& model, const QModelIndex& parent, const QString& key) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex index = model.index(r, 0, parent);
    if (index.data(CourseListModel::KeyRole).toString() == key) return index;
    if (const QModelIndex inner = findKey(model, index, key); inner.isValid()) return inner;
  }
  return {};
}

void paintSpinner(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.drawArc(box.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
  p.restore();
}

}  // namespace

CourseListModel::CourseListModel(QObject* parent) : QStandardItemModel(parent) {}

void CourseListModel::setRows(const QList<CourseRow>& rows) {
  clear();
  for (const CourseRow& row : rows) appendRow(itemFor(row));
}

QModelIndex CourseListModel::indexOfKey(const QString& key) const { return findKey(*this, {}, key); }

QSize CourseRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const RowLook look = lookFor(option.widget);
  const Kind kind = rowKindOf(index);
  const int padY = padYOf(index);
  if (kind == Kind::Section) return {200, QFontMetrics(look.section).height() + 18};
  int height = QFontMetrics(kind == Kind::Course ? look.bold : look.title).height();
  if (!index.data(CourseListModel::SubtitleRole).toString().isEmpty())
    height += 2 + 2 * QFontMetrics(look.small).lineSpacing();
  return {200, std::max(height, kIconSize) + 2 * padY};
}

QRect CourseRowDelegate::trailingRect(const QStyleOptionViewItem& option, const QModelIndex& index) {
  const QString trailing = index.data(CourseListModel::TrailingRole).toString();
  if (trailing.isEmpty()) return {};
  const RowLook look = lookFor(option.widget);
  const bool button = index.data(CourseListModel::ToneRole).toInt() == static_cast<int>(CourseRow::Tone::Button);
  const QFontMetrics fm(button ? look.bold : look.small);
  const int width = fm.horizontalAdvance(trailing) + (button ? 20 : 4);
  const int height = fm.height() + (button ? 10 : 0);
  const QRect row = option.rect;
  return {row.right() - kPadX - width + 1, row.center().y() - height / 2, width, height};
}

void CourseRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const RowLook look = lookFor(option.widget);
  const QRect row = option.rect;
  const Kind kind = rowKindOf(index);
  painter->save();
  if (option.state & QStyle::State_Selected) painter->fillRect(row, look.selected);
  if (option.state & QStyle::State_MouseOver && kind != Kind::Section) painter->fillRect(row, look.hover);
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    const FocusRingLook& ring = focusRingFor(option.widget);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ring.color, ring.width));
    painter->setBrush(Qt::NoBrush);
    const double inset = ring.width / 2 + 1;
    painter->drawRoundedRect(QRectF(row).adjusted(inset, inset, -inset, -inset), 8, 8);
  }

  const QString title = index.data(Qt::DisplayRole).toString();
  if (kind == Kind::Section) {
    painter->setFont(look.section);
    painter->setPen(look.muted);
    painter->drawText(row.adjusted(kPadX, 8, -kPadX, 0), Qt::AlignLeft | Qt::AlignVCenter, title.toUpper());
    painter->restore();
    return;
  }

  int x = row.left() + kPadX;
  const auto lead = static_cast<CourseRow::Lead>(index.data(CourseListModel::LeadRole).toInt());
  if (lead != CourseRow::Lead::None) {
    const QColor color = lead == CourseRow::Lead::Play ? look.primary : look.muted;
    const QPixmap icon = courseIconPixmap(lead, kIconSize, color, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QPoint(x, row.top() + padYOf(index) + 1), icon);
    x += kIconSize + kGap;
  } else if (kind == Kind::Loading) {
    paintSpinner(*painter, QRectF(x + 3, row.center().y() - kSpinner / 2.0, kSpinner, kSpinner), look.primary);
    x += kIconSize + kGap;
  }

  if (kind == Kind::Course) {
    // The card's fold state where other rows show their action.
    const int size = 16;
    const QPixmap chevron =
        viewIconPixmap((option.state & QStyle::State_Open) ? ViewIcon::ExpandLess : ViewIcon::ExpandMore, size,
                       look.muted, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QPoint(row.right() - kPadX - size + 1, row.center().y() - size / 2), chevron);
  }
  const QRect trailing = trailingRect(option, index);
  const bool spinner = index.data(CourseListModel::SpinnerRole).toBool();
  int textRight = row.right() - kPadX - (kind == Kind::Course ? 16 + kGap : 0);
  if (trailing.isValid()) {
    const auto tone = static_cast<CourseRow::Tone>(index.data(CourseListModel::ToneRole).toInt());
    const QString text = index.data(CourseListModel::TrailingRole).toString();
    if (tone == CourseRow::Tone::Button) {
      painter->setRenderHint(QPainter::Antialiasing);
      QColor fill = look.primary;
      fill.setAlphaF(0.12);
      painter->setPen(Qt::NoPen);
      painter->setBrush(fill);
      painter->drawRoundedRect(QRectF(trailing), 8, 8);
      painter->setFont(look.bold);
      painter->setPen(look.primary);
    } else {
      painter->setFont(look.small);
      painter->setPen(tone == CourseRow::Tone::Error ? look.error : look.muted);
    }
    painter->drawText(trailing, Qt::AlignCenter, text);
    textRight = trailing.left() - kGap;
    if (spinner) {
      paintSpinner(*painter, QRectF(textRight - kSpinner, row.center().y() - kSpinner / 2.0, kSpinner, kSpinner),
                   look.primary);
      textRight -= kSpinner + kGap;
    }
  }

  const int width = std::max(0, textRight - x);
  const QFont& titleFont = kind == Kind::Course || kind == Kind::Module ? look.bold : look.title;
  const QFontMetrics tm(titleFont);
  int y = row.top() + padYOf(index);
  painter->setFont(titleFont);
  painter->setPen(kind == Kind::Note || kind == Kind::Loading ? look.muted : look.text);
  painter->drawText(QRect(x, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(title, Qt::ElideRight, width));
  y += tm.height() + 2;
  const QString subtitle = index.data(CourseListModel::SubtitleRole).toString();
  if (!subtitle.isEmpty()) {
    const QFontMetrics sm(look.small);
    painter->setFont(look.small);
    painter->setPen(look.muted);
    // Two lines at most: the first fills its width, the second ends in an ellipsis.
    QString rest = subtitle.left(400).simplified();
    int fit = rest.size();
    while (fit > 0 && sm.horizontalAdvance(rest.left(fit)) > width) fit = rest.lastIndexOf(QLatin1Char(' '), fit - 1);
    if (fit <= 0) fit = rest.size();
    const QString first = rest.left(fit);
    painter->drawText(QRect(x, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      sm.elidedText(first, Qt::ElideRight, width));
    rest = rest.mid(fit).trimmed();
    if (!rest.isEmpty())
      painter->drawText(QRect(x, y + sm.lineSpacing(), width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        sm.elidedText(rest, Qt::ElideRight, width));
  }
  painter->restore();
}

bool CourseRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        index.data(CourseListModel::ToneRole).toInt() == static_cast<int>(CourseRow::Tone::Button) &&
        trailingRect(option, index).contains(mouse->position().toPoint())) {
      emit trailingClicked(index);
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

CourseListView::CourseListView(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(18);
  setUniformRowHeights(false);
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setExpandsOnDoubleClick(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setAccessibleName(tr("Courses and topics"));
}

void CourseListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (current.isValid() &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    emit rowActivated(current);
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace hv
