#include "meetings/groups_grid.h"

#include "meetings/groups_rules.h"
#include "meetings/meeting_icons.h"
#include "shared/ui/wrapped_text.h"
#include "theme/app_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace hv {

// ---- Models --------------------------------------------------------------------------

void GroupGridModel::setGroups(QList<AgentGroup> groups) {
  beginResetModel();
  groups_ = std::move(groups);
  endResetModel();
}

const AgentGroup* GroupGridModel::groupAt(int row) const {
  return row >= 0 && row < groups_.size() ? &groups_[row] : nullptr;
}

int GroupGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(groups_.size());
}

QVariant GroupGridModel::data(const QModelIndex& index, int role) const {
  const AgentGroup* g = checkIndex(index, CheckIndexOption::IndexIsValid) ? groupAt(index.row()) : nullptr;
  if (!g) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return g->name;
    case Qt::ToolTipRole:
      return g->description.value_or(QString());
    case GroupIdRole:
      return g->groupId;
    default:
      return {};
  }
}

void MeetingHistoryModel::setMeetings(QList<BoardMeeting> meetings) {
  beginResetModel();
  meetings_ = std::move(meetings);
  endResetModel();
}

const BoardMeeting* MeetingHistoryModel::meetingAt(int row) const {
  return row >= 0 && row < meetings_.size() ? &meetings_[row] : nullptr;
}

int MeetingHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(meetings_.size());
}

QVariant MeetingHistoryModel::data(const QModelIndex& index, int role) const {
  const BoardMeeting* m = checkIndex(index, CheckIndexOption::IndexIsValid) ? meetingAt(index.row()) : nullptr;
  if (!m) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return meetingDragTitle(*m);
    case MeetingIdRole:
      return m->meetingId;
    case StatusRole:
      return m->status;
    default:
      return {};
  }
}

// ---- Text ----------------------------------------------------------------------------

namespace {

constexpr int kPad = 12;
constexpr int kRadius = 12;
constexpr int kIconBox = 28;
constexpr int kClose = 18;
constexpr int kEdit = 22;
constexpr int kStatsRow = 22;

QColor groupsGridWithAlpha(QColor c, qreal a) {
  c.setAlphaF(a);
  return c;
}

void drawCardFrame(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border, bool raised) {
  QPainterPath path;
  path.addRoundedRect(r, kRadius, kRadius);
  if (raised) {
    // A small drop shadow under the card.
    QPainterPath shadow;
    shadow.addRoundedRect(r.translated(0, 1.5), kRadius, kRadius);
    p.fillPath(shadow, QColor(0, 0, 0, 28));
  }
  p.fillPath(path, fill);
  p.setPen(QPen(border, 1));
  p.drawPath(path);
}

QColor chipColor(ChipTone tone, bool isDark) {
  switch (tone) {
    case ChipTone::Success:
      return AppTheme::success(isDark);
    case ChipTone::Danger:
      return AppTheme::danger(isDark);
    case ChipTone::Info:
      return AppTheme::info(isDark);
    case ChipTone::Warning:
      break;
  }
  return AppTheme::warning(isDark);
}

/// A small rounded chip at `topLeft`; returns its width.
int drawChip(QPainter& p, QPoint topLeft, const QString& text, const QColor& color, const QFont& font) {
  const QFontMetrics fm(font);
  const int w = fm.horizontalAdvance(text) + 12;
  const int h = fm.height() + 4;
  const QRectF r(topLeft, QSizeF(w, h));
  QPainterPath path;
  path.addRoundedRect(r, h / 2.0, h / 2.0);
  p.fillPath(path, groupsGridWithAlpha(color, 0.15));
  p.setPen(QPen(groupsGridWithAlpha(color, 0.45), 1));
  p.drawPath(path);
  p.setFont(font);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
  return w;
}

}  // namespace

// ---- Group card ----------------------------------------------------------------------

GroupCardDelegate::GroupCardDelegate(const GroupGridModel* model, QFont font)
    : model_(model), font_(font), nameFont_(font), smallFont_(font) {
  nameFont_.setWeight(QFont::Bold);
  smallFont_.setPointSizeF(font.pointSizeF() * 0.86);
}

