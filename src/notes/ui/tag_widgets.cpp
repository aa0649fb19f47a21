#include "notes/ui/tag_widgets.h"

#include "core/log.h"
#include "core/private_log.h"
#include "notes/tags_cubit.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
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

void openTagExplorer(QWidget* from, const QString& tag) {
  Q_UNUSED(from);
  // The explorer comes with the notes, skills and tags screens.
  hvLog("TagExplorer") << "the tag explorer is not available in this build";
  hvPrivateLog("TagExplorer") << "asked for tag: " << tag;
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
  const QColor own = AppTheme::agentColor(tag_);
  const QColor color = AppTheme::isDark(this) ? own : own.darker(150);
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
  const QColor color = AppTheme::agentColor(tag_);
  QColor fill = color;
  fill.setAlphaF(0.12);
  QColor border = color;
  border.setAlphaF(0.4);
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
  auto* title = new QLabel(tr("Tag Cloud"), cloud_);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  head->addWidget(title);
  refresh_->setAutoRaise(true);
  refresh_->setToolTip(tr("Refresh tags"));
  refresh_->setAccessibleName(tr("Refresh tags"));
  refresh_->setIconSize(QSize(16, 16));
  head->addWidget(refresh_);
  head->addStretch(1);
  cloudCol->addLayout(head);
  cloudCol->addWidget(chips_);
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (tags_) [[maybe_unused]]
      auto t = tags_->load();
  });
  if (tags_) connect(tags_, &CubitBase::changed, this, &TagCloudPanel::render);
  // The icon and the chips' colours are made for one look: made again for the other.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    shown_.clear();
    render();
  });
  render();
}

QStringList TagCloudPanel::shownTags() const { return shown_; }

bool TagCloudPanel::showsSpinner() const { return !spinner_->isHidden(); }

void TagCloudPanel::render() {
  refresh_->setIcon(glyphIcon(GlyphIcon::Refresh, 16, AppTheme::muted(AppTheme::isDark(this))));
  const TagsState state = tags_ ? tags_->state() : TagsState(TagsInitial{});
  spinner_->setVisible(std::holds_alternative<TagsLoading>(state));
  QStringList next;
  if (const auto* loaded = std::get_if<TagsLoaded>(&state)) {
    for (const TagSummary& t : loaded->tags) {
      if (next.size() >= kMaxTags) break;
      next << t.name;
    }
  }
  cloud_->setVisible(!next.isEmpty());
  if (next == shown_) return;
  shown_ = next;
  while (QLayoutItem* item = flow_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const QString& name : shown_) {
    auto* chip = new QToolButton(chips_);
    chip->setText(name);
    chip->setAutoRaise(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setAccessibleName(tr("Tag %1").arg(name));
    const QColor own = AppTheme::agentColor(name);
    const QColor color = AppTheme::isDark(this) ? own : own.darker(150);
    QColor fill = own;
    fill.setAlphaF(0.12);
    chip->setStyleSheet(QStringLiteral("QToolButton{color:%1;background:%2;border:1px solid %3;border-radius:10px;"
                                       "padding:2px 8px;}")
                            .arg(color.name(), fill.name(QColor::HexArgb), color.name()));
    connect(chip, &QToolButton::clicked, this, [this, name] {
      openTagExplorer(this, name);
      emit tagOpened(name);
    });
    flow_->addWidget(chip);
  }
}

}  // namespace hv
