#include "shared/markdown/line_numbered_code_view.h"

#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

namespace hv {

int codeGutterWidth(int lines) {
  if (lines < 100) return 32;
  if (lines < 1000) return 38;
  if (lines < 10000) return 44;
  return 52;
}

namespace {

constexpr double kCodePx = 12;
constexpr double kLineHeight = 1.65;

QFont codeFont() {
  QFont f(QStringLiteral("monospace"));
  f.setStyleHint(QFont::Monospace);
  f.setFamilies({AppTheme::monoFamily(), QStringLiteral("monospace")});
  f.setPointSizeF(pixelsToPoints(kCodePx));
  return f;
}

const CodeTheme& themeOf(bool isDark) { return isDark ? CodeTheme::atomOneDark() : CodeTheme::atomOneLight(); }

}  // namespace

/// The painted gutter: one column of line numbers beside the code, not a widget per line.
class CodeGutter : public QWidget {
 public:
  explicit CodeGutter(LineNumberedCodeView* view) : QWidget(view), view_(view) {
    setAccessibleName(tr("Line numbers"));
  }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->paintGutter(event); }

 private:
  LineNumberedCodeView* view_;
};

LineNumberedCodeView::LineNumberedCodeView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QTextEdit::NoWrap);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  setAccessibleName(tr("Code"));
  setFont(codeFont());
  gutter_ = new CodeGutter(this);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, gutter_, qOverload<>(&QWidget::update));
}

LineNumberedCodeView::LineNumberedCodeView(const QString& code, std::optional<QString> language, bool isDark,
                                           QWidget* parent)
    : LineNumberedCodeView(parent) {
  setCode(code, std::move(language), isDark);
}

void LineNumberedCodeView::setCode(const QString& code, std::optional<QString> language, bool isDark) {
  if (hasInputs_ && code == code_ && language == language_ && isDark == isDark_) return;
  code_ = code;
  language_ = std::move(language);
  isDark_ = isDark;
  hasInputs_ = true;
  render();
}

void LineNumberedCodeView::render() {
  const quint64 generation = ++generation_;
  const CodeTheme& theme = themeOf(isDark_);
  const QString lang = language_.value_or(QString());
  auto& highlighter = Highlighter::instance();
  if (auto hit = highlighter.cached(code_, lang)) {
    showLines(_splitToLines(code_, &*hit, theme, isDark_), hit->ok);
    return;
  }
  showLines(_splitToLines(code_, nullptr, theme, isDark_), false);
  QPointer<LineNumberedCodeView> self(this);
  highlighter.highlight(code_, lang, &requester_).then(this, [self, generation](const Highlighted& h) {
    if (!self || self->generation_ != generation || !h.ok) return;
    self->showLines(_splitToLines(self->code_, &h, themeOf(self->isDark_), self->isDark_), true);
    emit self->highlightedChanged();
  });
}

void LineNumberedCodeView::showLines(std::vector<CodeLine> lines, bool highlighted) {
  lines_ = std::move(lines);
  highlighted_ = highlighted;
  const CodeTheme& theme = themeOf(isDark_);
  const QColor fg = defaultCodeColor(theme, isDark_);
  const QColor bg = theme.rootBackground().value_or(AppTheme::bg(isDark_));

  // The app-wide style sheet styles text views; this one takes the code theme's colours.
  setStyleSheet(
      QStringLiteral("QTextEdit { background-color: %1; color: %2; border: none; border-radius: 0; padding: 0; }"
                     "QTextEdit:focus { border: none; padding: 0; }")
          .arg(bg.name(QColor::HexRgb), fg.name(QColor::HexRgb)));

  const int hScroll = horizontalScrollBar()->value();
  const int vScroll = verticalScrollBar()->value();
  // A fresh document is filled off-screen and swapped in: one layout, and the view's own
  // cursor stays at the start instead of following the insertions.
  auto* doc = new QTextDocument(this);
  doc->setDocumentMargin(0);
  QTextFrameFormat root = doc->rootFrame()->frameFormat();
  root.setLeftMargin(12);
  root.setTopMargin(10);
  root.setRightMargin(16);
  root.setBottomMargin(10);
  doc->rootFrame()->setFrameFormat(root);
  doc->setDefaultFont(codeFont());
  QTextCursor cursor(doc);
  QTextBlockFormat block;
  block.setLineHeight(kLineHeight * 100, QTextBlockFormat::ProportionalHeight);
  QTextCharFormat base;
  base.setForeground(fg);
  base.setFont(codeFont());
  cursor.beginEditBlock();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i == 0)
      cursor.setBlockFormat(block);
    else
      cursor.insertBlock(block, base);
    const CodeLine& line = lines_[i];
    bool any = false;
    for (const CodeSpan& span : line) {
      if (span.text.isEmpty()) continue;
      QTextCharFormat f = base;
      if (span.style.color) f.setForeground(*span.style.color);
      if (span.style.background) f.setBackground(*span.style.background);
      if (span.style.bold) f.setFontWeight(*span.style.bold ? QFont::Bold : QFont::Normal);
      if (span.style.italic) f.setFontItalic(*span.style.italic);
      if (span.style.underline) f.setFontUnderline(*span.style.underline);
      cursor.insertText(span.text, f);
      any = true;
    }
    // An empty line holds one blank so that it keeps its height.
    if (!any) cursor.insertText(QStringLiteral(" "), base);
  }
  cursor.endEditBlock();
  setDocument(doc);   // deletes the previous document, a child of this view
  (void)doc->size();  // lays the document out so that the scroll ranges are known
  horizontalScrollBar()->setValue(hScroll);
  verticalScrollBar()->setValue(vScroll);
  setViewportMargins(gutterWidth(), 0, 0, 0);
  const QRect cr = contentsRect();
  gutter_->setGeometry(cr.left(), cr.top(), gutterWidth(), cr.height());
  gutter_->update();
}

void LineNumberedCodeView::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  const QRect cr = contentsRect();
  gutter_->setGeometry(cr.left(), cr.top(), gutterWidth(), cr.height());
}

void LineNumberedCodeView::paintGutter(QPaintEvent*) {
  QPainter p(gutter_);
  const QColor panel = AppTheme::palette(isDark_).panel;
  p.fillRect(gutter_->rect(), withOpacity(panel, isDark_ ? 0.55 : 0.75));
  p.setFont(codeFont());
  p.setPen(AppTheme::iconMuted(isDark_));
  const int scroll = verticalScrollBar()->value();
  const QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const int right = gutter_->width() - 8;
  QTextBlock first = cursorForPosition(QPoint(0, 0)).block();
  if (first.previous().isValid()) first = first.previous();
  int number = first.blockNumber() + 1;
  for (QTextBlock b = first; b.isValid(); b = b.next(), ++number) {
    const QRectF r = layout->blockBoundingRect(b);
    const int top = int(r.top()) - scroll;
    if (top > gutter_->height()) break;
    if (top + r.height() < 0) continue;
    const QTextLayout* tl = b.layout();
    const qreal lineHeight = tl && tl->lineCount() > 0 ? tl->lineAt(0).height() : r.height();
    p.drawText(QRectF(0, top, right, lineHeight), Qt::AlignRight | Qt::AlignTop, QString::number(number));
  }
}

}  // namespace hv
