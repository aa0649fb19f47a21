#include "workspace/workspace_tabs.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

WorkspaceIcon subHeaderIcon(int tab) {
  switch (tab) {
    case 2:
      return WorkspaceIcon::Plans;
    case 3:
      return WorkspaceIcon::Notes;
    case 4:
      return WorkspaceIcon::Tasks;
    case 5:
      return WorkspaceIcon::Groups;
    case 6:
      return WorkspaceIcon::Skills;
    default:
      return WorkspaceIcon::Agents;
  }
}

QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

constexpr int kTabIcon = 14;
constexpr int kTabGap = 5;
constexpr int kTabPad = 10;
constexpr int kDot = 6;

}  // namespace

// ---- _WorkspaceTab -----------------------------------------------------------------------

_WorkspaceTab::_WorkspaceTab(WorkspaceIcon icon, QString label, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), label_(std::move(label)), fade_(new QVariantAnimation(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // A page tab to screen readers, selected while its page shows.
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::PageTab));
  fade_->setDuration(130);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    selection_ = v.toReal();
    update();
  });
  refreshAccessible();
}

void _WorkspaceTab::setDark(bool isDark) {
  if (isDark_ == isDark) return;
  isDark_ = isDark;
  update();
}

void _WorkspaceTab::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  fade_->stop();
  if (isVisible()) {
    fade_->setStartValue(selection_);
    fade_->setEndValue(selected ? 1.0 : 0.0);
    fade_->start();
  } else {
    selection_ = selected ? 1.0 : 0.0;
  }
  QFont f = font();
  f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
  setFont(f);
  updateGeometry();
  update();
  refreshAccessible();
}

void _WorkspaceTab::setShowDot(bool showDot) {
  if (showDot_ == showDot) return;
  showDot_ = showDot;
  updateGeometry();
  update();
  refreshAccessible();
}

void _WorkspaceTab::setLabel(const QString& label) {
  if (label_ == label) return;
  label_ = label;
  updateGeometry();
  update();
  refreshAccessible();
}

void _WorkspaceTab::setMaxLabelWidth(int width) {
  maxLabelWidth_ = width;
  updateGeometry();
}

QString _WorkspaceTab::shownLabel() const {
  QFont f = font();
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  return maxLabelWidth_ > 0 ? fm.elidedText(label_, Qt::ElideRight, maxLabelWidth_) : label_;
}

QSize _WorkspaceTab::sizeHint() const {
  QFont f = font();
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  int w = kTabPad + kTabIcon + kTabGap + fm.horizontalAdvance(shownLabel()) + kTabPad;
  if (showDot_) w += kDot + 4;
  return {w, 38};
}

void _WorkspaceTab::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = mix(AppTheme::muted(isDark_), AppTheme::primary(isDark_), selection_);
  if (underMouse() && !selected_) p.fillRect(rect(), AppTheme::cardHover(isDark_));
  int x = kTabPad;
  const int mid = height() / 2;
  workspaceIcon(icon_, kTabIcon, colour).paint(&p, QRect(x, mid - kTabIcon / 2, kTabIcon, kTabIcon));
  x += kTabIcon + kTabGap;
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(QFont::Weight(paintedWeight()));
  p.setFont(f);
  p.setPen(colour);
  const QString text = shownLabel();
  const int textWidth = QFontMetrics(f).horizontalAdvance(text);
  p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  x += textWidth + 4;
  if (showDot_) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::danger(isDark_));
    p.drawEllipse(QRect(x, mid - kDot / 2 - 4, kDot, kDot));
  }
  if (selection_ > 0) {
    QColor line = AppTheme::primary(isDark_);
    line.setAlphaF(selection_);
    p.fillRect(QRect(0, height() - 2, width(), 2), line);
  }
  if (showsFocusIndicator(this)) {
    QPen ring(AppTheme::primary(isDark_), 1.5);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect().adjusted(1, 4, -1, -4), 4, 4);
  }
}

int _WorkspaceTab::paintedWeight() const {
  return int(std::lround(QFont::Normal + (QFont::DemiBold - QFont::Normal) * selection_));
}

