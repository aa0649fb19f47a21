#include "shared/markdown/painted_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QThread>
#include <QWaitCondition>

#include "shared/markdown/own_pool.h"
#include "shared/markdown/rich_text_reader.h"

#include <algorithm>
#include <cmath>

namespace hv::md {

namespace {

/// What a screen reader reads of a painted text: static text named by its accessible name,
/// or by its words when it has none.
class PaintedTextAccessible : public QAccessibleWidget {
 public:
  explicit PaintedTextAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty())
      if (auto* p = qobject_cast<PaintedText*>(widget())) s = p->document()->toPlainText();
    return s;
  }
};

QAccessibleInterface* paintedTextFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("hv::md::PaintedText") && object && object->isWidgetType())
    return new PaintedTextAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

/// The sources of pictures by address scheme.
QHash<QString, std::function<QImage(const QUrl&)>>& pictureSources() {
  static QHash<QString, std::function<QImage(const QUrl&)>> sources;
  return sources;
}

/// The average character width of a widget's font, measured once per font: measuring takes
/// the font database's lock, which the layout threads take for every text they shape, and a
/// long answer asks it of thousands of texts.
int averageCharWidth(const QWidget* w) {
  static QHash<std::pair<QFont, int>, int> widths;  // by font and the screen's dots per inch
  const std::pair<QFont, int> key(w->font(), w->logicalDpiY());
  auto it = widths.constFind(key);
  if (it == widths.cend()) it = widths.insert(key, w->fontMetrics().averageCharWidth());
  return *it;
}

/// The width a wrapped text asks for when nothing gives it one (as a label does).
int preferredWrapWidth(const QWidget* w) { return averageCharWidth(w) * 80; }

/// A text line drops its shaped glyphs once laid out or drawn, and every paint of it shapes
/// the text again (a stream repaints the visible answer each frame). Lines that get painted
/// keep them: only those on screen at some time pay the memory.
void keepShapesOfPaintedBlocks(QTextDocument* doc, const QRectF& clip) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextLayout* lines = block.layout();
    if (!lines || lines->cacheEnabled()) continue;
    if (layout->blockBoundingRect(block).intersects(clip)) lines->setCacheEnabled(true);
  }
}

/// A new document set up as a text's: no margin, its font, wrapping or not.
QTextDocument* newDocument(const QFont& font, bool wrap, QObject* parent) {
  auto* doc = new QTextDocument(parent);
  doc->setUndoRedoEnabled(false);
  doc->setDocumentMargin(0);
  doc->setDefaultFont(font);
  QTextOption option = doc->defaultTextOption();
  // A word longer than the line breaks where it has to rather than running out of view.
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  doc->setDefaultTextOption(option);
  return doc;
}

/// Fills a new document with a text's rich text under its style sheet: by the view's own
/// reader when the text is of its forms, else by Qt's.
void fillDocument(QTextDocument* doc, const QString& html, const QString& css) {
  if (readOwnRichText(doc, html, css)) return;
  if (!css.isEmpty()) doc->setDefaultStyleSheet(css);
  doc->setHtml(html);
}

/// Whether every picture in `html` has its width and its height given: a document lays
/// such a text out without loading its pictures (they are loaded to be drawn).
bool picturesSized(const QString& html) {
  for (qsizetype at = html.indexOf(QLatin1String("<img")); at >= 0; at = html.indexOf(QLatin1String("<img"), at + 4)) {
    const qsizetype end = html.indexOf(u'>', at);
    const QStringView tag = QStringView(html).mid(at, end < 0 ? -1 : end - at);
    if (!tag.contains(QLatin1String(" width=\"")) || !tag.contains(QLatin1String(" height=\""))) return false;
  }
  return true;
}

/// The threads that build and lay out texts ahead of their first use: half the machine's
/// cores, at most three. More went no faster (the UI thread, building the blocks, hands
/// them out no faster than three consume them), and each holds font engines and an
/// allocator's arena of its own, some 3 MB apiece.
QThreadPool* preparePool() {
  static QThreadPool* pool = [] {
    QThreadPool* p = newOwnPool(std::clamp(QThread::idealThreadCount() / 2, 1, 3));
    // Kept: a thread that ended would load its fonts again for the next answer.
    p->setExpiryTimeout(-1);
    return p;
  }();
  return pool;
}

}  // namespace

