#include "notes/ui/skill_controls.h"

#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hv::skills {

namespace {

const QString kSkillDocSvg = QStringLiteral(
    R"(<path class="s" d="M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1zM14 3v5h5M8 13h8M8 17h6"/>)");
const QString kSkillImageSvg = QStringLiteral(
    R"(<rect class="s" x="3" y="4" width="18" height="16" rx="2"/><circle class="s" cx="9" cy="10" r="2"/><path class="s" d="M21 16l-5-5-9 9"/>)");
const QString kSkillCodeSvg = QStringLiteral(R"(<path class="s" d="M9 7l-5 5 5 5M15 7l5 5-5 5"/>)");
const QString kSkillFileSvg =
    QStringLiteral(R"(<path class="s" d="M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1zM14 3v5h5"/>)");
const QString kSkillCopySvg = QStringLiteral(
    R"(<rect class="s" x="8" y="8" width="12" height="12" rx="2"/><path class="s" d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3"/>)");
const QString kSkillSaveSvg = QStringLiteral(
    R"(<path class="s" d="M5 4h11l4 4v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1zM8 4v5h7V4M8 20v-6h8v6"/>)");
const QString kSkillTrashSvg =
    QStringLiteral(R"(<path class="s" d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)");
const QString kSkillPencilSvg = QStringLiteral(R"(<path class="s" d="M4 20h4L19 9l-4-4L4 16v4zM13 7l4 4"/>)");
const QString kSkillWarningSvg = QStringLiteral(R"(<path class="s" d="M12 3l10 18H2L12 3zM12 10v5M12 18v.5"/>)");
const QString kSkillPlusSvg = QStringLiteral(R"(<path class="s" d="M12 5v14M5 12h14"/>)");

constexpr int kSkillCardPadding = 12;

}  // namespace

QIcon skillIcon(SkillIcon icon, int size, const QColor& color) {
  switch (icon) {
    case SkillIcon::Sparkle:
      return glyphIcon(GlyphIcon::Sparkle, size, color);
    case SkillIcon::Robot:
      return glyphIcon(GlyphIcon::SmartToy, size, color);
    case SkillIcon::Error:
      return glyphIcon(GlyphIcon::ErrorOutline, size, color);
    case SkillIcon::Document:
      return lineIcon(kSkillDocSvg, size, color);
    case SkillIcon::Image:
      return lineIcon(kSkillImageSvg, size, color);
    case SkillIcon::Code:
      return lineIcon(kSkillCodeSvg, size, color);
    case SkillIcon::File:
      return lineIcon(kSkillFileSvg, size, color);
    case SkillIcon::Copy:
      return lineIcon(kSkillCopySvg, size, color);
    case SkillIcon::Save:
      return lineIcon(kSkillSaveSvg, size, color);
    case SkillIcon::Trash:
      return lineIcon(kSkillTrashSvg, size, color);
    case SkillIcon::Pencil:
      return lineIcon(kSkillPencilSvg, size, color);
    case SkillIcon::Warning:
      return lineIcon(kSkillWarningSvg, size, color);
    case SkillIcon::Plus:
      return lineIcon(kSkillPlusSvg, size, color);
  }
  return {};
}

QColor skillCardText(bool isDark) { return isDark ? QColor(0xFFE2E4EA) : QColor(0xFF1E2128); }
QColor skillCardMuted(bool isDark) { return isDark ? QColor(0xFF9AA0AC) : QColor(0xFF636878); }

// ---- _IconBtn --------------------------------------------------------------------------

_IconBtn::_IconBtn(QIcon icon, const QString& tooltip, QWidget* parent) : QAbstractButton(parent) {
  setIcon(icon);
  setIconSize(QSize(17, 17));
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
}

void _IconBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  if (hovered_ || isDown() || hasFocus()) {
    p.setPen(hasFocus() ? QPen(AppTheme::primary(dark), 1) : Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  icon().paint(&p, QRect(6, 6, 17, 17));
}

void _IconBtn::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _IconBtn::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// ---- _FooterBtn ------------------------------------------------------------------------

_FooterBtn::_FooterBtn(std::function<QIcon(const QColor&)> icon, const QString& label, const QString& tooltip,
                       QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
  setText(label);
  setToolTip(tooltip);
  setAccessibleName(label);
  setAccessibleDescription(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) onTap_();
  });
}

void _FooterBtn::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  updateGeometry();
  update();
}

void _FooterBtn::setColors(QColor active, QColor inactive) {
  activeColor_ = std::move(active);
  inactiveColor_ = std::move(inactive);
  update();
}

void _FooterBtn::setAction(std::function<void()> onTap) { onTap_ = std::move(onTap); }

QColor _FooterBtn::drawnColor() const { return active_ ? activeColor_ : withOpacity(inactiveColor_, 0.5); }

QFont _FooterBtn::labelFont() const {
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(active_ ? QFont::DemiBold : QFont::Normal);
  return f;
}

QSize _FooterBtn::sizeHint() const {
  const QFontMetrics fm(labelFont());
  return {8 + 14 + 5 + fm.horizontalAdvance(text()) + 8, std::max(26, fm.height() + 8)};
}

