#include "notes/ui/tag_widgets.h"

#include "core/log.h"
#include "core/private_log.h"
#include "notes/tags_cubit.h"
#include "notes/ui/tag_explorer_overlay.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {
const QString kTagCloudLabelSvg = QStringLiteral(
    R"(<path class="s" d="M3 12V4a1 1 0 0 1 1-1h8l9 9-9 9-9-9z"/><circle class="s" cx="7.5" cy="7.5" r="1.5"/>)");
}  // namespace

void openTagExplorer(QWidget* from, const QString& tag) {
  hvPrivateLog("TagExplorer") << "opening tag: " << tag;
  TagExplorerOverlay::show(from, tag);
}

// ---- _TagCloudChip -------------------------------------------------------------------

_TagCloudChip::_TagCloudChip(const TagSummary& tag, QWidget* parent)
    : QAbstractButton(parent), count_(QString::number(tag.count)) {
  setText(tag.name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Tag %1, %n item(s)", nullptr, tag.count).arg(tag.name));
  setToolTip(tr("Show items tagged %1").arg(tag.name));
}

QColor _TagCloudChip::nameColor() const {
  // The tag's own colour; a shade darker on the light palette so the name stays readable.
  const QColor own = _tagColor(text());
  return AppTheme::isDark(this) ? own : own.darker(150);
}

QFont _TagCloudChip::chipFont() const {
  QFont f = font();
  f.setPixelSize(12);
  return f;
}

QSize _TagCloudChip::sizeHint() const {
  const QFontMetrics fm(chipFont());
  QFont small = chipFont();
  small.setPixelSize(10);
  const int badge = QFontMetrics(small).horizontalAdvance(count_) + 10;
  return {10 + fm.horizontalAdvance(text()) + 6 + badge + 6, std::max(24, fm.height() + 8)};
}

void _TagCloudChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(hasFocus() ? AppTheme::primary(dark) : AppTheme::border(dark), 1));
  p.setBrush(underMouse() ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const QFont f = chipFont();
  const QFontMetrics fm(f);
  p.setFont(f);
  p.setPen(nameColor());
  const int textWidth = fm.horizontalAdvance(text());
  p.drawText(QRect(10, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  QFont small = f;
  small.setPixelSize(10);
  const int badgeWidth = QFontMetrics(small).horizontalAdvance(count_) + 10;
  const QRectF badge(10 + textWidth + 6, (height() - 16) / 2.0, badgeWidth, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(AppTheme::secondary(dark), 0.15));
  p.drawRoundedRect(badge, 8, 8);
  p.setFont(small);
  p.setPen(AppTheme::secondary(dark));
  p.drawText(badge, Qt::AlignCenter, count_);
}

// ---- TagChip -------------------------------------------------------------------------

TagChip::TagChip(QString tag, std::function<void()> onDeleted, QWidget* parent)
    : QWidget(parent),
      tag_(std::move(tag)),
      onDeleted_(std::move(onDeleted)),
      label_(new QToolButton(this)),
      remove_(new QToolButton(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 1, 3, 1);
  row->setSpacing(2);
  label_->setText(tag_);
  label_->setAutoRaise(true);
  label_->setCursor(Qt::PointingHandCursor);
  label_->setAccessibleName(tr("Tag %1").arg(tag_));
  label_->setToolTip(tr("Show items tagged %1").arg(tag_));
  remove_->setAutoRaise(true);
  remove_->setIconSize(QSize(12, 12));
  remove_->setCursor(Qt::PointingHandCursor);
  remove_->setToolTip(tr("Remove tag"));
  remove_->setAccessibleName(tr("Remove tag %1").arg(tag_));
  row->addWidget(label_);
  row->addWidget(remove_);
  connect(label_, &QToolButton::clicked, this, [this] { openTagExplorer(this, tag_); });
  connect(remove_, &QToolButton::clicked, this, [this] {
    if (onDeleted_) onDeleted_();
  });
  restyle();
}

void TagChip::restyle() {
  // On the light palette the tag's colour is darkened so its text stays readable.
  // On the light palette the text is a shade darker so it stays readable; fill and
  // border keep the tag's own colour.
  const QColor own = _tagColor(tag_);
  const QColor color = AppTheme::isDark(this) ? own : own.darker(130);
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  label_->setFont(f);
  label_->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;padding:0;}").arg(color.name()));
  QColor faded = color;
  faded.setAlphaF(0.8);
  remove_->setIcon(glyphIcon(GlyphIcon::Close, 12, faded));
}

void TagChip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
  QWidget::changeEvent(event);
}

void TagChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = _tagColor(tag_);
  QColor fill = color;
  fill.setAlphaF(0.12);
  QColor border = color;
  border.setAlphaF(0.35);
  QPainterPath path;
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  p.fillPath(path, fill);
  p.setPen(QPen(border, 1));
  p.drawPath(path);
}

// ---- TagCloudPanel -------------------------------------------------------------------

TagCloudPanel::TagCloudPanel(TagsCubit* tags, QWidget* parent)
    : QWidget(parent),
      tags_(tags),
      spinner_(new ProgressRing(this, 16)),
      cloud_(new QWidget(this)),
      refresh_(new QToolButton(cloud_)),
      chips_(new QWidget(cloud_)),
      flow_(new FlowLayout(chips_, 6, 6)) {
  setObjectName(QStringLiteral("TagCloudPanel"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(spinner_, 0, Qt::AlignHCenter);
  col->addWidget(cloud_);
  auto* cloudCol = new QVBoxLayout(cloud_);
  cloudCol->setContentsMargins(0, 8, 0, 0);
  cloudCol->setSpacing(6);
  auto* line = new QFrame(cloud_);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  cloudCol->addWidget(line);
  auto* head = new QHBoxLayout();
  head->setSpacing(6);
  labelIcon_ = new QLabel(cloud_);
  head->addWidget(labelIcon_);
  title_ = new QLabel(tr("Tag Cloud"), cloud_);
  QFont bold = title_->font();
  bold.setWeight(QFont::DemiBold);
  title_->setFont(bold);
  head->addWidget(title_);
  head->addStretch(1);
  refresh_->setAutoRaise(true);
  refresh_->setToolTip(tr("Refresh tags"));
  refresh_->setAccessibleName(tr("Refresh tags"));
  refresh_->setIconSize(QSize(16, 16));
  head->addWidget(refresh_);
  cloudCol->addLayout(head);
  cloudCol->addWidget(chips_);
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (tags_) [[maybe_unused]]
      auto t = tags_->load();
  });
  if (tags_) connect(tags_, &CubitBase::changed, this, &TagCloudPanel::render);
  // The icon and the chips' colours are made for one look: made again for the other.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    shownKeys_.clear();
    render();
  });
  render();
}

QStringList TagCloudPanel::shownTags() const { return shown_; }

bool TagCloudPanel::showsSpinner() const { return !spinner_->isHidden(); }

void TagCloudPanel::render() {
  const bool dark = AppTheme::isDark(this);
  refresh_->setIcon(glyphIcon(GlyphIcon::Refresh, 16, AppTheme::muted(dark)));
  labelIcon_->setPixmap(lineIconPixmap(kTagCloudLabelSvg, 14, AppTheme::muted(dark)));
  QPalette titlePal = title_->palette();
  titlePal.setColor(QPalette::WindowText, AppTheme::muted(dark));
  title_->setPalette(titlePal);
  const TagsState state = tags_ ? tags_->state() : TagsState(TagsInitial{});
  spinner_->setVisible(std::holds_alternative<TagsLoading>(state));
  QList<TagSummary> next;
  if (const auto* loaded = std::get_if<TagsLoaded>(&state)) next = loaded->tags.mid(0, kMaxTags);
  QStringList names;
  for (const TagSummary& t : next) names << t.name + QLatin1Char('\x1f') + QString::number(t.count);
  cloud_->setVisible(!next.isEmpty());
  if (names == shownKeys_) return;
  shownKeys_ = names;
  shown_.clear();
  while (QLayoutItem* item = flow_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const TagSummary& tag : next) {
    shown_ << tag.name;
    auto* chip = new _TagCloudChip(tag, chips_);
    const QString name = tag.name;
    connect(chip, &QAbstractButton::clicked, this, [this, name] {
      openTagExplorer(this, name);
      emit tagOpened(name);
    });
    flow_->addWidget(chip);
  }
}

}  // namespace hv