/// A document built (and laid out) ahead of its first use, by a worker or, if none has
/// started on it by then, by the first use itself. Whoever claims it builds it; a worker
/// hands it over to the UI thread under the lock, or deletes it when nothing wants it.
struct PaintedText::Prepared {
  QString html;
  QString css;
  QFont font;
  bool wrap = true;
  qreal width = -2;  ///< the text width to lay it out for; -2: built only
  QThread* ui = nullptr;

  QMutex lock;
  QWaitCondition finishedChanged;
  bool started = false;
  bool finished = false;
  bool dropped = false;          ///< nothing will take it
  QTextDocument* doc = nullptr;  ///< built, living on the UI thread

  /// Builds the document if nobody has started on it; false when somebody has.
  bool run() {
    {
      const QMutexLocker locked(&lock);
      if (started || dropped) return false;
      started = true;
    }
    std::unique_ptr<QTextDocument> made(newDocument(font, wrap, nullptr));
    // Pictures come from the UI thread: a text whose layout needs one (a picture without
    // its size given) is left to its first use, which builds it there.
    bool askedForPicture = false;
    made->setResourceProvider([&askedForPicture](const QUrl&) {
      askedForPicture = true;
      return QVariant();
    });
    fillDocument(made.get(), html, css);
    if (width > -2) {
      made->setTextWidth(width);
      (void)made->documentLayout()->documentSize();
      // A line keeps the last font engine it used, and font engines belong to the thread
      // that made them: the lines let go of this thread's before the UI thread draws them.
      for (QTextBlock b = made->begin(); b.isValid(); b = b.next())
        if (QTextLayout* lines = b.layout()) lines->setFont(lines->font());
    }
    made->setResourceProvider(nullptr);
    const QMutexLocker locked(&lock);
    if (dropped || askedForPicture) {
      made.reset();
    } else {
      if (made->thread() != ui) made->moveToThread(ui);
      doc = made.release();
    }
    finished = true;
    finishedChanged.wakeAll();
    return true;
  }
};

