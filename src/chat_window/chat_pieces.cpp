#include "chat_window/chat_pieces.h"

#include "shared/ui/composer_icons.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>

namespace hv {

namespace {

/// How far past the painted part an agent card is drawn: more than its corner radius and
/// shadow, so a cut-off end never shows.
constexpr qreal kCardOverdraw = 24;

QColor chatPiecesWithAlpha(QColor c, double alpha) {
  c.setAlphaF(float(c.alphaF() * alpha));
  return c;
}

// A push pin, outlined or filled (24-unit grid): a round head on a needle.
const QString kPinOutline = QStringLiteral(R"(<circle class="s" cx="12" cy="8" r="5"/><path class="s" d="M12 13v8"/>)");
const QString kPinFilled =
    QStringLiteral(R"(<circle class="f" cx="12" cy="8" r="5.5"/><path class="s" d="M12 13v8"/>)");

}  // namespace

int layoutHeightForWidth(const QLayout* layout, int width) {
  // A layout whose items have no height-for-width answers -1: its size hint holds then.
  if (layout->hasHeightForWidth()) return layout->totalHeightForWidth(width);
  return layout->totalSizeHint().height();
}

// ---- Pulse ----

Pulse::Pulse(QWidget* widget, Clock& clock, int periodMs)
    : clock_(clock), startMs_(clock.nowMs()), periodMs_(periodMs) {
  // A repaint a few times per period is smooth enough for a soft fade.
  timer_ = clock.every(50, widget, [widget] { widget->update(); });
}

double Pulse::opacity() const {
  const qint64 t = (clock_.nowMs() - startMs_) % (2 * qint64(periodMs_));
  const double phase = t < periodMs_ ? double(t) / periodMs_ : 2.0 - double(t) / periodMs_;
  return 0.5 + 0.5 * phase;
}

// ---- AgentCardHeader ----

AgentCardHeader::AgentCardHeader(const QString& name, bool animated, Clock& clock, QWidget* parent)
    : QWidget(parent), name_(name) {
  if (animated) pulse_ = std::make_unique<Pulse>(this, clock, 700);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(name);
  setFont(AppTheme::ui(QColor(), 11.5, {.fontWeight = 600, .letterSpacing = 0.2}).font(font()));
}

void AgentCardHeader::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  setAccessibleName(name);
  update();
}

QSize AgentCardHeader::sizeHint() const { return {20 + 7 + fontMetrics().horizontalAdvance(name_), 20}; }

void AgentCardHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity());
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainterPath square;
  square.addRoundedRect(QRectF(0, 0, 20, 20), 6, 6);
  p.fillPath(square, chatPiecesWithAlpha(primary, 0.12));
  p.drawPixmap(QRect(4, 4, 12, 12), glyphPixmap(GlyphIcon::Sparkle, 12, primary));
  p.setPen(primary);
  p.setFont(font());
  p.drawText(QRect(27, 0, width() - 27, 20), Qt::AlignVCenter | Qt::AlignLeft,
             fontMetrics().elidedText(name_, Qt::ElideRight, width() - 27));
}

// ---- StreamingStatusChip ----

StreamingStatusChip::StreamingStatusChip(const QString& text, Clock& clock, QWidget* parent)
    : QWidget(parent), text_(text), pulse_(this, clock, 900) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAccessibleName(text);
}

QFont StreamingStatusChip::chipFont() const {
  QFont f = AppTheme::ui(QColor(), 12).font(font());
  f.setItalic(true);
  return f;
}

void StreamingStatusChip::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

QSize StreamingStatusChip::sizeHint() const {
  const QFontMetrics fm(chipFont());
  return {fm.horizontalAdvance(text_) + 20 + 2, fm.height() + 10};
}

void StreamingStatusChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity());
  const bool dark = AppTheme::isDark(this);
  const QSize size = sizeHint().boundedTo(this->size());
  QPainterPath pill;
  pill.addRoundedRect(QRectF(QPointF(0, 0), size), 20, 20);
  p.fillPath(pill, chatPiecesWithAlpha(AppTheme::onBg(dark), dark ? 0.08 : 0.06));
  p.setPen(AppTheme::muted(dark));
  p.setFont(chipFont());
  p.drawText(QRect(10, 0, size.width() - 20, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(chipFont()).elidedText(text_, Qt::ElideRight, size.width() - 20));
}

