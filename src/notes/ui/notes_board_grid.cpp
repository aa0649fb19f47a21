#include "notes/ui/notes_board_grid.h"

#include "notes/note_text.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace hv {

namespace {

constexpr int kNotesGridPad = 14;
constexpr int kNotesGridRadius = 14;
constexpr int kFooterHeight = 22;
constexpr int kTrashSize = 15;
constexpr int kTickDiameter = 20;

const QString kTrashSvg = QStringLiteral(R"(<path class="s" d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)");

QColor cardText(bool isDark) { return isDark ? QColor(0xFFE2E4EA) : QColor(0xFF1E2128); }
QColor cardMuted(bool isDark) { return isDark ? QColor(0xFF9AA0AC) : QColor(0xFF636878); }
QColor amberOf(bool isDark) { return isDark ? QColor(0xFFD4924A) : QColor(0xFFB5702A); }

QColor withAlpha(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

QRect trashRect(const QSize& size) {
  return {size.width() - kNotesGridPad - kTrashSize - 4, size.height() - kNotesGridPad - kTrashSize - 2, kTrashSize + 4,
          kTrashSize + 4};
}

QRect warningRect(const QSize& size, bool withTrash) {
  const QRect trash = trashRect(size);
  return {withTrash ? trash.left() - 22 : trash.left(), trash.top(), 18, 18};
}

}  // namespace

// ---- NotesBoardModel ---------------------------------------------------------------------

NotesBoardModel::NotesBoardModel(QObject* parent) : QAbstractListModel(parent) {}

void NotesBoardModel::setNotes(const QList<NoteRecord>& notes) {
  bool sameRows = notes.size() == notes_.size();
  for (qsizetype i = 0; sameRows && i < notes.size(); ++i) sameRows = notes.at(i).noteId == notes_.at(i).noteId;
  if (!sameRows) {
    beginResetModel();
    notes_ = notes;
    endResetModel();
    return;
  }
  for (qsizetype i = 0; i < notes.size(); ++i) {
    if (notes.at(i) == notes_.at(i)) continue;
    notes_[i] = notes.at(i);
    emit dataChanged(index(int(i)), index(int(i)));
  }
}

const NoteRecord* NotesBoardModel::noteAt(int row) const {
  return row >= 0 && row < notes_.size() ? &notes_.at(row) : nullptr;
}

int NotesBoardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(notes_.size()); }

QVariant NotesBoardModel::data(const QModelIndex& index, int role) const {
  const NoteRecord* note = noteAt(index.row());
  if (!note || index.parent().isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return note->title;
    case NoteIdRole:
      return note->noteId;
    default:
      return {};
  }
}

// ---- NoteCardDelegate --------------------------------------------------------------------

NoteCardDelegate::NoteCardDelegate(const NotesBoardModel* model, const NotesBoardLook* look, QFont font)
    : model_(model), look_(look), font_(std::move(font)) {}

int NoteCardDelegate::cardHeight(const QModelIndex&, int) const { return kCardHeight; }

const QStaticText& NoteCardDelegate::previewFor(const NoteRecord& note, int width) const {
  const QString text = notePreview(note);
  Preview& p = previews_[note.noteId];
  if (p.text != text || p.width != width) {
    p.text = text;
    p.width = width;
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    p.layout = QStaticText(html);
    p.layout.setTextFormat(Qt::RichText);
    p.layout.setTextWidth(width);
    QFont f = font_;
    f.setPixelSize(12);
    p.layout.prepare(QTransform(), f);
  }
  return p.layout;
}