void _FooterBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  if (underMouse() || hasFocus()) {
    p.setPen(hasFocus() ? QPen(AppTheme::primary(dark), 1) : Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  const QColor color = drawnColor();
  const int iconTop = (height() - 14) / 2;
  icon_(color).paint(&p, QRect(8, iconTop, 14, 14));
  p.setFont(labelFont());
  p.setPen(color);
  p.drawText(QRect(8 + 14 + 5, 0, width() - 27, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- _CategoryBadge --------------------------------------------------------------------

_CategoryBadge::_CategoryBadge(const QString& category, bool isDark, QWidget* parent)
    : QLabel(category, parent), isDark_(isDark) {
  setTextFormat(Qt::PlainText);
  setContentsMargins(6, 1, 6, 1);
  QFont f = font();
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, AppTheme::secondary(isDark));
  setPalette(pal);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAccessibleName(tr("Category %1").arg(category));
}

void _CategoryBadge::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::secondary(isDark_), 0.14));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
  }
  QLabel::paintEvent(event);
}

QString categoryChipLabel(const QString& label) {
  return label == QLatin1String("all") ? label : QLatin1Char('#') + label;
}

WsFilterChipWidget* makeCategoryChip(const QString& label, bool selected, std::function<void()> onTap,
                                     QWidget* parent) {
  auto* chip = new WsFilterChipWidget({categoryChipLabel(label), selected, std::move(onTap)}, parent);
  chip->setAccessibleName(label == QLatin1String("all") ? QObject::tr("All categories")
                                                        : QObject::tr("Category %1").arg(label));
  return chip;
}

// ---- _SkillCard ------------------------------------------------------------------------

_SkillCard::_SkillCard(SkillRecord skill, bool isDark, std::function<void()> onTap, std::function<void()> onDelete,
                       QWidget* parent)
    : QAbstractButton(parent),
      skill_(std::move(skill)),
      isDark_(isDark),
      onDelete_(std::move(onDelete)),
      delete_(new _IconBtn(glyphIcon(GlyphIcon::Close, 17, withOpacity(AppTheme::danger(isDark), 0.65)),
                           tr("Delete skill"), this)) {
  setObjectName(QStringLiteral("skillCard-") + skill_.name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Skill %1").arg(skill_.name));
  setAccessibleDescription(skill_.description);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  delete_->setAccessibleName(tr("Delete skill %1").arg(skill_.name));
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    if (onDelete_) onDelete_();
  });

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(kSkillCardPadding, kSkillCardPadding, kSkillCardPadding, kSkillCardPadding);
  col->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  auto* spark = new QLabel(this);
  spark->setFixedSize(22, 22);
  spark->setAlignment(Qt::AlignCenter);
  spark->setPixmap(skillIcon(SkillIcon::Sparkle, 13, AppTheme::primary(isDark)).pixmap(13, 13));
  spark->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;")
                           .arg(withOpacity(AppTheme::primary(isDark), 0.15).name(QColor::HexArgb)));
  top->addWidget(spark);
  top->addWidget(new _CategoryBadge(skill_.category, isDark, this));
  top->addStretch(1);
  top->addSpacing(22);  // room for the delete cross
  col->addLayout(top);

  auto* name = new QLabel(skill_.name, this);
  name->setObjectName(QStringLiteral("skillCardName"));
  name->setTextFormat(Qt::PlainText);
  name->setWordWrap(true);
  QFont bold = name->font();
  bold.setWeight(QFont::Bold);
  name->setFont(bold);
  QPalette namePal = name->palette();
  namePal.setColor(QPalette::WindowText, skillCardText(isDark));
  name->setPalette(namePal);
  col->addWidget(name);

  if (!skill_.description.isEmpty()) {
    description_ = new QLabel(skill_.description, this);
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    QFont small = description_->font();
    small.setPixelSize(11);
    description_->setFont(small);
    QPalette pal = description_->palette();
    pal.setColor(QPalette::WindowText, skillCardMuted(isDark));
    description_->setPalette(pal);
    col->addWidget(description_);
  }
  if (!skill_.persisted) {
    inMemory_ = new QWidget(this);
    inMemory_->setToolTip(tr("In-memory only — will not survive restart"));
    auto* row = new QHBoxLayout(inMemory_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor orange = withOpacity(QColor(0xFFFF9800), 0.8);
    auto* icon = new QLabel(inMemory_);
    icon->setPixmap(skillIcon(SkillIcon::Warning, 12, orange).pixmap(12, 12));
    row->addWidget(icon);
    auto* text = new QLabel(tr("in-memory"), inMemory_);
    QFont small = text->font();
    small.setPixelSize(11);
    text->setFont(small);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, orange);
    text->setPalette(pal);
    row->addWidget(text);
    row->addStretch(1);
    col->addWidget(inMemory_);
  }
}

QSize _SkillCard::sizeHint() const { return {240, heightForWidth(240)}; }

QSize _SkillCard::minimumSizeHint() const { return {120, heightForWidth(240)}; }

int _SkillCard::heightForWidth(int width) const {
  return layout() ? layout()->totalHeightForWidth(width) : QAbstractButton::heightForWidth(width);
}

void _SkillCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
  // A soft shadow under the card.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, int(255 * (isDark_ ? 0.25 : 0.08))));
  p.drawRoundedRect(r.translated(0, 1.5), 10, 10);
  p.setBrush(AppTheme::noteCardColor(skill_.name, isDark_));
  const QColor border = withOpacity(AppTheme::noteBorderColor(skill_.name, isDark_), 0.5);
  p.setPen(hasFocus() ? QPen(AppTheme::primary(isDark_), 1.5) : QPen(border, 1));
  p.drawRoundedRect(r, 10, 10);
}

void _SkillCard::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  delete_->move(width() - delete_->width() - 4, 4);
  delete_->raise();
}

void _SkillCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    if (onDelete_) onDelete_();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace hv::skills
