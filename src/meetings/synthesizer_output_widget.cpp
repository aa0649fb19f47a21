#include "meetings/synthesizer_output_widget.h"

#include "meetings/meeting_icons.h"
#include "meetings/synthesizer_sections.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

using synthesizer::_SectionType;
using synthesizer::_str;
using synthesizer::_SynthSection;

// The section colours are fixed: a reply reads the same in every theme.
constexpr QRgb kSynthBlue = 0xFF2196F3;
constexpr QRgb kSynthOrange = 0xFFFF9800;
constexpr QRgb kSynthGreen = 0xFF4CAF50;
constexpr QRgb kSynthPurple = 0xFF9C27B0;
constexpr QRgb kSynthRed = 0xFFF44336;
constexpr QRgb kSynthGrey = 0xFF9E9E9E;
constexpr QRgb kSynthSummaryPurple = 0xFF7B1FA2;
constexpr qint64 kCopiedMs = 2000;

/// The colour of a priority badge: high red, medium orange, low green, else grey.
QColor _priorityColor(const QString& priority) {
  const QString p = priority.toUpper();
  if (p == QLatin1String("HIGH")) return QColor::fromRgba(kSynthRed);
  if (p == QLatin1String("MEDIUM")) return QColor::fromRgba(kSynthOrange);
  if (p == QLatin1String("LOW")) return QColor::fromRgba(kSynthGreen);
  return QColor::fromRgba(kSynthGrey);
}

QLabel* synthLabel(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

QFont synthFont(const QFont& base, double scale, int weight, double spacing = 0) {
  QFont f = base;
  if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * scale);
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return f;
}

/// A card of one section: tinted fill, thin outline, the icon and title in the section's
/// colour over its body.
class _SectionCard : public QWidget {
 public:
  _SectionCard(MeetingIcon icon, QRgb color, const QString& title, bool isDark, QWidget* parent)
      : QWidget(parent), color_(QColor::fromRgba(color)), isDark_(isDark), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("SynthSectionCard"));
    setAccessibleName(title);
    column_->setContentsMargins(12, 10, 12, 10);
    column_->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(meetingPixmap(icon, 16, color_, devicePixelRatioF()));
    head->addWidget(glyph);
    auto* label = synthLabel(title, color_, this);
    label->setWordWrap(false);
    label->setFont(synthFont(label->font(), 1.0, QFont::Bold, 0.3));
    head->addWidget(label, 1);
    column_->addLayout(head);
  }
  void addBody(QWidget* body) { column_->addWidget(body); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(color_, isDark_ ? 0.25 : 0.20), 0.8));
    p.setBrush(withOpacity(color_, isDark_ ? 0.07 : 0.05));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);
  }

 private:
  QColor color_;
  bool isDark_;
  QVBoxLayout* column_;
};

struct ItemRowLook {
  int index = 0;
  QRgb color = kSynthGrey;
  bool isDark = false;
  QString title;
  QString subtitle;
  QString badge;
  std::optional<QColor> badgeColor;
};

/// One numbered item of a section: a hairline above, the number in a tinted circle, the
/// title with its badge and the subtitle under it.
class _ItemRow : public QWidget {
 public:
  static constexpr int kCircle = 22;

  _ItemRow(const ItemRowLook& look, QWidget* parent) : QWidget(parent), color_(QColor::fromRgba(look.color)) {
    number_ = look.index + 1;
    QStringList spoken{QString::number(number_) + QStringLiteral(". ") + look.title};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kCircle + 10, 8, 0, 4);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* title = synthLabel(look.title, look.isDark ? QColor(Qt::white) : QColor::fromRgba(0xDD000000), this);
    title->setFont(synthFont(title->font(), 1.0, QFont::DemiBold));
    line->addWidget(title, 1);
    if (!look.badge.isEmpty()) {
      const QColor badge = look.badgeColor.value_or(color_);
      auto* chip = new QLabel(look.badge, this);
      chip->setTextFormat(Qt::PlainText);
      chip->setFont(synthFont(chip->font(), 0.78, QFont::Bold, 0.4));
      chip->setStyleSheet(QStringLiteral("QLabel{color:%1;background-color:%2;border:1px solid %3;border-radius:4px;"
                                         "padding:1px 6px;}")
                              .arg(badge.name(QColor::HexArgb), withOpacity(badge, 0.12).name(QColor::HexArgb),
                                   withOpacity(badge, 0.30).name(QColor::HexArgb)));
      line->addWidget(chip, 0, Qt::AlignTop);
      spoken << look.badge;
    }
    column->addLayout(line);
    if (!look.subtitle.isEmpty()) {
      column->addWidget(synthLabel(look.subtitle, AppTheme::muted(look.isDark), this));
      spoken << look.subtitle;
    }
    row->addLayout(column, 1);
    setAccessibleName(spoken.join(QStringLiteral(" — ")));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(color_, 0.12), 0));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    const QRectF circle(0, 8, kCircle, kCircle);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color_, 0.12));
    p.drawEllipse(circle);
    QFont f = synthFont(font(), 0.8, QFont::Bold);
    p.setFont(f);
    p.setPen(color_);
    p.drawText(circle, Qt::AlignCenter, QString::number(number_));
  }

 private:
  QColor color_;
  int number_ = 1;
};

struct SectionLook {
  MeetingIcon icon;
  QRgb color;
  QString name;
};