PaintedText::PaintedText(const QString& html, QWidget* parent) : QWidget(parent), html_(html) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(paintedTextFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

PaintedText::~PaintedText() { dropPrepared(); }

void PaintedText::registerPictureScheme(const QString& scheme, std::function<QImage(const QUrl&)> source) {
  pictureSources().insert(scheme, std::move(source));
}

QVariant PaintedText::picture(const QUrl& url) const {
  if (const auto shown = pictures_.constFind(url); shown != pictures_.cend()) return *shown;
  const auto source = pictureSources().constFind(url.scheme());
  if (source == pictureSources().cend()) return {};
  const QImage image = (*source)(url);
  if (image.isNull()) return {};
  pictures_.insert(url, image);
  return image;
}

void PaintedText::prepare(int width) {
  if (doc_ || prepared_ || !picturesSized(html_)) return;
  auto job = std::make_shared<Prepared>();
  job->html = html_;
  job->css = css_;
  job->font = font();
  job->wrap = wrap_;
  job->ui = thread();
  const QMargins m = contentsMargins();
  if (!wrap_)
    job->width = -1;
  else if (width > 0)
    job->width = std::max(1, width - m.left() - m.right());
  preparePool()->start([job] { job->run(); });
  prepared_ = std::move(job);
}

void PaintedText::waitForPreparing() { preparePool()->waitForDone(); }

void PaintedText::dropPrepared() const {
  const std::shared_ptr<Prepared> job = std::exchange(prepared_, nullptr);
  if (!job) return;
  QMutexLocker locked(&job->lock);
  job->dropped = true;
  // One a worker is building is waited for (a few milliseconds at most): no text is built
  // once its widgets are gone, which the app's fonts may not outlive.
  while (job->started && !job->finished) job->finishedChanged.wait(&job->lock);
  delete std::exchange(job->doc, nullptr);
}

void PaintedText::adoptPrepared() const {
  const std::shared_ptr<Prepared> job = std::exchange(prepared_, nullptr);
  // Not started yet: built here rather than waited for.
  job->run();
  const QMutexLocker locked(&job->lock);
  while (!job->finished) job->finishedChanged.wait(&job->lock);
  job->dropped = true;
  QTextDocument* doc = std::exchange(job->doc, nullptr);
  if (!doc) return;
  // The font may have changed since (a theme's, a parent's): then it is built anew.
  if (doc->defaultFont() != font()) {
    delete doc;
    return;
  }
  doc_ = doc;
  doc_->setParent(const_cast<PaintedText*>(this));
  doc_->setResourceProvider([this](const QUrl& url) { return picture(url); });
  laidOutWidth_ = job->width;
  if (job->width > -2) ++layoutCount_;
}

void PaintedText::ensureDocument() const {
  if (!doc_ && prepared_) adoptPrepared();
  if (!doc_) {
    doc_ = newDocument(font(), wrap_, const_cast<PaintedText*>(this));
    doc_->setResourceProvider([this](const QUrl& url) { return picture(url); });
    fillDocument(doc_, html_, css_);
    laidOutWidth_ = -2;
  }
}

QTextDocument* PaintedText::document() const {
  ensureDocument();
  if (width() > 0) layoutFor(wrap_ ? qreal(contentsRect().width()) : -1);
  return doc_;
}

void PaintedText::layoutFor(qreal textWidth) const {
  ensureDocument();
  // Setting the same width again would lay the whole document out again.
  if (laidOutWidth_ == textWidth) return;
  laidOutWidth_ = textWidth;
  ++layoutCount_;
  doc_->setTextWidth(textWidth);
}

QSizeF PaintedText::documentSize() const { return doc_->documentLayout()->documentSize(); }

void PaintedText::forgetHeights() {
  heights_.clear();
  unwrapped_ = {};
  laidOutWidth_ = -2;
  updateGeometry();
  update();
}

void PaintedText::setText(const QString& html) {
  if (html == html_) return;
  html_ = html;
  pictures_.clear();
  dropPrepared();
  delete doc_;
  doc_ = nullptr;
  selFrom_ = selTo_ = 0;
  caret_ = caretAnchor_ = -1;
  forgetHeights();
}

void PaintedText::setDefaultStyleSheet(const QString& css) {
  if (css == css_) return;
  css_ = css;
  dropPrepared();
  delete doc_;
  doc_ = nullptr;
  forgetHeights();
}

void PaintedText::setWordWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(on);
  setSizePolicy(policy);
  dropPrepared();
  delete doc_;
  doc_ = nullptr;
  forgetHeights();
}

int PaintedText::heightForWidth(int width) const {
  if (!wrap_) return sizeHint().height();
  for (const auto& [w, h] : heights_)
    if (w == width) return h;
  const QMargins m = contentsMargins();
  layoutFor(std::max(1, width - m.left() - m.right()));
  const int h = int(std::ceil(documentSize().height())) + m.top() + m.bottom();
  // A few widths are asked in turn (the column's, the row's, a scroll bar's less).
  if (heights_.size() >= 4) heights_.erase(heights_.begin());
  heights_.push_back({width, h});
  return h;
}

