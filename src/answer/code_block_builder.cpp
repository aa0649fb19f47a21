#include "answer/code_block_builder.h"

#include "answer/answer_icons.h"
#include "answer/answer_links.h"
#include "core/log.h"
#include "shared/markdown/highlighted_lines.h"
#include "shared/markdown/ui_turns.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace hv {

namespace {

constexpr double kCodeLineHeight = 1.55;
constexpr int kMermaidHeight = 360;

QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QString cssOf(const TextStyle& s) { return s.css().replace(u'"', u'\''); }

/// A code block: the code fill, a hairline border and corners rounded 10, a header strip
/// with the language (painted here) and the copy button, and the code under it. Four pixels
/// above and below keep blocks apart.
class CodeFrame : public QWidget {
 public:
  CodeFrame(const QString& header, bool isDark) : header_(header), isDark_(isDark) {
    setContentsMargins(0, kOuterMargin, 0, kOuterMargin);
    setProperty("hvCodeHeader", header_);
  }

  /// The copy button, kept at the right of the header strip.
  void setButton(QWidget* button) {
    button_ = button;
    placeButton();
  }

  static constexpr int kHeaderHeight = 28;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(contentsRect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    p.fillPath(path, AppTheme::codeBg(isDark_));
    // The header strip, clipped to the top corners.
    const QRectF h(0, contentsRect().top(), width(), kHeaderHeight);
    p.save();
    p.setClipPath(path);
    p.fillRect(h, withOpacity(AppTheme::panelBg(isDark_), 0.9));
    p.setPen(QPen(AppTheme::border(isDark_), 0.5));
    p.drawLine(QPointF(0, h.bottom() + 0.25), QPointF(width(), h.bottom() + 0.25));
    p.restore();
    p.setPen(QPen(AppTheme::border(isDark_), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The language, left in the strip.
    p.setFont(headerFont());
    p.setPen(AppTheme::muted(isDark_));
    const qreal right = button_ ? button_->x() - 8 : width() - 8;
    const QRectF text(12, h.top(), std::max(0.0, right - 12), h.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(headerFont()).elidedText(header_, Qt::ElideRight, text.width()));
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeButton();
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) update();
    QWidget::changeEvent(event);
  }

 private:
  static constexpr int kOuterMargin = 4;

  [[nodiscard]] QFont headerFont() const {
    return AppTheme::mono(11, {.fontWeight = 500, .letterSpacing = 0.4}).font(font());
  }

  void placeButton() {
    if (!button_) return;
    const QSize size = button_->size();
    button_->move(width() - 8 - size.width(), contentsRect().top() + (kHeaderHeight - size.height()) / 2);
  }

  QString header_;
  bool isDark_;
  QWidget* button_ = nullptr;
};

/// A fenced block of one short line without a language: a small chip of its text.
class CodeChip : public QLabel {
 public:
  CodeChip(const QString& text, bool isDark, QWidget* parent) : QLabel(parent), isDark_(isDark) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(AppTheme::mono(12.5).font(font()));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, AppTheme::inlineCodeFg(isDark));
    setPalette(pal);
    setContentsMargins(8, 3, 8, 3);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
    setAccessibleDescription(QObject::tr("Code"));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
      p.setPen(QPen(AppTheme::border(isDark_), 0.5));
      p.setBrush(AppTheme::inlineCodeBg(isDark_));
      p.drawRoundedRect(r, 6, 6);
    }
    QLabel::paintEvent(event);
  }

 private:
  bool isDark_;
};