void _WorkspaceTab::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
    // The row's tabs, closable ones included (they sit inside a _FileTab), left to right.
    QWidget* row = parentWidget();
    if (qobject_cast<_FileTab*>(row)) row = row->parentWidget();
    if (!row) return;
    QList<_WorkspaceTab*> tabs;
    for (auto* tab : row->findChildren<_WorkspaceTab*>()) {
      if (tab->isVisibleTo(row) && tab->isEnabled()) tabs << tab;
    }
    std::sort(tabs.begin(), tabs.end(), [row](const QWidget* a, const QWidget* b) {
      return a->mapTo(row, QPoint(0, 0)).x() < b->mapTo(row, QPoint(0, 0)).x();
    });
    const auto at = tabs.indexOf(this);
    const auto next = at + (event->key() == Qt::Key_Right ? 1 : -1);
    if (at >= 0 && next >= 0 && next < tabs.size()) tabs[next]->setFocus(Qt::TabFocusReason);
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void _WorkspaceTab::refreshAccessible() {
  setAccessibleName(label_);
  setAccessibleSelected(this, selected_);
  QStringList notes;
  if (showDot_) notes << tr("needs attention");
  setAccessibleDescription(notes.join(QStringLiteral(", ")));
  setToolTip(maxLabelWidth_ > 0 ? label_ : QString());
}

// ---- _FileTab ----------------------------------------------------------------------------

_FileTab::_FileTab(WorkspaceIcon icon, QString label, QString closeTooltip, QWidget* parent)
    : QWidget(parent), tab_(new _WorkspaceTab(icon, std::move(label), this)), close_(new QToolButton(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 6, 0);
  row->setSpacing(0);
  tab_->setMaxLabelWidth(160);
  row->addWidget(tab_);
  close_->setAutoRaise(true);
  close_->setToolTip(closeTooltip);
  close_->setAccessibleName(closeTooltip);
  close_->setIconSize(QSize(12, 12));
  close_->setFixedSize(18, 18);
  row->addWidget(close_);
  setDark(false);
  connect(tab_, &QAbstractButton::clicked, this, &_FileTab::tapped);
  connect(close_, &QToolButton::clicked, this, &_FileTab::closeRequested);
}

void _FileTab::setDark(bool isDark) {
  isDark_ = isDark;
  tab_->setDark(isDark);
  close_->setIcon(workspaceIcon(WorkspaceIcon::Close, 12, AppTheme::iconMuted(isDark)));
}

// ---- _TabSubHeader -----------------------------------------------------------------------

_TabSubHeader::_TabSubHeader(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), title_(new QLabel(this)), add_(new QPushButton(this)) {
  setFixedHeight(36);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 10, 1);
  row->setSpacing(6);
  row->addWidget(icon_);
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  row->addWidget(title_);
  row->addStretch(1);
  add_->setCursor(Qt::PointingHandCursor);
  // The small button: the app's normal one (11-pixel padding) is taller than the bar and
  // came out cut off.
  add_->setProperty("hvSize", QStringLiteral("small"));
  QFont af = add_->font();
  af.setPixelSize(12);
  af.setWeight(QFont::DemiBold);
  add_->setFont(af);
  row->addWidget(add_);
  connect(add_, &QPushButton::clicked, this, &_TabSubHeader::addRequested);
}

QString _TabSubHeader::titleOf(int tabIndex) {
  switch (tabIndex) {
    case 2:
      return tr("Plans");
    case 3:
      return tr("Notes");
    case 4:
      return tr("Tasks");
    case 5:
      return tr("Groups");
    case 6:
      return tr("Skills");
    case 7:
      return tr("Agents");
    default:
      return {};
  }
}

QString _TabSubHeader::title() const { return title_->text(); }

void _TabSubHeader::show(int tabIndex, bool isDark, bool withAdd) {
  isDark_ = isDark;
  const QString title = titleOf(tabIndex);
  title_->setText(title);
  QPalette pal = title_->palette();
  pal.setColor(QPalette::WindowText, AppTheme::onBg(isDark));
  title_->setPalette(pal);
  icon_->setPixmap(workspaceIcon(subHeaderIcon(tabIndex), 16, AppTheme::onBg(isDark)).pixmap(16, 16));
  const QString item = title.endsWith(QLatin1Char('s')) ? title.chopped(1) : title;
  add_->setText(item);
  add_->setIcon(workspaceIcon(WorkspaceIcon::Plus, 14, AppTheme::primary(isDark)));
  add_->setAccessibleName(tr("Add %1").arg(item.toLower()));
  add_->setVisible(withAdd);
  QWidget::show();
  update();
}

void _TabSubHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppTheme::panelBg(isDark_));
  p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::border(isDark_));
}

}  // namespace hv
