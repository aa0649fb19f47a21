#include "agents_board/agent_board_view.h"

#include "agents_board/agent_board_model.h"
#include "agents_board/agent_icons.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/wrapped_text.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace hv {

namespace {

constexpr int kCardPad = 12;
constexpr int kRadius = 12;
constexpr int kBadge = 28;
constexpr int kButton = 24;
constexpr int kRemove = 18;
constexpr int kFooter = 24;
constexpr int kUseWidth = 52;

QFont labelFont() {
  QFont f;
  f.setPointSizeF(10.5);
  f.setWeight(QFont::Bold);
  return f;
}

QFont smallFont(double size = 8.8) {
  QFont f;
  f.setPointSizeF(size);
  return f;
}

}  // namespace

AgentBoardView::AgentBoardView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setProperty("hvOwnFocus", true);  // the current card carries the ring
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::List));
  setAccessibleName(tr("Agents"));
}

void AgentBoardView::setModel(AgentBoardModel* model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    connect(model_, &QAbstractItemModel::modelReset, this, &AgentBoardView::invalidate);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &AgentBoardView::invalidate);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &AgentBoardView::invalidate);
    connect(model_, &QAbstractItemModel::dataChanged, this, &AgentBoardView::invalidate);
  }
  invalidate();
}

void AgentBoardView::invalidate() {
  const int count = model_ ? model_->rowCount() : 0;
  if (current_ >= count) current_ = count > 0 ? 0 : -1;
  hoveredRow_ = pressedRow_ = -1;
  hoveredControl_ = pressedControl_ = Control::none;
  laidOutWidth_ = -1;
  relayout();
  announcePaintedItems(this);
  viewport()->update();
}

QString AgentBoardView::tooltipOf(Control control) {
  switch (control) {
    case Control::use:
      return tr("Use in project");
    case Control::edit:
      return tr("Edit agent");
    case Control::chat:
      return tr("Chat with agent");
    case Control::remove:
      return tr("Delete agent");
    default:
      return {};
  }
}

void AgentBoardView::relayout() {
  const int width = viewport()->width();
  if (width == laidOutWidth_) return;
  laidOutWidth_ = width;
  cards_.clear();
  headers_.clear();
  columnRows_.clear();
  const int gridWidth = std::max(1, width - kPadLeft - kPadRight);
  columns_ = agentGridColumns(gridWidth);
  const int columnWidth = gridWidth / columns_;
  const int cardWidth = std::max(40, columnWidth - 2 * kColumnPad);
  const int textWidth = cardWidth - 2 * kCardPad;
  const QFont label = labelFont();
  const QFont small = smallFont();
  const int labelLine = QFontMetrics(label).lineSpacing();
  const int smallLine = QFontMetrics(small).lineSpacing();

  int y = kPadTop;
  if (model_) {
    const auto& sections = model_->sections();
    cards_.resize(model_->rowCount());
    for (int s = 0; s < sections.size(); ++s) {
      const auto& section = sections[s];
      headers_.push_back(QRect(kPadLeft, y, gridWidth, kHeaderHeight));
      y += kHeaderHeight + kHeaderGap;
      QList<int> bottoms(columns_, y);
      QList<QList<int>> rows(columns_);
      const int first = model_->firstRowOf(s);
      for (int i = 0; i < section.agents.size(); ++i) {
        const AgentInfo& agent = section.agents[i];
        const int col = i % columns_;
        CardLayout c;
        c.editable = agent.editable;
        c.isTemplate = section.isTemplate();
        c.hub = agent.agentType == QLatin1String("PLATFORM_SERVICE");
        // Lines are already wrapped and cut to the width; each is shaped on its first
        // paint and kept, so only cards that come into view pay for it.
        const auto shaped = [](const QStringList& lines) {
          QList<QStaticText> out;
          for (const QString& line : lines) {
            QStaticText text(line);
            text.setTextFormat(Qt::PlainText);
            out << text;
          }
          return out;
        };
        c.labelLines = shaped(wrapTextLines(agent.label(), label, textWidth, 2));
        c.descriptionLines = shaped(wrapTextLines(agent.description.value_or(QString()), small, textWidth, 3));
        int h = kCardPad + kBadge + 8 + int(c.labelLines.size()) * labelLine;
        if (!c.descriptionLines.isEmpty()) h += 4 + int(c.descriptionLines.size()) * smallLine;
        h += 10 + kFooter + kCardPad;
        const int x = kPadLeft + col * columnWidth + kColumnPad;
        c.rect = QRect(x, bottoms[col], cardWidth, h);
        bottoms[col] += h + kCardGap;
        rows[col].push_back(first + i);
        // The footer's buttons from the right edge inwards.
        const int footerTop = c.rect.bottom() + 1 - kCardPad - kFooter;
        int right = c.rect.right() + 1 - kCardPad + 4;
        const bool yours = section.kind == AgentBoardSection::Kind::yours;
        if (!c.isTemplate) {
          c.chat = QRect(right - kButton, footerTop, kButton, kButton);
          right -= kButton + 2;
        }
        if (c.isTemplate) {
          c.use = QRect(right - kUseWidth, footerTop, kUseWidth, kButton);
          right -= kUseWidth + 2;
        } else if (yours) {
          c.edit = QRect(right - kButton, footerTop, kButton, kButton);
        }
        if (yours && agent.editable)
          c.remove = QRect(c.rect.right() + 1 - 4 - kRemove, c.rect.top() + 4, kRemove, kRemove);
        cards_[first + i] = std::move(c);
      }
      y = *std::max_element(bottoms.begin(), bottoms.end());
      if (!section.agents.isEmpty()) y -= kCardGap;
      columnRows_.push_back(rows);
      if (s + 1 < sections.size()) y += kSectionGap;
    }
  }
  contentHeight_ = y + kPadBottom;
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(40);
}