QSize PaintedText::sizeHint() const {
  const QMargins m = contentsMargins();
  const QSize margins(m.left() + m.right(), m.top() + m.bottom());
  if (!wrap_) {
    if (!unwrapped_.isValid()) {
      layoutFor(-1);
      const QSizeF s = documentSize();
      unwrapped_ = QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    }
    return unwrapped_ + margins;
  }
  // The text's natural width up to a readable line, and its height there.
  const int cap = preferredWrapWidth(this);
  // Measured once (a width of -1: not yet); a text wider than the readable line keeps the
  // line's width with a height of -1, its height asked below.
  if (unwrapped_.width() < 0) {
    if (laidOutWidth_ < 0) {
      // Nothing asked for a width yet: measure at the readable line.
      // At its natural width the text breaks where it broke there, so that height serves.
      layoutFor(cap);
      unwrapped_ = QSize(std::min(cap, int(std::ceil(doc_->idealWidth()))), int(std::ceil(documentSize().height())));
    } else {
      // Laid out for a width already (a column asks its blocks' heights first): when no
      // line wrapped there (each ended its paragraph or a hard break), or every line fitted
      // the readable line at a width at least that wide, the text breaks the same at its
      // natural width, and the layout at hand gives width and height without shaping the
      // text again.
      const qreal ideal = doc_->idealWidth();
      bool wrapped = false;
      for (QTextBlock b = doc_->begin(); b.isValid() && !wrapped; b = b.next()) {
        const QTextLayout* lines = b.layout();
        if (!lines) continue;
        const QString text = b.text();
        for (int i = 0; i + 1 < lines->lineCount() && !wrapped; ++i) {
          const QTextLine line = lines->lineAt(i);
          const int end = line.textStart() + line.textLength();
          wrapped = end <= 0 || end > text.size() || text.at(end - 1) != QChar::LineSeparator;
        }
      }
      const int here = int(std::ceil(documentSize().height()));
      if (ideal <= cap && (!wrapped || laidOutWidth_ >= cap))
        unwrapped_ = QSize(int(std::ceil(ideal)), here);
      else
        unwrapped_ = QSize(cap, -1);  // wraps at the readable line; height asked below
    }
  }
  if (unwrapped_.height() >= 0) return unwrapped_ + margins;
  // A text wider than the readable line: its height there when known, else (rather than
  // laying the text out again for a hint) its height at the width it has.
  const int capWidth = cap + margins.width();
  for (const auto& [w, h] : heights_)
    if (w == capWidth) return {capWidth, h};
  ensureDocument();
  if (laidOutWidth_ < 0) return {capWidth, heightForWidth(capWidth)};
  return {capWidth, int(std::ceil(documentSize().height())) + margins.height()};
}

QSize PaintedText::minimumSizeHint() const {
  if (!wrap_) return sizeHint();
  // Any width will do: a word longer than the line breaks inside.
  const QMargins m = contentsMargins();
  return {averageCharWidth(this) * 4 + m.left() + m.right(), 0};
}

QPointF PaintedText::textOrigin() const { return QPointF(contentsRect().topLeft()); }

int PaintedText::lastPosition() const { return std::max(0, document()->characterCount() - 1); }

int PaintedText::lineCount() const {
  const QTextDocument* doc = document();
  int n = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    if (b.layout()) n += b.layout()->lineCount();
  return n;
}

int PaintedText::positionAt(QPointF local) const {
  const QTextDocument* doc = document();
  const QPointF p = local - textOrigin();
  if (p.y() < 0) return 0;
  if (p.y() >= documentSize().height()) return lastPosition();
  return std::clamp(doc->documentLayout()->hitTest(p, Qt::FuzzyHit), 0, lastPosition());
}

QString PaintedText::anchorAt(QPointF local) const {
  return document()->documentLayout()->anchorAt(local - textOrigin());
}

void PaintedText::setSelection(int from, int length) {
  const int last = lastPosition();
  const int a = std::clamp(from, 0, last);
  const int b = std::clamp(from + std::max(0, length), 0, last);
  if (a == selFrom_ && b == selTo_) return;
  selFrom_ = a;
  selTo_ = b;
  update();
}

QString documentTextBetween(QTextDocument* doc, int from, int to) {
  if (!doc) return {};
  const int last = std::max(0, doc->characterCount() - 1);
  from = std::clamp(from, 0, last);
  to = std::clamp(to, 0, last);
  if (from >= to) return {};
  QTextCursor cursor(doc);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  QString text = cursor.selection().toPlainText();
  if (!text.contains(QChar::ObjectReplacementCharacter)) return text;
  // Formulas and images are objects in the text: a formula copies as its source (its tool
  // tip), anything else as nothing.
  QStringList sources;
  for (int pos = from; pos < to; ++pos) {
    if (doc->characterAt(pos) != QChar::ObjectReplacementCharacter) continue;
    QTextCursor at(doc);
    at.setPosition(pos + 1);
    sources << at.charFormat().toolTip();
  }
  QString out;
  qsizetype next = 0;
  for (const QChar c : std::as_const(text)) {
    if (c != QChar::ObjectReplacementCharacter)
      out += c;
    else if (next < sources.size())
      out += sources[next++];
  }
  return out;
}