const GroupCardDelegate::Lines& GroupCardDelegate::linesFor(const AgentGroup& group, int width) const {
  const QString key = group.groupId + QLatin1Char('\x1f') + group.name + QLatin1Char('\x1f') +
                      group.description.value_or(QString()) + QLatin1Char('\x1f') + QString::number(width);
  auto it = lines_.constFind(key);
  if (it != lines_.constEnd()) return *it;
  if (lines_.size() > 4096) lines_.clear();
  const int textWidth = std::max(1, width - 2 * kPad);
  Lines l;
  l.name = wrapTextLines(group.name, nameFont_, textWidth, 2);
  l.description = wrapTextLines(group.description.value_or(QString()), smallFont_, textWidth, 2);
  return *lines_.insert(key, l);
}

int GroupCardDelegate::cardHeight(const QModelIndex& index, int width) const {
  const AgentGroup* g = model_->groupAt(index.row());
  if (!g) return 0;
  const Lines& l = linesFor(*g, width);
  const int nameH = QFontMetrics(nameFont_).height();
  const int smallH = QFontMetrics(smallFont_).height();
  int h = kPad + kIconBox + 8 + std::max<int>(1, l.name.size()) * nameH;
  if (!l.description.isEmpty()) h += 4 + l.description.size() * smallH;
  return h + 8 + kStatsRow + kPad - 4;
}

QList<MasonryControl> GroupCardDelegate::controls(const QModelIndex&, const QSize& size) const {
  return {{Edit, QRect(size.width() - kPad - kEdit + 4, size.height() - kPad - kEdit + 4, kEdit, kEdit),
           QStringLiteral("Edit group")},
          {Delete, QRect(size.width() - 6 - kClose, 6, kClose, kClose), QStringLiteral("Delete group")}};
}

QString GroupCardDelegate::accessibleText(const QModelIndex& index) const {
  const AgentGroup* g = model_->groupAt(index.row());
  if (!g) return {};
  const auto counted = [](qsizetype n, const QString& one, const QString& many) {
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
  };
  return QStringLiteral("%1, %2, %3%4. Enter starts a meeting, F2 edits, Delete deletes")
      .arg(g->name, counted(g->memberAgentNames.size(), QStringLiteral("member"), QStringLiteral("members")),
           counted(g->discussionRounds, QStringLiteral("round"), QStringLiteral("rounds")),
           g->autoTrigger ? QStringLiteral(", auto") : QString());
}