QString linesHtml(const std::vector<CodeLine>& lines) {
  QString html;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) html += QStringLiteral("<br/>");
    for (const CodeSpan& span : lines[i]) {
      QString text = span.text.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;"));
      const TokenStyle& st = span.style;
      if (st == TokenStyle{}) {
        html += text;
        continue;
      }
      // Tags and attributes rather than a style per token where they say the same: the
      // text's parser reads a style attribute with its style sheet parser, and that took
      // more than half the time of setting a coloured block.
      QString open, close;
      const auto wrap = [&open, &close](const QString& tag, const QString& attributes = {}) {
        open += QStringLiteral("<%1%2>").arg(tag, attributes);
        close.prepend(QStringLiteral("</%1>").arg(tag));
      };
      QString css;
      if (st.color && st.color->alpha() == 255)
        wrap(QStringLiteral("font"), QStringLiteral(" color=\"%1\"").arg(st.color->name(QColor::HexRgb)));
      else if (st.color)
        css += QStringLiteral("color: %1; ").arg(rgba(*st.color));
      if (st.background) css += QStringLiteral("background-color: %1; ").arg(rgba(*st.background));
      if (!css.isEmpty()) wrap(QStringLiteral("span"), QStringLiteral(" style=\"%1\"").arg(css));
      if (st.bold && *st.bold) wrap(QStringLiteral("b"));
      if (st.italic && *st.italic) wrap(QStringLiteral("i"));
      if (st.underline && *st.underline) wrap(QStringLiteral("u"));
      html += open + text + close;
    }
  }
  return html;
}

}  // namespace

// ---- _CopyIconButton ------------------------------------------------------------------

_CopyIconButton::_CopyIconButton(QString text, bool isDark, QWidget* parent, Clock* clock)
    : QAbstractButton(parent),
      text_(std::move(text)),
      isDark_(isDark),
      clock_(clock ? *clock : Clock::system()),
      fade_(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(tr("Copy code"));
  setAccessibleName(tr("Copy code"));
  setFixedSize(24, 24);
  fade_->setDuration(180);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    level_ = v.toDouble();
    update();
  });
  connect(this, &QAbstractButton::clicked, this, &_CopyIconButton::copy);
}

void _CopyIconButton::copy() {
  QGuiApplication::clipboard()->setText(text_);
  setCopied(true);
  // A tap while the check shows does not extend it: the first tap's wait clears it.
  if (!wait_.isActive()) wait_ = clock_.singleShot(kCheckMs, this, [this] { setCopied(false); });
}

void _CopyIconButton::setCopied(bool on) {
  if (copied_ == on) return;
  copied_ = on;
  setAccessibleDescription(on ? tr("Copied") : QString());
  fade_->stop();
  fade_->setStartValue(level_);
  fade_->setEndValue(on ? 1.0 : 0.0);
  if (isVisible())
    fade_->start();
  else
    level_ = on ? 1.0 : 0.0;
  update();
  emit copiedChanged(on);
}

void _CopyIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (hovered_ || showsFocusIndicator(this)) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::onBg(isDark_), hovered_ ? 0.08 : 0.05));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(AppTheme::primary(isDark_), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
  const int size = 13;
  const QRect box((width() - size) / 2, (height() - size) / 2, size, size);
  const QColor muted = isDark_ ? AppTheme::darkIconMuted() : AppTheme::lightIconMuted();
  if (level_ < 1.0) {
    p.setOpacity(1.0 - level_);
    p.drawPixmap(box, answerIconPixmap(AnswerIcon::Copy, size, muted));
  }
  if (level_ > 0.0) {
    p.setOpacity(level_);
    p.drawPixmap(box, answerIconPixmap(AnswerIcon::Check, size, AppTheme::primary(isDark_)));
  }
}