QString PaintedText::textBetween(int from, int to) const {
  QString text = documentTextBetween(document(), from, to);
  if (addedBreaks_) text.remove(QChar(0x200B));
  return text;
}

std::vector<PaintedText::Link> PaintedText::links() const {
  std::vector<Link> out;
  const QTextDocument* doc = document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat format = f.charFormat();
      if (!format.isAnchor() || format.anchorHref().isEmpty()) continue;
      const int from = f.position();
      const int to = f.position() + f.length();
      // One link split into fragments by its formats is one stop.
      if (!out.empty() && out.back().to == from && out.back().href == format.anchorHref())
        out.back().to = to;
      else
        out.push_back({from, to, format.anchorHref()});
    }
  }
  return out;
}

QString PaintedText::selectedText() const { return textBetween(selFrom_, selTo_); }

void PaintedText::paintEvent(QPaintEvent* event) {
  QTextDocument* doc = document();
  QPainter painter(this);
  const QPointF origin = textOrigin();
  painter.translate(origin);
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.palette = palette();
  ctx.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
  // Only the lines in the exposed part are drawn.
  ctx.clip = QRectF(event->rect()).translated(-origin);
  if (hasSelectedText()) {
    QAbstractTextDocumentLayout::Selection sel;
    sel.cursor = QTextCursor(doc);
    sel.cursor.setPosition(selFrom_);
    sel.cursor.setPosition(selTo_, QTextCursor::KeepAnchor);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    sel.format.setBackground(palette().brush(group, QPalette::Highlight));
    sel.format.setForeground(palette().brush(group, QPalette::HighlightedText));
    ctx.selections << sel;
  }
  if (hasFocus() && focusedLink_ >= 0) {
    const std::vector<Link> all = links();
    if (size_t(focusedLink_) < all.size()) {
      QAbstractTextDocumentLayout::Selection link;
      link.cursor = QTextCursor(doc);
      link.cursor.setPosition(all[size_t(focusedLink_)].from);
      link.cursor.setPosition(all[size_t(focusedLink_)].to, QTextCursor::KeepAnchor);
      QColor mark = palette().color(QPalette::Highlight);
      mark.setAlphaF(0.3);
      link.format.setBackground(mark);
      ctx.selections << link;
    }
  }
  // A steady caret (no blinking: an idle answer wakes nothing).
  if (hasFocus() && caret_ >= 0) ctx.cursorPosition = std::clamp(caret_, 0, lastPosition());
  painter.setClipRect(ctx.clip);
  keepShapesOfPaintedBlocks(doc, ctx.clip);
  doc->documentLayout()->draw(&painter, ctx);
  if (hasFocus() && keyboardFocus_) {
    // The keyboard focus on a block of text: a thin ring in the highlight colour (a click
    // that focuses the block to select in it shows none).
    painter.resetTransform();
    painter.setClipping(false);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void PaintedText::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressedLink_ = anchorAt(event->position());
  if (!pressedLink_.isEmpty()) return;
  dragAnchor_ = positionAt(event->position());
  if (event->modifiers() & Qt::ShiftModifier && hasSelectedText()) {
    dragAnchor_ = selFrom_;
    const int at = positionAt(event->position());
    setSelection(std::min(dragAnchor_, at), std::abs(at - dragAnchor_));
  } else {
    setSelection(dragAnchor_, 0);
  }
  caretAnchor_ = dragAnchor_;
  caret_ = positionAt(event->position());
}

void PaintedText::mouseMoveEvent(QMouseEvent* event) {
  const bool onLink = !anchorAt(event->position()).isEmpty();
  if (onLink != (cursor().shape() == Qt::PointingHandCursor)) {
    if (onLink)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();
  }
  if (dragAnchor_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  const int at = positionAt(event->position());
  caret_ = at;
  setSelection(std::min(dragAnchor_, at), std::abs(at - dragAnchor_));
}

void PaintedText::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragAnchor_ = -1;
  if (!pressedLink_.isEmpty()) {
    const QString link = std::exchange(pressedLink_, QString());
    if (anchorAt(event->position()) == link) emit linkActivated(link);
    return;
  }
  if (hasSelectedText() && QApplication::clipboard()->supportsSelection())
    QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void PaintedText::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  QTextCursor cursor(document());
  cursor.setPosition(positionAt(event->position()));
  cursor.select(QTextCursor::WordUnderCursor);
  setSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
  caretAnchor_ = cursor.selectionStart();
  caret_ = cursor.selectionEnd();
}

void PaintedText::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusedLink_ >= 0) {
    const std::vector<Link> all = links();
    if (size_t(focusedLink_) < all.size()) emit linkActivated(all[size_t(focusedLink_)].href);
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    if (hasSelectedText()) QApplication::clipboard()->setText(selectedText());
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    setSelection(0, lastPosition());
    return;
  }
  if (moveCaret(event)) return;
  QWidget::keyPressEvent(event);
}