void GroupCardDelegate::paintCard(QPainter& p, const QRect& rect, const QModelIndex& index,
                                  const MasonryCardState& state) const {
  const AgentGroup* g = model_->groupAt(index.row());
  if (!g) return;
  const bool dark = state.isDark;
  const QColor primary = AppTheme::primary(dark);
  QColor fill = AppTheme::noteCardColor(g->groupId, dark);
  if (state.hovered) fill = fill.lighter(dark ? 115 : 103);
  const QColor border = state.hovered ? primary : AppTheme::noteBorderColor(g->groupId, dark);
  const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -1.5);
  drawCardFrame(p, card, fill, border, true);

  const int left = rect.left() + kPad;
  int y = rect.top() + kPad;
  // The icon in its tinted square, and the "auto" chip.
  const QRectF box(left, y, kIconBox, kIconBox);
  QPainterPath boxPath;
  boxPath.addRoundedRect(box, 7, 7);
  p.fillPath(boxPath, groupsGridWithAlpha(primary, 0.12));
  p.drawPixmap(QRect(left + 5, y + 5, kIconBox - 10, kIconBox - 10),
               meetingPixmap(MeetingIcon::Groups, kIconBox - 10, primary, p.device()->devicePixelRatioF()));
  if (g->autoTrigger)
    drawChip(p, QPoint(left + kIconBox + 8, y + (kIconBox - QFontMetrics(smallFont_).height() - 4) / 2),
             QStringLiteral("auto"), AppTheme::success(dark), smallFont_);
  y += kIconBox + 8;

  const Lines& l = linesFor(*g, rect.width());
  const int nameH = QFontMetrics(nameFont_).height();
  p.setFont(nameFont_);
  p.setPen(AppTheme::onBg(dark));
  for (const QString& line : l.name) {
    p.drawText(QRect(left, y, rect.width() - 2 * kPad, nameH), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += nameH;
  }
  if (l.name.isEmpty()) y += nameH;
  if (!l.description.isEmpty()) {
    y += 4;
    const int smallH = QFontMetrics(smallFont_).height();
    p.setFont(smallFont_);
    p.setPen(AppTheme::muted(dark));
    for (const QString& line : l.description) {
      p.drawText(QRect(left, y, rect.width() - 2 * kPad, smallH), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += smallH;
    }
  }
  y += 8;

  // Members and rounds, then the edit control at the far end.
  const QColor muted = AppTheme::muted(dark);
  const qreal dpr = p.device()->devicePixelRatioF();
  p.setFont(smallFont_);
  const QFontMetrics sm(smallFont_);
  int x = left;
  const int iconY = y + (kStatsRow - 14) / 2;
  p.drawPixmap(QRect(x, iconY, 14, 14), meetingPixmap(MeetingIcon::Robot, 14, muted, dpr));
  x += 17;
  const QString members = QString::number(g->memberAgentNames.size());
  p.setPen(muted);
  p.drawText(QRect(x, y, sm.horizontalAdvance(members) + 2, kStatsRow), Qt::AlignLeft | Qt::AlignVCenter, members);
  x += sm.horizontalAdvance(members) + 10;
  p.drawPixmap(QRect(x, iconY, 14, 14), meetingPixmap(MeetingIcon::Loop, 14, muted, dpr));
  x += 17;
  const QString rounds = QString::number(g->discussionRounds);
  p.drawText(QRect(x, y, sm.horizontalAdvance(rounds) + 2, kStatsRow), Qt::AlignLeft | Qt::AlignVCenter, rounds);

  for (const MasonryControl& c : controls(index, rect.size())) {
    const QRect r = c.rect.translated(rect.topLeft());
    const bool hot = state.hoveredControl == c.id;
    if (hot) {
      QPainterPath bg;
      bg.addEllipse(QRectF(r));
      p.fillPath(bg, groupsGridWithAlpha(AppTheme::onBg(dark), 0.08));
    }
    if (c.id == Edit) {
      p.drawPixmap(r.adjusted(4, 4, -4, -4),
                   meetingPixmap(MeetingIcon::Edit, r.width() - 8, hot ? primary : muted, dpr));
    } else {
      // The scheme's error colour at 65 %.
      p.drawPixmap(r.adjusted(3, 3, -3, -3),
                   meetingPixmap(MeetingIcon::Close, r.width() - 6,
                                 groupsGridWithAlpha(AppTheme::danger(dark), hot ? 1.0 : 0.65), dpr));
    }
  }
}

// ---- Meeting card --------------------------------------------------------------------

MeetingCardDelegate::MeetingCardDelegate(const MeetingHistoryModel* model, QFont font)
    : model_(model), font_(font), smallFont_(font) {
  smallFont_.setPointSizeF(font.pointSizeF() * 0.86);
}

int MeetingCardDelegate::cardHeight(const QModelIndex& index, int) const {
  const BoardMeeting* m = model_->meetingAt(index.row());
  if (!m) return 0;
  const int lineH = QFontMetrics(font_).height();
  const int smallH = QFontMetrics(smallFont_).height();
  int h = kPad + std::max(lineH, smallH + 4) + 6;
  if (m->topic) h += lineH + 4;
  return h + smallH + kPad;
}

QString MeetingCardDelegate::accessibleText(const QModelIndex& index) const {
  const BoardMeeting* m = model_->meetingAt(index.row());
  if (!m) return {};
  QString text = historyStartText(*m) + QStringLiteral(", ") + historyChip(m->status).text;
  if (m->topic) text += QStringLiteral(", Topic: ") + *m->topic;
  return text + QStringLiteral(", ") + m->artifactSummary();
}

void MeetingCardDelegate::paintCard(QPainter& p, const QRect& rect, const QModelIndex& index,
                                    const MasonryCardState& state) const {
  const BoardMeeting* m = model_->meetingAt(index.row());
  if (!m) return;
  const bool dark = state.isDark;
  const qreal dpr = p.device()->devicePixelRatioF();
  const QColor primary = AppTheme::primary(dark);
  const QColor fill = state.hovered ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark);
  drawCardFrame(p, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), fill, state.hovered ? primary : AppTheme::border(dark),
                false);
  const int lineH = QFontMetrics(font_).height();
  const int smallH = QFontMetrics(smallFont_).height();
  const int left = rect.left() + kPad;
  const int chevron = 16;
  const int right = rect.right() - kPad - chevron - 4;
  int y = rect.top() + kPad;
  const int firstRowH = std::max(lineH, smallH + 4);
  p.drawPixmap(QRect(left, y + (firstRowH - 16) / 2, 16, 16), meetingPixmap(MeetingIcon::Forum, 16, primary, dpr));
  const int textLeft = left + 22;
  const QString start = historyStartText(*m);
  p.setFont(smallFont_);
  p.setPen(AppTheme::muted(dark));
  const int startW = QFontMetrics(smallFont_).horizontalAdvance(start);
  p.drawText(QRect(textLeft, y, startW + 2, firstRowH), Qt::AlignLeft | Qt::AlignVCenter, start);
  const HistoryChip chip = historyChip(m->status);
  drawChip(p, QPoint(textLeft + startW + 8, y + (firstRowH - smallH - 4) / 2), chip.text, chipColor(chip.tone, dark),
           smallFont_);
  p.drawPixmap(QRect(rect.right() - kPad - chevron, rect.center().y() - chevron / 2, chevron, chevron),
               meetingPixmap(MeetingIcon::ChevronRight, chevron, AppTheme::iconMuted(dark), dpr));
  y += firstRowH + 6;
  if (m->topic) {
    p.setFont(font_);
    p.setPen(AppTheme::onBg(dark));
    const QFontMetrics fm(font_);
    p.drawText(QRect(textLeft, y, right - textLeft, lineH), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(QStringLiteral("Topic: ") + *m->topic, Qt::ElideRight, right - textLeft));
    y += lineH + 4;
  }
  p.setFont(smallFont_);
  p.setPen(AppTheme::muted(dark));
  p.drawText(QRect(textLeft, y, right - textLeft, smallH), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(smallFont_).elidedText(m->artifactSummary(), Qt::ElideRight, right - textLeft));
}