QRect AgentBoardView::cardRect(int row) const { return row >= 0 && row < cards_.size() ? cards_[row].rect : QRect(); }

QRect AgentBoardView::headerRect(int section) const {
  return section >= 0 && section < headers_.size() ? headers_[section] : QRect();
}

QRect AgentBoardView::controlRect(int row, Control control) const {
  if (row < 0 || row >= cards_.size()) return {};
  const CardLayout& c = cards_[row];
  switch (control) {
    case Control::card:
      return c.rect;
    case Control::use:
      return c.use;
    case Control::edit:
      return c.edit;
    case Control::chat:
      return c.chat;
    case Control::remove:
      return c.remove;
    default:
      return {};
  }
}

bool AgentBoardView::hasControl(int row, Control control) const { return !controlRect(row, control).isEmpty(); }

std::pair<int, AgentBoardView::Control> AgentBoardView::hitTest(const QPoint& viewportPoint) const {
  const QPoint p = viewportPoint + QPoint(0, verticalScrollBar()->value());
  for (int s = 0; s < columnRows_.size(); ++s) {
    for (const auto& column : columnRows_[s]) {
      if (column.isEmpty()) continue;
      const QRect& firstRect = cards_[column.front()].rect;
      if (p.x() < firstRect.left() || p.x() > firstRect.right()) continue;
      // Cards of a column only grow downwards: binary search by top.
      auto it = std::upper_bound(column.begin(), column.end(), p.y(),
                                 [this](int y, int row) { return y < cards_[row].rect.top(); });
      if (it == column.begin()) continue;
      const int row = *(it - 1);
      const CardLayout& c = cards_[row];
      if (!c.rect.contains(p)) continue;
      for (Control k : {Control::remove, Control::use, Control::edit, Control::chat})
        if (controlRect(row, k).contains(p)) return {row, k};
      return {row, Control::card};
    }
  }
  return {-1, Control::none};
}

void AgentBoardView::trigger(int row, Control control) {
  switch (control) {
    case Control::card:
      emit openRequested(row);
      break;
    case Control::use:
      emit useRequested(row);
      break;
    case Control::edit:
      emit editRequested(row);
      break;
    case Control::chat:
      emit chatRequested(row);
      break;
    case Control::remove:
      emit deleteRequested(row);
      break;
    case Control::none:
      break;
  }
}