bool PaintedText::moveCaret(QKeyEvent* event) {
  struct Step {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    QTextCursor::MoveOperation operation;
  };
  static const Step kSteps[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, QTextCursor::NextCharacter},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, QTextCursor::NextWord},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, QTextCursor::Down},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, QTextCursor::Up},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, QTextCursor::Start},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, QTextCursor::End},
  };
  for (const Step& step : kSteps) {
    const bool select = event->matches(step.select);
    if (!select && !event->matches(step.move)) continue;
    QTextCursor cursor(document());
    // A caret starts where the selection is (its end when moving forward), else at the
    // start of the text.
    if (caret_ < 0) {
      caretAnchor_ = hasSelectedText() ? selFrom_ : 0;
      caret_ = hasSelectedText() ? selTo_ : 0;
    } else if (std::min(caret_, caretAnchor_) != selFrom_ || std::max(caret_, caretAnchor_) != selTo_) {
      // The selection was set from outside (select all, a drag across blocks, cleared):
      // the caret takes it over.
      if (hasSelectedText()) {
        caretAnchor_ = selFrom_;
        caret_ = selTo_;
      } else {
        caretAnchor_ = caret_;
      }
    }
    const int last = lastPosition();
    cursor.setPosition(std::clamp(caretAnchor_, 0, last));
    cursor.setPosition(std::clamp(caret_, 0, last), QTextCursor::KeepAnchor);
    if (!select && cursor.hasSelection()) {
      // Without Shift, a selection collapses to the side the key points to.
      const bool forward = step.operation == QTextCursor::NextCharacter || step.operation == QTextCursor::NextWord;
      const bool backward =
          step.operation == QTextCursor::PreviousCharacter || step.operation == QTextCursor::PreviousWord;
      if (forward || backward) {
        cursor.setPosition(forward ? cursor.selectionEnd() : cursor.selectionStart());
        caret_ = caretAnchor_ = cursor.position();
        setSelection(caret_, 0);
        focusedLink_ = -1;
        update();
        return true;
      }
    }
    const int before = cursor.position();
    const bool moved = cursor.movePosition(step.operation, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    if (!moved || (cursor.position() == before && !select)) return false;
    caret_ = cursor.position();
    caretAnchor_ = cursor.anchor();
    focusedLink_ = -1;
    setSelection(std::min(caret_, caretAnchor_), std::abs(caret_ - caretAnchor_));
    update();
    return true;
  }
  return false;
}

void PaintedText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    if (doc_) doc_->setDefaultFont(font());
    forgetHeights();
  } else if (event->type() == QEvent::PaletteChange) {
    update();
  } else if (event->type() == QEvent::ContentsRectChange) {
    forgetHeights();
  }
  QWidget::changeEvent(event);
}

void PaintedText::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  keyboardFocus_ =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  focusedLink_ = -1;
  update();
  QWidget::focusInEvent(event);
}

bool PaintedText::focusNextPrevChild(bool next) {
  const int count = int(links().size());
  if (next && focusedLink_ + 1 < count) {
    ++focusedLink_;
    update();
    return true;
  }
  if (!next && focusedLink_ >= 0) {
    --focusedLink_;
    update();
    return true;
  }
  focusedLink_ = -1;
  return QWidget::focusNextPrevChild(next);
}

void PaintedText::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace hv::md