void NoteCardDelegate::paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                                 const MasonryCardState& state) const {
  const NoteRecord* note = model_->noteAt(index.row());
  if (!note) return;
  const bool dark = state.isDark;
  const bool checked = look_->checkedIds.contains(note->noteId);
  const bool selected = look_->selectedId == note->noteId;
  const QColor error = AppTheme::danger(dark);
  const QColor primary = AppTheme::primary(dark);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (state.dragging) painter.setOpacity(0.4);

  // Shadow, then the fill with its highlight.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect), kNotesGridRadius, kNotesGridRadius);
  const QColor shadow = checked    ? withAlpha(error, 0.3)
                        : selected ? withAlpha(primary, 0.3)
                                   : withAlpha(Qt::black, dark ? 0.3 : 0.1);
  painter.fillPath(shape.translated(0, 2), shadow);
  painter.fillPath(shape, AppTheme::noteCardColor(note->noteId, dark));
  if (state.hovered) painter.fillPath(shape, withAlpha(cardText(dark), 0.04));
  if (checked || selected) {
    painter.setPen(QPen(checked ? error : primary, 2));
    painter.drawPath(shape);
  }
  painter.setClipPath(shape);

  const QRect inner = rect.adjusted(kNotesGridPad, kNotesGridPad, -kNotesGridPad, -kNotesGridPad);
  QFont title = font_;
  title.setPixelSize(14);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(cardText(dark));
  const int titleRight = look_->selectMode ? kTickDiameter + 6 : 0;
  const QFontMetrics tm(title);
  const QString elided = tm.elidedText(note->title, Qt::ElideRight, inner.width() - titleRight);
  painter.drawText(QRect(inner.left(), inner.top(), inner.width() - titleRight, tm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, elided);

  // The preview: no line limit, the card's fixed height clips it.
  const int previewTop = inner.top() + tm.height() + 6;
  painter.save();
  painter.setClipRect(QRect(inner.left(), previewTop, inner.width(), inner.bottom() - kFooterHeight - previewTop),
                      Qt::IntersectClip);
  QFont body = font_;
  body.setPixelSize(12);
  painter.setFont(body);
  painter.drawStaticText(inner.left(), previewTop, previewFor(*note, inner.width()));
  painter.restore();

  // Footer: time, then the warning and the trash.
  QFont small = font_;
  small.setPixelSize(11);
  painter.setFont(small);
  painter.setPen(cardMuted(dark));
  const QRect footer(inner.left(), inner.bottom() - kFooterHeight + 4, inner.width(), kFooterHeight - 4);
  painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, noteStamp(note->createdAt));
  const QSize size = rect.size();
  if (note->summarised == std::optional<bool>(false)) {
    const QRect w = warningRect(size, !look_->selectMode).translated(rect.topLeft());
    painter.drawPixmap(w.adjusted(2, 2, -2, -2),
                       glyphPixmap(GlyphIcon::Sparkle, 14, amberOf(dark), painter.device()->devicePixelRatioF()));
  }
  if (!look_->selectMode) {
    const QRect t = trashRect(size).translated(rect.topLeft());
    if (state.hoveredControl == Trash) painter.fillRect(t, withAlpha(error, 0.12));
    painter.drawPixmap(t.adjusted(2, 2, -2, -2), lineIconPixmap(kTrashSvg, kTrashSize, withAlpha(error, 0.75),
                                                                painter.device()->devicePixelRatioF()));
  }

  // Select mode: the tick circle in the top right corner.
  if (look_->selectMode) {
    const QRectF tick(rect.right() - 8 - kTickDiameter, rect.top() + 8, kTickDiameter, kTickDiameter);
    painter.setPen(QPen(checked ? error : QColor(0xFFBDBDBD), 1.5));
    painter.setBrush(checked ? error : withAlpha(Qt::white, 0.85));
    painter.drawEllipse(tick);
    if (checked)
      painter.drawPixmap(tick.adjusted(3.5, 3.5, -3.5, -3.5).toRect(),
                         glyphPixmap(GlyphIcon::Check, 13, Qt::white, painter.device()->devicePixelRatioF()));
  }
  painter.restore();
}

QList<MasonryControl> NoteCardDelegate::controls(const QModelIndex& index, const QSize& size) const {
  QList<MasonryControl> out;
  const NoteRecord* note = model_->noteAt(index.row());
  if (!note) return out;
  if (note->summarised == std::optional<bool>(false))
    out << MasonryControl{Warning, warningRect(size, !look_->selectMode),
                          summaryWarning(*note) + QStringLiteral(" Open the note and use Summarise.")};
  if (!look_->selectMode) out << MasonryControl{Trash, trashRect(size), QObject::tr("Delete note")};
  return out;
}

QString NoteCardDelegate::accessibleText(const QModelIndex& index) const {
  const NoteRecord* note = model_->noteAt(index.row());
  if (!note) return {};
  QString text =
      note->title + QStringLiteral(", ") + notePreview(*note) + QStringLiteral(", ") + noteStamp(note->createdAt);
  if (look_->selectMode)
    text += look_->checkedIds.contains(note->noteId) ? QObject::tr(", ticked") : QObject::tr(", not ticked");
  return text;
}

// ---- NotesGridView -----------------------------------------------------------------------

NotesGridView::NotesGridView(QWidget* parent) : MasonryView(kColumnWidth, parent) {
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    if (pressRow_ < 0) return;
    swallowTap_ = true;
    emit cardLongPressed(pressRow_);
  });
  connect(this, &MasonryView::activated, this, [this](int row) {
    if (swallowTap_) {
      swallowTap_ = false;
      return;
    }
    emit cardTapped(row);
  });
}

void NotesGridView::mousePressEvent(QMouseEvent* event) {
  swallowTap_ = false;
  pressAt_ = event->position().toPoint();
  const auto [row, control] = hitTest(pressAt_);
  pressRow_ = event->button() == Qt::LeftButton && control == 0 ? row : -1;
  if (pressRow_ >= 0) longPress_.start();
  MasonryView::mousePressEvent(event);
}

void NotesGridView::mouseMoveEvent(QMouseEvent* event) {
  if (longPress_.isActive() &&
      (event->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance())
    longPress_.stop();
  MasonryView::mouseMoveEvent(event);
}

void NotesGridView::mouseReleaseEvent(QMouseEvent* event) {
  longPress_.stop();
  MasonryView::mouseReleaseEvent(event);
  // A long press whose release missed the card leaves no tap to swallow.
  swallowTap_ = false;
  pressRow_ = -1;
}

void NotesGridView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
    if (currentRow() >= 0) emit cardLongPressed(currentRow());
    return;
  }
  MasonryView::keyPressEvent(event);
}

}  // namespace hv