// ---- PinButton ----

PinButton::PinButton(Clock& clock, QWidget* parent) : QToolButton(parent), clock_(clock) {
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(14 + 8, 14 + 4);
  setLook(false, false);
}

void PinButton::setLook(bool saving, bool saved) {
  if (saving && !saving_) {
    // About 30 frames a second while a save is in flight, none otherwise.
    spinSince_ = clock_.nowMs();
    spin_ = clock_.every(33, this, [this] { update(); });
  } else if (!saving) {
    spin_.cancel();
  }
  saving_ = saving;
  saved_ = saved;
  setToolTip(saved ? tr("Note saved") : tr("Save as note"));
  setAccessibleName(toolTip());
  setAccessibleDescription(saving ? tr("Saving…") : QString());
  update();
}

double PinButton::spinAngle() const {
  if (!saving_) return 0;
  const qint64 into = (clock_.nowMs() - spinSince_) % kSpinPeriodMs;
  return 360.0 * double(into < 0 ? into + kSpinPeriodMs : into) / kSpinPeriodMs;
}

void PinButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QRect box(4, 2, 14, 14);
  if (underMouse() || showsFocusIndicator(this)) {
    QPainterPath hover;
    hover.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(hover, chatPiecesWithAlpha(AppTheme::onBg(dark), 0.06));
  }
  if (saving_) {
    p.setPen(QPen(chatPiecesWithAlpha(AppTheme::muted(dark), 0.7), 1.5));
    // Three quarters of a ring, turning clockwise.
    const int start = qRound((90 - spinAngle()) * 16);
    p.drawArc(QRectF(box).adjusted(1, 1, -1, -1), start, -270 * 16);
  } else if (saved_) {
    p.drawPixmap(box, lineIconPixmap(kPinFilled, 14, dark ? QColor(0xD4, 0x92, 0x4A) : QColor(0xB5, 0x70, 0x2A)));
  } else {
    p.drawPixmap(box, lineIconPixmap(kPinOutline, 14, chatPiecesWithAlpha(AppTheme::muted(dark), 0.7)));
  }
}

// ---- AgentCard ----

AgentCard::AgentCard(bool floating, QWidget* parent)
    : QWidget(parent),
      floating_(floating),
      column_(new QVBoxLayout(this)),
      header_(new QVBoxLayout),
      body_(new QVBoxLayout) {
  column_->setSpacing(0);
  column_->setContentsMargins(0, 0, 0, 0);
  // The header at 14, 10, 14, 0 and the body at 14, 8, 14, 14; floating, flush with the list.
  const int side = floating ? 0 : 14;
  header_->setContentsMargins(side, floating ? 0 : 10, side, 0);
  body_->setContentsMargins(side, 8, side, floating ? 0 : 14);
  body_->setSpacing(0);
  column_->addLayout(header_);
  column_->addLayout(body_);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int AgentCard::heightForWidth(int width) const { return layoutHeightForWidth(column_, width); }

void AgentCard::paintEvent(QPaintEvent* event) {
  if (floating_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
  // A long answer's card is far taller than the screen, and filling and stroking its
  // whole outline costs in proportion to its height on every frame of a stream: the
  // card is drawn from a little above to a little below the part being painted, its
  // corners (and shadow) only where they show.
  const QRectF painted = QRectF(event->rect()).adjusted(0, -kCardOverdraw, 0, kCardOverdraw);
  box.setTop(std::max(box.top(), painted.top()));
  box.setBottom(std::min(box.bottom(), painted.bottom()));
  if (!dark) {
    // A soft shadow: black at 4 %, 2 px down, blurred over a few rings.
    for (int i = 3; i >= 1; --i) {
      QPainterPath ring;
      ring.addRoundedRect(box.translated(0, 2).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), 14 + i, 14 + i);
      p.fillPath(ring, QColor(0, 0, 0, 4));
    }
  }
  QPainterPath card;
  card.addRoundedRect(box, 14, 14);
  p.fillPath(card, AppTheme::cardBg(dark));
  p.setPen(QPen(chatPiecesWithAlpha(AppTheme::border(dark), dark ? 0.55 : 0.45), 0.5));
  p.drawPath(card);
}

// ---- ErrorBubble ----

ErrorBubble::ErrorBubble(const QString& text, QWidget* parent) : QFrame(parent), label_(new QLabel(this)) {
  const bool dark = AppTheme::isDark(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 12);
  row->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 16, AppTheme::danger(dark)));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::RichText);  // escaped whole (setText), for the line height
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label_->setAccessibleName(tr("Error"));
  column->addWidget(label_);
  row->addLayout(column, 1);
  if (text.startsWith(QString::fromUtf8(kMissingProviderPrefix))) {
    addProvider_ =
        new QPushButton(glyphIcon(GlyphIcon::Key, 16, AppTheme::primary(dark)), tr("Add an AI provider"), this);
    addProvider_->setProperty("hvRole", QStringLiteral("tonal"));
    addProvider_->setCursor(Qt::PointingHandCursor);
    column->addWidget(addProvider_, 0, Qt::AlignLeft);
    connect(addProvider_, &QPushButton::clicked, this, &ErrorBubble::addProviderRequested);
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(text);
}

