#include "chat/ui/attachment_chips_row.h"

#include "chat/ui/composer_chip.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/flow_layout.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace hv {

namespace {

constexpr int kAvatar = 18;

ComposerIcon iconForType(const QString& type) {
  if (type.startsWith(QLatin1String("image/"))) return ComposerIcon::Image;
  if (type.startsWith(QLatin1String("video/"))) return ComposerIcon::Videocam;
  if (type.startsWith(QLatin1String("audio/"))) return ComposerIcon::MusicNote;
  if (type == QLatin1String("application/pdf")) return ComposerIcon::Pdf;
  return ComposerIcon::Document;
}

}  // namespace

AttachmentChipsRow::AttachmentChipsRow(QWidget* parent) : QWidget(parent) {
  layout_ = new FlowLayout(this, 6, 6);
  layout_->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setVisible(false);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &AttachmentChipsRow::rebuild);
}

QString AttachmentChipsRow::contextRefLabel(const ProjectContextRef& ref) {
  return ref.type.toLower() + QStringLiteral(": ") + ref.title;
}

QString AttachmentChipsRow::attachmentLabel(const AttachmentDraft& draft) {
  if (!draft.rejected) return draft.fileName;
  return draft.fileName + QStringLiteral(" — ") + draft.rejectReason.value_or(QStringLiteral("error"));
}

QPixmap AttachmentChipsRow::thumbnailOf(const AttachmentDraft& draft, qreal devicePixelRatio) {
  if (draft.encoding != QLatin1String("base64") || !draft.contentType.startsWith(QLatin1String("image/")) ||
      draft.content.isEmpty()) {
    return {};
  }
  const QImage image = QImage::fromData(QByteArray::fromBase64(draft.content.toLatin1()));
  if (image.isNull()) return {};
  const int side = qRound(kAvatar * devicePixelRatio);
  // Cropped to fill the square, like a cover image.
  const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QImage cover = scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
  QPixmap out(side, side);
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 3 * devicePixelRatio, 3 * devicePixelRatio);
    p.setClipPath(clip);
    p.drawImage(0, 0, cover);
  }
  out.setDevicePixelRatio(devicePixelRatio);
  return out;
}

void AttachmentChipsRow::setItems(const QList<ProjectContextRef>& contextRefs,
                                  const QList<AttachmentDraft>& attachments) {
  if (contextRefs == refs_ && attachments == attachments_ && !chips_.isEmpty()) return;
  refs_ = contextRefs;
  attachments_ = attachments;
  rebuild();
}

void AttachmentChipsRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) rebuild();
  QWidget::changeEvent(event);
}

void AttachmentChipsRow::rebuild() {
  if (layout_ == nullptr) return;
  // Later, not now: a chip's own click may be what led here.
  for (ComposerChip* chip : chips_) {
    layout_->removeWidget(chip);
    chip->hide();
    chip->deleteLater();
  }
  chips_.clear();
  setVisible(!refs_.isEmpty() || !attachments_.isEmpty());
  if (refs_.isEmpty() && attachments_.isEmpty()) return;

  const bool dark = AppTheme::isDark(this);
  const ThemeData& theme = AppTheme::themeFor(this);
  const QColor primary = AppTheme::primary(dark);
  const QColor error = AppTheme::danger(dark);
  const qreal dpr = devicePixelRatioF();

  for (int i = 0; i < refs_.size(); ++i) {
    const ProjectContextRef& ref = refs_[i];
    QColor container = theme.palette.primaryContainer.isValid() ? theme.palette.primaryContainer : primary;
    const ChipLook look{withOpacity(container, 0.3), withOpacity(primary, 0.3), AppTheme::onBg(dark),
                        AppTheme::muted(dark)};
    auto* chip = new ComposerChip(composerPixmap(iconForContextRef(ref.icon()), kAvatar, primary, dpr),
                                  contextRefLabel(ref), look, this);
    connect(chip, &ComposerChip::removeRequested, this, [this, i] { emit removeContextRef(i); });
    layout_->addWidget(chip);
    chips_.append(chip);
  }
  for (int i = 0; i < attachments_.size(); ++i) {
    const AttachmentDraft& draft = attachments_[i];
    QPixmap avatar;
    ChipLook look{AppTheme::cardBg(dark), AppTheme::border(dark), AppTheme::onBg(dark), AppTheme::muted(dark)};
    if (draft.rejected) {
      avatar = composerPixmap(ComposerIcon::Warning, kAvatar, error, dpr);
      look.border = error;
      look.text = error;
    } else {
      avatar = thumbnailOf(draft, dpr);
      if (avatar.isNull()) avatar = composerPixmap(iconForType(draft.contentType), kAvatar, AppTheme::muted(dark), dpr);
    }
    auto* chip = new ComposerChip(avatar, attachmentLabel(draft), look, this);
    connect(chip, &ComposerChip::removeRequested, this, [this, i] { emit removeAttachment(i); });
    layout_->addWidget(chip);
    chips_.append(chip);
  }
  updateGeometry();
}

}  // namespace hv