void AgentBoardView::paintEvent(QPaintEvent*) {
  relayout();
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const int top = verticalScrollBar()->value();
  const QRect visible(0, top, viewport()->width(), viewport()->height());
  p.translate(0, -top);
  const QColor primary = AppTheme::primary(dark);
  const QColor muted = AppTheme::muted(dark);
  const QColor text = AppTheme::onBg(dark);
  const QColor danger = AppTheme::danger(dark);
  const QColor hairline = AppTheme::border(dark);

  if (model_) {
    const auto& sections = model_->sections();
    for (int s = 0; s < headers_.size(); ++s) {
      const QRect h = headers_[s];
      if (!h.intersects(visible)) continue;
      const auto kind = sections[s].kind;
      const QPixmap icon = kind == AgentBoardSection::Kind::platform ? agentIconPixmap(AgentIcon::Verified, 14, primary)
                           : kind == AgentBoardSection::Kind::yours  ? composerPixmap(ComposerIcon::Person, 14, primary)
                                                                     : glyphPixmap(GlyphIcon::Sparkle, 14, primary);
      p.drawPixmap(QRect(h.left() + 4, h.center().y() - 7, 14, 14), icon);
      QFont f;
      f.setPointSizeF(9.8);
      f.setWeight(QFont::Bold);
      p.setFont(f);
      p.setPen(text);
      const QString title = sections[s].title();
      const int tw = QFontMetrics(f).horizontalAdvance(title);
      p.drawText(QRect(h.left() + 24, h.top(), tw + 2, h.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
      p.setPen(QPen(hairline, 1));
      const int lineX = h.left() + 24 + tw + 10;
      if (lineX < h.right()) p.drawLine(QPointF(lineX, h.center().y() + 0.5), QPointF(h.right(), h.center().y() + 0.5));
    }
  }

  const QFont label = labelFont();
  const QFont small = smallFont();
  const QFont tagFont = smallFont(7.8);
  const int labelLine = QFontMetrics(label).lineSpacing();
  const int smallLine = QFontMetrics(small).lineSpacing();
  for (int row = 0; row < cards_.size(); ++row) {
    const CardLayout& c = cards_[row];
    if (!c.rect.intersects(visible.adjusted(0, -8, 0, 8))) continue;
    const AgentInfo agent = model_->agentAt(row);
    const bool hovered = row == hoveredRow_;
    // A soft shadow, stronger on the dark palette.
    for (int i = 1; i <= 3; ++i) {
      QColor shadow(0, 0, 0, (dark ? 26 : 10) / i);
      p.setPen(Qt::NoPen);
      p.setBrush(shadow);
      p.drawRoundedRect(QRectF(c.rect).adjusted(-i + 1, i, i - 1, i), kRadius, kRadius);
    }
    QColor fill = AppTheme::noteCardColor(agent.agentName, dark);
    if (hovered) fill = lerpColor(fill, text, dark ? 0.05 : 0.03);
    p.setBrush(fill);
    QColor border = withOpacity(AppTheme::noteBorderColor(agent.agentName, dark), 0.5);
    if (hovered) border = withOpacity(border, 0.9);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (row == current_ && hasFocus() && keyboardFocus_) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(primary, 2));
      p.drawRoundedRect(QRectF(c.rect).adjusted(-1.5, -1.5, 1.5, 1.5), kRadius + 1, kRadius + 1);
    }

    const QColor agentTint = AppTheme::agentColor(agent.agentName);
    const QRect badge(c.rect.left() + kCardPad, c.rect.top() + kCardPad, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(agentTint, dark ? 0.22 : 0.15));
    p.drawRoundedRect(badge, 8, 8);
    const QPixmap badgeIcon =
        c.hub ? agentIconPixmap(AgentIcon::Hub, 16, agentTint) : glyphPixmap(GlyphIcon::SmartToy, 16, agentTint);
    p.drawPixmap(QRect(badge.center().x() - 7, badge.center().y() - 7, 16, 16), badgeIcon);

    int y = badge.bottom() + 1 + 8;
    const int textX = c.rect.left() + kCardPad;
    p.setPen(text);
    p.setFont(label);
    for (const QStaticText& line : c.labelLines) {
      p.drawStaticText(textX, y, line);
      y += labelLine;
    }
    if (!c.descriptionLines.isEmpty()) {
      y += 4;
      p.setFont(small);
      p.setPen(muted);
      for (const QStaticText& line : c.descriptionLines) {
        p.drawStaticText(textX, y, line);
        y += smallLine;
      }
    }

    // Footer: tags on the left, buttons on the right.
    const int footerTop = c.rect.bottom() + 1 - kCardPad - kFooter;
    int tagX = textX;
    p.setFont(tagFont);
    const auto drawTag = [&](const QString& tag, const QColor& colour) {
      const int w = QFontMetrics(tagFont).horizontalAdvance(tag) + 12;
      const QRect r(tagX, footerTop + 4, w, kFooter - 8);
      p.setPen(QPen(withOpacity(colour, 0.35), 0.8));
      p.setBrush(withOpacity(colour, dark ? 0.14 : 0.08));
      p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
      p.setPen(colour);
      p.drawText(r, Qt::AlignCenter, tag);
      tagX += w + 4;
    };
    if (c.editable) drawTag(QStringLiteral("editable"), AppTheme::success(dark));
    if (c.isTemplate) drawTag(QStringLiteral("template"), primary);

    const auto buttonBack = [&](const QRect& r, Control k) {
      if (hovered && hoveredControl_ == k) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(text, dark ? 0.12 : 0.07));
        p.drawRoundedRect(r, 6, 6);
      }
    };
    const QColor iconColour = AppTheme::iconMuted(dark);
    if (!c.use.isEmpty()) {
      buttonBack(c.use, Control::use);
      p.setPen(QPen(withOpacity(primary, 0.6), 0.8));
      p.setBrush(withOpacity(primary, hovered && hoveredControl_ == Control::use ? 0.18 : 0.08));
      p.drawRoundedRect(QRectF(c.use).adjusted(0.5, 2.5, -0.5, -2.5), 6, 6);
      p.drawPixmap(QRect(c.use.left() + 7, c.use.center().y() - 6, 12, 12),
                   agentIconPixmap(AgentIcon::Plus, 12, primary));
      p.setPen(primary);
      QFont f = smallFont();
      f.setWeight(QFont::DemiBold);
      p.setFont(f);
      p.drawText(c.use.adjusted(21, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, tr("Use"));
    }
    if (!c.edit.isEmpty()) {
      buttonBack(c.edit, Control::edit);
      p.drawPixmap(QRect(c.edit.center().x() - 7, c.edit.center().y() - 7, 15, 15),
                   agentIconPixmap(AgentIcon::Edit, 15, iconColour));
    }
    if (!c.chat.isEmpty()) {
      buttonBack(c.chat, Control::chat);
      p.drawPixmap(QRect(c.chat.center().x() - 7, c.chat.center().y() - 7, 15, 15),
                   glyphPixmap(GlyphIcon::ChatBubbleOutline, 15,
                               hovered && hoveredControl_ == Control::chat ? primary : iconColour));
    }
    if (!c.remove.isEmpty()) {
      buttonBack(c.remove, Control::remove);
      p.drawPixmap(QRect(c.remove.center().x() - 6, c.remove.center().y() - 6, 13, 13),
                   glyphPixmap(GlyphIcon::Close, 13, danger));
    }
  }
}

