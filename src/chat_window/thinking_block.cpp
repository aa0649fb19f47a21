#include "chat_window/thinking_block.h"

#include "chat_window/chat_pieces.h"

#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hv {

namespace {

QColor thinkingBlockWithAlpha(QColor c, double alpha) {
  c.setAlphaF(float(c.alphaF() * alpha));
  return c;
}

/// The 1 px line above a block that follows another segment.
class ThinDivider : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(thinkingBlockWithAlpha(AppTheme::onBg(AppTheme::isDark(this)), 0.10), 0.6));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  }
};

/// The reasoning's panel: a faint fill with a primary bar on its left edge.
class ReasoningPanel : public QWidget {
 public:
  explicit ReasoningPanel(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  QLabel* label = nullptr;
  /// The scroll area over the label, placed by hand: a layout inside the panel would answer
  /// for it to the block's layout (a scroll area has no height for a width), and the open
  /// panel came out 0 px high.
  QWidget* content = nullptr;
  /// Scrolls past 280 px.
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return label ? std::min(280, label->heightForWidth(std::max(40, width - 2))) : 0;
  }
  [[nodiscard]] QSize sizeHint() const override { return {200, heightForWidth(std::max(200, width()))}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (content) content->setGeometry(rect().adjusted(2, 0, 0, 0));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDark(this);
    QPainterPath box;
    const QRectF r = rect();
    box.moveTo(r.topLeft());
    box.lineTo(r.right() - 4, r.top());
    box.quadTo(r.topRight(), QPointF(r.right(), r.top() + 4));
    box.lineTo(r.right(), r.bottom() - 4);
    box.quadTo(r.bottomRight(), QPointF(r.right() - 4, r.bottom()));
    box.lineTo(r.bottomLeft());
    box.closeSubpath();
    p.fillPath(box, thinkingBlockWithAlpha(AppTheme::cardBg(dark), dark ? 0.35 : 0.20));
    p.fillRect(QRectF(0, 0, 2, height()), thinkingBlockWithAlpha(AppTheme::primary(dark), 0.30));
  }
};

/// The block's header: a head with a gear, "Reasoned" and a chevron pointing up when the
/// block is open, down when it is closed, all in the text colour at 40 %.
class ReasonedHeader : public QAbstractButton {
 public:
  explicit ReasonedHeader(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTheme::ui(QColor(), 11, {.letterSpacing = 0.2}).font(font()));
  }
  void setOpen(bool open) {
    open_ = open;
    update();
  }
  [[nodiscard]] QSize sizeHint() const override {
    const QFontMetrics m(font());
    return {2 + kIcon + 4 + m.horizontalAdvance(text()) + 3 + kIcon + 2, std::max(kIcon, m.height()) + 6};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDark(this);
    const QColor faint = thinkingBlockWithAlpha(AppTheme::onBg(dark), 0.40);
    if (underMouse() || hasFocus()) {
      QColor hover = AppTheme::onBg(dark);
      hover.setAlphaF(0.05f);
      p.setPen(Qt::NoPen);
      p.setBrush(hover);
      p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const int mid = height() / 2;
    int x = 2;
    p.drawPixmap(x, mid - kIcon / 2, composerPixmap(ComposerIcon::Psychology, kIcon, faint, devicePixelRatioF()));
    x += kIcon + 4;
    p.setPen(faint);
    p.setFont(font());
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    p.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + 3;
    p.drawPixmap(
        x, mid - kIcon / 2,
        composerPixmap(open_ ? ComposerIcon::ExpandLess : ComposerIcon::ExpandMore, kIcon, faint, devicePixelRatioF()));
    if (hasFocus() && focusReason_ != Qt::MouseFocusReason) {
      p.setPen(QPen(AppTheme::primary(dark), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    focusReason_ = event->reason();
    QAbstractButton::focusInEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  static constexpr int kIcon = 13;
  bool open_ = false;
  Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
};

/// The reasoning as the label shows it: every character escaped, so nothing the model wrote
/// is read as markup, in a paragraph of line height 1.6.
QString reasoningMarkup(const QString& text) {
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  return QStringLiteral("<p style=\"line-height:160%; margin:0\">") + escaped + QStringLiteral("</p>");
}

}  // namespace

ThinkingBlock::ThinkingBlock(const QString& text, bool live, bool separated, RowViewState::Reasoning& memory,
                             QWidget* parent)
    : QWidget(parent),
      memory_(memory),
      header_(new ReasonedHeader(this)),
      panel_(new ReasoningPanel(this)),
      scroll_(new QScrollArea(panel_)),
      text_(new QLabel) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (separated) {
    column->addSpacing(10);
    divider_ = new ThinDivider(this);
    divider_->setFixedHeight(1);
    column->addWidget(divider_);
    column->addSpacing(2);
  }
  header_->setText(tr("Reasoned"));
  column->addWidget(header_, 0, Qt::AlignLeft);
  column->addSpacing(4);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::RichText);  // escaped whole (reasoningMarkup), for the line height
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFocusPolicy(Qt::ClickFocus);
  text_->setContentsMargins(8, 8, 8, 8);
  QFont f = AppTheme::ui(QColor(), 11.5).font(font());
  f.setItalic(true);
  text_->setFont(f);
  text_->setAutoFillBackground(false);
  scroll_->setWidget(text_);
  static_cast<ReasoningPanel*>(panel_)->label = text_;
  static_cast<ReasoningPanel*>(panel_)->content = scroll_;
  column->addWidget(panel_);
  if (!separated) column->addSpacing(6);
  connect(header_, &QToolButton::clicked, this, &ThinkingBlock::toggle);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(text);
  if (memory_.live != live) memory_.expanded = live;
  memory_.live = live;
  render();
}

void ThinkingBlock::setText(const QString& text) {
  if (raw_ == text && !text_->text().isEmpty()) return;
  raw_ = text;
  text_->setText(reasoningMarkup(text));
  text_->setAccessibleName(tr("Reasoning"));
  render();
}

void ThinkingBlock::setLive(bool live) {
  if (live == memory_.live) return;
  memory_.live = live;
  memory_.expanded = live;
  render();
}

void ThinkingBlock::toggle() {
  memory_.expanded = !memory_.expanded;
  render();
}

int ThinkingBlock::heightForWidth(int width) const { return layoutHeightForWidth(layout(), width); }

void ThinkingBlock::render() {
  const bool dark = AppTheme::isDark(this);
  static_cast<ReasonedHeader*>(header_)->setOpen(memory_.expanded);
  header_->setAccessibleName(memory_.expanded ? tr("Reasoned, expanded") : tr("Reasoned, collapsed"));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::WindowText, thinkingBlockWithAlpha(AppTheme::onBg(dark), 0.55));
  text_->setPalette(pal);
  panel_->setVisible(memory_.expanded);
  panel_->updateGeometry();
  updateGeometry();
}

// ---- AnimatedThinkingLabel ----

AnimatedThinkingLabel::AnimatedThinkingLabel(Clock& clock, QWidget* parent) : QLabel(parent) {
  QFont f = AppTheme::ui(QColor(), 14).font(font());
  f.setItalic(true);
  setFont(f);
  render();
  timer_ = clock.every(400, this, [this] {
    dots_ = dots_ % 3 + 1;
    render();
  });
}

void AnimatedThinkingLabel::render() {
  setText(QStringLiteral("🤔 Thinking") + QString(dots_, QLatin1Char('.')));
  setAccessibleName(tr("Thinking"));
}

}  // namespace hv