void ErrorBubble::setText(const QString& text) {
  text_ = text;
  // Escaped whole, so nothing in the service's text reads as markup; rich text only for
  // the line height of 1.5.
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  label_->setText(QStringLiteral("<p style=\"line-height:150%; margin:0\">") + escaped + QStringLiteral("</p>"));
  label_->setAccessibleDescription(text);
  const ColorScheme& scheme = AppTheme::themeFor(this).colorScheme;
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError);
  label_->setPalette(pal);
}

QString ErrorBubble::text() const { return text_; }

int ErrorBubble::heightForWidth(int width) const { return layoutHeightForWidth(layout(), width); }

void ErrorBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor danger = AppTheme::danger(dark);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  p.fillPath(box, AppTheme::statusContainer(danger, dark));
  p.setPen(QPen(chatPiecesWithAlpha(danger, dark ? 0.4 : 0.3), 1));
  p.drawPath(box);
}

// ---- UserMessageBubble ----

UserMessageBubble::UserMessageBubble(const QString& content, const QStringList& attachmentLabels, QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), chips_(new QWidget(this)), copy_(new QToolButton(this)) {
  const bool dark = AppTheme::isDark(this);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFont(AppTheme::ui(QColor(), 14.5).font(font()));
  // Read as its text; what it is goes in the description.
  text_->setAccessibleDescription(tr("Your message"));
  text_->setFocusPolicy(Qt::ClickFocus);
  new FlowLayout(chips_, 6, 6);
  copy_->setIcon(composerIcon(ComposerIcon::Copy, 14, AppTheme::muted(dark)));
  copy_->setIconSize(QSize(14, 14));
  copy_->setAutoRaise(true);
  copy_->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border: none; }"));
  copy_->setToolTip(tr("Copy"));
  copy_->setAccessibleName(tr("Copy message"));
  copy_->setCursor(Qt::PointingHandCursor);
  connect(copy_, &QToolButton::clicked, this, [this] {
    QApplication::clipboard()->setText(content_);
    if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(tr("Message copied"), 4000);
  });
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setContent(content, attachmentLabels);
}

void UserMessageBubble::setContent(const QString& content, const QStringList& attachmentLabels) {
  content_ = content;
  text_->setText(content);
  text_->setAccessibleName(content);
  textHeights_.clear();
  QLayout* flow = chips_->layout();
  while (QLayoutItem* item = flow->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const bool dark = AppTheme::isDark(this);
  for (const QString& label : attachmentLabels) {
    auto* chip = new QLabel(label, chips_);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; "
                                       "padding: 3px 8px; font-size: 12px; }")
                            .arg(AppTheme::muted(dark).name(QColor::HexArgb),
                                 chatPiecesWithAlpha(AppTheme::onBg(dark), 0.08).name(QColor::HexArgb),
                                 chatPiecesWithAlpha(AppTheme::onBg(dark), 0.15).name(QColor::HexArgb)));
    flow->addWidget(chip);
  }
  chips_->setVisible(!attachmentLabels.isEmpty());
  relayout();
}