bool AgentBoardView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto [row, control] = hitTest(help->pos());
    const QString tip = tooltipOf(control);
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, viewport(),
                         controlRect(row, control).translated(0, -verticalScrollBar()->value()));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void AgentBoardView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void AgentBoardView::mouseMoveEvent(QMouseEvent* event) {
  const auto [row, control] = hitTest(event->position().toPoint());
  if (row != hoveredRow_ || control != hoveredControl_) {
    hoveredRow_ = row;
    hoveredControl_ = control;
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void AgentBoardView::leaveEvent(QEvent* event) {
  hoveredRow_ = -1;
  hoveredControl_ = Control::none;
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

void AgentBoardView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  keyboardFocus_ = false;
  std::tie(pressedRow_, pressedControl_) = hitTest(event->position().toPoint());
  if (pressedRow_ >= 0) {
    current_ = pressedRow_;
    announceCurrent();
  }
  viewport()->update();
}

void AgentBoardView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  const auto [row, control] = hitTest(event->position().toPoint());
  const int pressed = pressedRow_;
  const Control pressedControl = pressedControl_;
  pressedRow_ = -1;
  pressedControl_ = Control::none;
  // A click counts only when it ends on what it started on.
  if (row >= 0 && row == pressed && control == pressedControl) trigger(row, control);
}

void AgentBoardView::setCurrentRow(int row) {
  const int count = int(cards_.size());
  if (count == 0) return;
  current_ = std::clamp(row, 0, count - 1);
  ensureVisible(current_);
  announceCurrent();
  viewport()->update();
}

void AgentBoardView::keyPressEvent(QKeyEvent* event) {
  if (cards_.isEmpty()) return QAbstractScrollArea::keyPressEvent(event);
  keyboardFocus_ = true;
  const int at = std::max(0, current_);
  const int section = model_ ? model_->sectionOf(at) : -1;
  const int first = model_ ? model_->firstRowOf(section) : 0;
  const int inSection = section >= 0 ? int(model_->sections()[section].agents.size()) : 0;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Right:
      setCurrentRow(at + 1);
      return;
    case Qt::Key_Left:
      setCurrentRow(at - 1);
      return;
    case Qt::Key_Down:
      // Down within the section's column, else into the next section.
      setCurrentRow(at + columns_ < first + inSection ? at + columns_
                                                      : std::min(first + inSection, int(cards_.size()) - 1));
      return;
    case Qt::Key_Up:
      setCurrentRow(at - columns_ >= first ? at - columns_ : std::max(0, first - 1));
      return;
    case Qt::Key_Home:
      setCurrentRow(0);
      return;
    case Qt::Key_End:
      setCurrentRow(int(cards_.size()) - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (current_ < 0) return;
      if (ctrl) {
        if (hasControl(current_, Control::chat))
          trigger(current_, Control::chat);
        else if (hasControl(current_, Control::use))
          trigger(current_, Control::use);
        return;
      }
      trigger(current_, Control::card);
      return;
    case Qt::Key_Space:
      if (current_ >= 0) trigger(current_, Control::card);
      return;
    case Qt::Key_F2:
      if (current_ >= 0 && hasControl(current_, Control::edit)) trigger(current_, Control::edit);
      return;
    case Qt::Key_Delete:
      if (current_ >= 0 && hasControl(current_, Control::remove)) trigger(current_, Control::remove);
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void AgentBoardView::focusInEvent(QFocusEvent* event) {
  keyboardFocus_ = event->reason() != Qt::MouseFocusReason;
  if (current_ < 0 && !cards_.isEmpty()) current_ = 0;
  announceCurrent();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void AgentBoardView::focusOutEvent(QFocusEvent* event) {
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

void AgentBoardView::ensureVisible(int row) {
  const QRect r = cardRect(row);
  if (r.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  if (r.top() < bar->value())
    bar->setValue(r.top() - kPadTop);
  else if (r.bottom() > bar->value() + viewport()->height())
    bar->setValue(r.bottom() - viewport()->height() + 1 + kCardGap);
}

int AgentBoardView::accessibleItemCount() const { return int(cards_.size()); }

PaintedItem AgentBoardView::accessibleItem(int index) const {
  PaintedItem item;
  if (!model_ || index < 0 || index >= int(cards_.size()) || index >= model_->rowCount()) return item;
  const QModelIndex at = model_->index(index);
  item.name = at.data(Qt::DisplayRole).toString();
  item.description = at.data(AgentBoardModel::DescriptionRole).toString();
  // Content coordinates to the board's own: past the frame and the scrolled-away part.
  item.rect = cards_[index].rect.translated(viewport()->pos() - QPoint(0, verticalScrollBar()->value()));
  item.current = index == current_;
  item.actions << tr("Open");
  for (Control k : {Control::use, Control::edit, Control::chat, Control::remove})
    if (hasControl(index, k)) item.actions << tooltipOf(k);
  return item;
}

void AgentBoardView::doAccessibleItemAction(int index, const QString& action) {
  if (index < 0 || index >= int(cards_.size())) return;
  if (action == tr("Open")) return trigger(index, Control::card);
  for (Control k : {Control::use, Control::edit, Control::chat, Control::remove})
    if (action == tooltipOf(k) && hasControl(index, k)) return trigger(index, k);
}

void AgentBoardView::announceCurrent() {
  if (!model_ || current_ < 0 || current_ >= model_->rowCount()) return;
  const QModelIndex index = model_->index(current_);
  QStringList actions;
  if (hasControl(current_, Control::chat)) actions << tr("Ctrl+Return chats");
  if (hasControl(current_, Control::use)) actions << tr("Ctrl+Return uses it in the project");
  if (hasControl(current_, Control::edit)) actions << tr("F2 edits");
  if (hasControl(current_, Control::remove)) actions << tr("Delete deletes");
  // Screen readers hear the current card, with what the keys do on it, through the list's description.
  setAccessibleDescription(index.data(Qt::AccessibleTextRole).toString() + QStringLiteral(". ") +
                           actions.join(QStringLiteral(", ")));
  announcePaintedItems(this, current_);
}

}  // namespace hv