SectionLook lookOf(_SectionType type) {
  switch (type) {
    case _SectionType::plans:
      return {MeetingIcon::Map, kSynthBlue, QStringLiteral("Plans")};
    case _SectionType::tasks:
      return {MeetingIcon::Checklist, kSynthOrange, QStringLiteral("Tasks")};
    case _SectionType::decisions:
      return {MeetingIcon::Gavel, kSynthGreen, QStringLiteral("Decisions")};
    case _SectionType::notes:
      return {MeetingIcon::StickyNote, kSynthPurple, QStringLiteral("Notes")};
    case _SectionType::microLog:
      break;
  }
  return {MeetingIcon::Summary, kSynthSummaryPurple, QStringLiteral("Summary")};
}

/// The texts of one item's row, by section.
ItemRowLook rowOf(_SectionType type, const Json& item, int index, bool isDark) {
  ItemRowLook look{.index = index, .color = lookOf(type).color, .isDark = isDark};
  switch (type) {
    case _SectionType::plans:
      look.title = _str(item, {"title", "name"});
      // An item made of text that was not JSON carries it under "text": shown as the
      // title rather than as an empty row.
      if (look.title.isEmpty()) look.title = _str(item, {"text"});
      look.subtitle = _str(item, {"description", "objectives", "objective"});
      look.badge = _str(item, {"priority"});
      look.badgeColor = _priorityColor(look.badge);
      break;
    case _SectionType::tasks:
      look.title = _str(item, {"text", "title", "description"});
      look.badge = _str(item, {"priority"});
      look.badgeColor = _priorityColor(look.badge);
      break;
    case _SectionType::decisions: {
      look.title = _str(item, {"decision", "title", "text"});
      const QString why = _str(item, {"rationale", "reason", "description"});
      if (!why.isEmpty()) look.subtitle = QStringLiteral("💡 ") + why;
      break;
    }
    case _SectionType::notes:
      look.title = _str(item, {"title", "name"});
      look.subtitle = _str(item, {"content", "description", "text"});
      break;
    case _SectionType::microLog:
      break;
  }
  return look;
}

/// The card of one section, or none when it has nothing to show.
_SectionCard* buildSection(const _SynthSection& section, bool isDark, QWidget* parent) {
  const SectionLook look = lookOf(section.type);
  if (section.type == _SectionType::microLog) {
    if (section.raw.isEmpty()) return nullptr;
    auto* card = new _SectionCard(look.icon, look.color, look.name, isDark, parent);
    auto* body = synthLabel(section.raw, isDark ? QColor::fromRgba(0xB3FFFFFF) : QColor::fromRgba(0xDD000000), card);
    body->setFont(synthFont(body->font(), 0.92, QFont::Normal));
    card->addBody(body);
    return card;
  }
  if (section.items.isEmpty()) return nullptr;
  const QString title = QStringLiteral("%1 (%2)").arg(look.name).arg(section.items.size());
  auto* card = new _SectionCard(look.icon, look.color, title, isDark, parent);
  for (int i = 0; i < section.items.size(); ++i)
    card->addBody(new _ItemRow(rowOf(section.type, section.items[i], i, isDark), card));
  return card;
}

}  // namespace

SynthesizerOutputWidget::SynthesizerOutputWidget(const QString& text, bool isDark, QWidget* parent, Clock* clock)
    : QWidget(parent), text_(text), isDark_(isDark), clock_(clock ? clock : &Clock::system()) {
  setObjectName(QStringLiteral("SynthesizerOutputWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const _SynthSection& section : synthesizer::_parseSections(text_)) {
    if (_SectionCard* card = buildSection(section, isDark_, this)) {
      cardTitles_ << card->accessibleName();
      column->addWidget(card);
    }
  }
  copy_ = new QToolButton(this);
  copy_->setAutoRaise(true);
  copy_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  copy_->setCursor(Qt::PointingHandCursor);
  copy_->setFocusPolicy(Qt::StrongFocus);
  QPalette p = copy_->palette();
  p.setColor(QPalette::ButtonText, AppTheme::muted(isDark_));
  copy_->setPalette(p);
  copy_->setFont(synthFont(copy_->font(), 0.85, QFont::Normal));
  connect(copy_, &QToolButton::clicked, this, &SynthesizerOutputWidget::copyRaw);
  column->addWidget(copy_, 0, Qt::AlignRight);
  setCopied(false);
}

SynthesizerOutputWidget::~SynthesizerOutputWidget() = default;

bool SynthesizerOutputWidget::matches(const QString& text) { return synthesizer::matches(text); }

QStringList SynthesizerOutputWidget::cardTitles() const { return cardTitles_; }

void SynthesizerOutputWidget::copyRaw() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->setText(text_);
  // Only a clipboard that took the text is reported as copied.
  if (clipboard->text() != text_) return;
  setCopied(true);
  std::erase_if(resets_, [](const TimerHandle& h) { return !h.isActive(); });
  resets_.push_back(clock_->singleShot(kCopiedMs, this, [this] { setCopied(false); }));
}

void SynthesizerOutputWidget::setCopied(bool copied) {
  const bool changed = copied != copied_;
  copied_ = copied;
  copy_->setText(copied ? tr("Copied") : tr("Copy raw"));
  copy_->setIcon(meetingIcon(copied ? MeetingIcon::Check : MeetingIcon::Copy, 14, AppTheme::muted(isDark_)));
  copy_->setAccessibleName(copy_->text());
  if (changed) emit copiedChanged(copied);
}

}  // namespace hv