QPixmap MeetingCardDelegate::dragPill(const QString& title, const QFont& font, bool isDark, qreal dpr) {
  const QString text = dragPillText(title);
  const QFontMetrics fm(font);
  const int h = fm.height() + 14;
  const int w = fm.horizontalAdvance(text) + 16 + 22 + 14;
  QPixmap pix(QSize(w + 8, h + 8) * dpr);
  pix.setDevicePixelRatio(dpr);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF pill(4, 3, w, h);
  QPainterPath shadow;
  shadow.addRoundedRect(pill.translated(0, 2), h / 2.0, h / 2.0);
  p.fillPath(shadow, QColor(0, 0, 0, 50));
  QPainterPath path;
  path.addRoundedRect(pill, h / 2.0, h / 2.0);
  const QColor primary = AppTheme::primary(isDark);
  p.fillPath(path, AppTheme::surface(isDark));
  p.setPen(QPen(primary, 1.2));
  p.drawPath(path);
  p.drawPixmap(QRect(12, 3 + (h - 16) / 2, 16, 16), meetingPixmap(MeetingIcon::Forum, 16, primary, dpr));
  p.setFont(font);
  p.setPen(primary);
  p.drawText(QRectF(34, 3, w - 34 - 10, h), Qt::AlignLeft | Qt::AlignVCenter, text);
  return pix;
}

}  // namespace hv