void _CopyIconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _CopyIconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void _CopyIconButton::keyPressEvent(QKeyEvent* event) {
  // Space is the button's own; Return and Enter copy as well.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---- _CodeBlockBody ---------------------------------------------------------------------

_CodeBlockBody::_CodeBlockBody(const QString& code, const QString& language, bool isDark, QWidget* parent,
                               bool highlight, const ScriptRequester* scripts)
    : QWidget(parent), code_(code), language_(language), isDark_(isDark), requester_(scripts) {
  code_.replace(u'\t', QStringLiteral("        "));
  // One trailing line break ends the fence; it is not an empty last line.
  if (code_.endsWith(u'\n')) code_.chop(1);
  // A painted text, not a rich-text label: a label lays its document out several times
  // over to size itself, five to ten times the cost, and an answer holds hundreds of code
  // blocks, each set twice (plain, then coloured).
  label_ = new md::PaintedText(QString(), this);
  label_->setWordWrap(false);
  label_->setContentsMargins(14, 8, 14, 8);
  label_->setFocusPolicy(Qt::StrongFocus);
  // Screen readers read the code itself, as written; what it is goes in the description.
  label_->setAccessibleName(code_);
  label_->setAccessibleDescription(language_.isEmpty() ? tr("Code") : tr("Code, %1").arg(language_));
  // The frame paints the code background under the whole block.
  label_->setAutoFillBackground(false);
  // Code is shaped as written, without the font's ligatures: shaping them was half the
  // cost of laying a long block out, and a ligature hides which characters were typed.
  QFont codeFont = AppTheme::mono(12.5).font(label_->font());
  codeFont.setStyleStrategy(QFont::PreferNoShaping);
  label_->setFont(codeFont);
  // The arrow keys the text does not take (no selection to move) scroll a wide block.
  label_->installEventFilter(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto& highlighter = Highlighter::instance();
  const QString lang = language_.isEmpty() ? QStringLiteral("plaintext") : language_;
  // Sized when first placed: a view building many blocks has the text laid out on a
  // worker meanwhile.
  if (!highlight) {
    paintCode(nullptr, /*fit=*/false);
    return;
  }
  if (auto hit = highlighter.cached(code_, lang)) {
    paintCode(&*hit, /*fit=*/false);
    return;
  }
  paintCode(nullptr, /*fit=*/false);
  QPointer<_CodeBlockBody> self(this);
  highlighter.highlight(code_, lang, &requester_).then(this, [self](const Highlighted& h) {
    if (!self || !h.ok) return;
    // Colours come back for hundreds of blocks at once: each block takes its turn. The
    // coloured text is laid out on a worker, and the block takes it in a later turn: laying
    // it out here was most of a block's turn.
    md::inTurns(self, [self, h] {
      self->paintCode(&h, /*fit=*/false);
      self->label_->prepare(0);
      md::inTurns(self, [self] {
        self->fitHeight();
        emit self->highlightedChanged();
      });
    });
  });
}

void _CodeBlockBody::paintCode(const Highlighted* highlighted, bool fit) {
  const CodeTheme theme = _CodeBlockBuilder::highlightTheme(isDark_);
  const bool ok = highlighted && highlighted->ok;
  highlighted_ = ok;
  const QColor fg = defaultCodeColor(theme, isDark_);
  const auto lines = _splitToLines(code_, ok ? highlighted : nullptr, theme, isDark_);
  label_->setText(QStringLiteral("<div style=\"%1 color: %2; line-height: %3%; white-space: pre;\">%4</div>")
                      .arg(cssOf(AppTheme::mono(12.5)), rgba(fg))
                      .arg(richTextLineHeightPercent(AppTheme::mono(12.5), kCodeLineHeight))
                      .arg(linesHtml(lines)));
  if (fit) fitHeight();
}

QSize _CodeBlockBody::sizeHint() const {
  const QSize content = label_->sizeHint();
  return {content.width(), content.height() + (content.width() > width() ? bar_.barHeight() : 0)};
}

QSize _CodeBlockBody::minimumSizeHint() const { return {0, sizeHint().height()}; }

void _CodeBlockBody::fitHeight() {
  const QSize content = label_->sizeHint();
  const int h = bar_.fit(content.width(), content.height());
  placeLabel();
  if (h != height()) {
    setFixedHeight(h);
    updateGeometry();
  }
}

void _CodeBlockBody::placeLabel() {
  // The text is at least as wide as the block, so that a selection can run to its edge; the
  // block clips it, moved left by how far it is scrolled.
  const QSize content = label_->sizeHint();
  label_->setGeometry(-bar_.offset(), 0, std::max(content.width(), width()), content.height());
}

void _CodeBlockBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitHeight();
}

void _CodeBlockBody::wheelEvent(QWheelEvent* event) {
  // Sideways wheels scroll a wide block; the rest goes to the view around it.
  bar_.wheel(event);
}

bool _CodeBlockBody::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // With a selection the keys extend it (the label's own); without one they scroll.
    if (!label_->hasSelectedText() && key->modifiers() == Qt::NoModifier && bar_.key(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- _CodeBlockBuilder ----------------------------------------------------------------

CodeTheme _CodeBlockBuilder::highlightTheme(bool isDark) {
  CodeTheme theme = isDark ? CodeTheme::atomOneDark() : CodeTheme::github();
  TokenStyle root;
  root.color = theme.rootColor();
  root.background = AppTheme::codeBg(isDark);
  theme.classes.insert(QStringLiteral("root"), root);
  return theme;
}

QString _CodeBlockBuilder::languageOf(const md::Node& element) {
  if (element.kind != md::Kind::CodeBlock) return {};
  const QString info = element.info.trimmed();
  const QString first = info.section(u' ', 0, 0, QString::SectionSkipEmpty);
  return codeLanguage(QStringLiteral("language-") + first);
}

std::optional<md::BuiltElement> _CodeBlockBuilder::build(const md::Node& element) const {
  const QString content = element.text;
  const QString lang = languageOf(element);
  const bool dark = options_.isDark;
  // A diagram draws once its fence has closed; until then its source shows as code.
  const CodeElementKind kind = codeElementKind(content, lang);
  switch (element.open && kind == CodeElementKind::Mermaid ? CodeElementKind::Block : kind) {
    case CodeElementKind::Mermaid: {
      auto* view = new MermaidRenderer({.code = content,
                                        .isDark = dark,
                                        .height = kMermaidHeight,
                                        .expand = false,
                                        .background = AppTheme::panelBg(dark),
                                        .source = options_.mermaid});
      view->setAccessibleName(QObject::tr("Diagram"));
      return md::BuiltElement{.block = view};
    }
    case CodeElementKind::Chip: {
      QString s = content;
      while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
      // Inline code stays in its paragraph's text; the engine draws it in the chip colours.
      if (element.kind == md::Kind::Code) return std::nullopt;
      auto* holder = new QWidget;
      auto* l = new QHBoxLayout(holder);
      l->setContentsMargins(0, 2, 0, 2);
      l->addWidget(new CodeChip(s, dark, holder));
      l->addStretch(1);
      holder->setObjectName(QStringLiteral("codeChip"));
      return md::BuiltElement{.block = holder};
    }
    case CodeElementKind::Block:
      break;
  }
  auto* frame = new CodeFrame(lang.isEmpty() ? QStringLiteral("code") : lang, dark);
  frame->setObjectName(QStringLiteral("codeBlock"));
  auto* l = new QVBoxLayout(frame);
  l->setContentsMargins(0, CodeFrame::kHeaderHeight, 0, 0);
  l->setSpacing(0);
  // Made first, the button comes before the code in the tab order (it sits above it).
  frame->setButton(new _CopyIconButton(content, dark, frame, options_.clock));
  l->addWidget(new _CodeBlockBody(content, lang, dark, frame, !element.open, options_.scripts.get()));
  frame->setAccessibleName(lang.isEmpty() ? QObject::tr("Code block") : QObject::tr("Code block, %1").arg(lang));
  return md::BuiltElement{.block = frame};
}

md::ElementBuilder _CodeBlockBuilder::builder() const {
  const _CodeBlockBuilder self = *this;
  return [self](const md::Node& node) { return self.build(node); };
}

}  // namespace hv
