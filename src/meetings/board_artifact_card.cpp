#include "meetings/board_artifact_card.h"

#include "meetings/meeting_icons.h"
#include "meetings/meeting_pieces.h"
#include "meetings/meeting_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hv {

namespace {

MeetingIcon iconOf(ArtifactIcon icon) {
  switch (icon) {
    case ArtifactIcon::Check:
      return MeetingIcon::Check;
    case ArtifactIcon::Lightbulb:
      return MeetingIcon::Lightbulb;
    case ArtifactIcon::StickyNote:
      return MeetingIcon::StickyNote;
    case ArtifactIcon::Map:
      break;
  }
  return MeetingIcon::Map;
}

void tint(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

}  // namespace

BoardArtifactCard::BoardArtifactCard(const BoardArtifact& artifact, QWidget* parent)
    : QWidget(parent), type_(new QLabel(this)), title_(new QLabel(artifact.title, this)) {
  setObjectName(QStringLiteral("BoardArtifactCard"));
  const ArtifactTypeStyle style = artifactTypeStyle(artifact.artifactType);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 3, 0, 3);
  auto* card = new TintBox(style.color, 0.06, 0.30, false, this);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 8, 12, 10);
  column->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  auto* glyph = new QLabel(card);
  glyph->setPixmap(meetingPixmap(iconOf(style.icon), 16, style.color, devicePixelRatioF()));
  head->addWidget(glyph);
  type_->setParent(card);
  type_->setText(style.label);
  QFont bold = type_->font();
  bold.setBold(true);
  type_->setFont(bold);
  tint(type_, style.color);
  head->addWidget(type_);
  if (const std::optional<PriorityBadge> p = hv::priorityBadge(artifact.priority)) {
    badge_ = new QLabel(p->text, card);
    badge_->setObjectName(QStringLiteral("PriorityBadge"));
    QFont f = badge_->font();
    f.setBold(true);
    f.setPixelSize(10);
    badge_->setFont(f);
    QColor fill = p->color;
    fill.setAlphaF(0.15f);
    badge_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 1px 6px; }")
                              .arg(fill.name(QColor::HexArgb), p->color.name()));
    badge_->setMinimumWidth(18);
    head->addWidget(badge_);
  }
  head->addStretch(1);
  column->addLayout(head);
  title_->setParent(card);
  title_->setWordWrap(true);
  title_->setTextFormat(Qt::PlainText);
  QFont semi = title_->font();
  semi.setWeight(QFont::DemiBold);
  semi.setPointSizeF(semi.pointSizeF() * 0.92);
  title_->setFont(semi);
  column->addWidget(title_);
  setAccessibleName(
      style.label + QStringLiteral(": ") + artifact.title +
      (badge_ && !badge_->text().isEmpty() ? QStringLiteral(" (") + badge_->text() + QLatin1Char(')') : QString()));
}

QString BoardArtifactCard::typeText() const { return type_->text(); }
QString BoardArtifactCard::titleText() const { return title_->text(); }

}  // namespace hv