int UserMessageBubble::preferredWidth(int maxWidth) const {
  const QFontMetrics fm(text_->font());
  int widest = 0;
  for (const QString& line : content_.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  if (chips_->isVisibleTo(this)) widest = std::max(widest, chips_->layout()->sizeHint().width());
  return std::min(maxWidth, std::max(widest + 24 + 2, 60));
}

int UserMessageBubble::textHeight(int inner) const {
  // Measuring a selectable label lays its text out again and repaints it; every width is
  // measured once per text and font.
  if (measuredFont_ != text_->font()) {
    measuredFont_ = text_->font();
    textHeights_.clear();
  }
  if (const auto it = textHeights_.constFind(inner); it != textHeights_.cend()) return *it;
  if (textHeights_.size() > 8) textHeights_.clear();
  const int h = text_->heightForWidth(inner);
  textHeights_.insert(inner, h);
  return h;
}

QRect UserMessageBubble::bubbleRect(int width) const {
  const int inner = width - 24;
  int h = textHeight(inner);
  if (chips_->isVisibleTo(this)) h += 8 + chips_->layout()->heightForWidth(inner);
  return {0, 4, width, h + 24};
}

int UserMessageBubble::heightForWidth(int width) const {
  // The bubble (4 px above and below) and the copy row under it.
  return bubbleRect(width).bottom() + 1 + 4 + 2 + 18;
}

void UserMessageBubble::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void UserMessageBubble::relayout() {
  const QRect bubble = bubbleRect(width());
  const int inner = width() - 24;
  const int height = textHeight(inner);
  text_->setGeometry(12, bubble.top() + 12, inner, height);
  if (chips_->isVisibleTo(this))
    chips_->setGeometry(12, bubble.top() + 12 + height + 8, inner, chips_->layout()->heightForWidth(inner));
  copy_->setGeometry(width() - 4 - 20, bubble.bottom() + 1 + 4 + 2, 20, 18);
  if (bubble != bubble_) {
    bubble_ = bubble;
    update();
  }
}

void UserMessageBubble::paintEvent(QPaintEvent*) {
  // The shape measured when the bubble was laid out: measuring here would repaint the
  // label, which paints this bubble again, without end.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(bubble_), 12, 12);
  p.fillPath(bubble, AppTheme::userBubble(AppTheme::isDark(this)));
}

// ---- PreviousToggle ----

PreviousToggle::PreviousToggle(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setFont(AppTheme::ui(QColor(), 12, {.fontWeight = 500, .letterSpacing = 0.2}).font(font()));
}

QString PreviousToggle::label(int count, bool expanded) {
  if (expanded) return tr("Hide previous messages");
  return QStringLiteral("Show %1 previous message%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void PreviousToggle::setState(int count, bool expanded) {
  expanded_ = expanded;
  setText(label(count, expanded));
  setAccessibleName(text());
  updateGeometry();
  update();
}

QSize PreviousToggle::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 15 + 6 + 24, 15 + 12 + 4}; }

void PreviousToggle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor muted = AppTheme::muted(dark);
  const QRect pill = QRect(0, 0, width(), height() - 4);
  if (underMouse() || isDown()) {
    QPainterPath hover;
    hover.addRoundedRect(QRectF(pill), 20, 20);
    p.fillPath(hover, chatPiecesWithAlpha(AppTheme::onBg(dark), 0.06));
  }
  const QRect icon(12, pill.center().y() - 7, 15, 15);
  p.drawPixmap(icon, composerPixmap(expanded_ ? ComposerIcon::UnfoldLess : ComposerIcon::UnfoldMore, 15, muted));
  p.setPen(muted);
  p.setFont(font());
  p.drawText(pill.adjusted(12 + 15 + 6, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace hv
