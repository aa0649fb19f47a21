#include "shared/markdown/math.h"

#include "core/log.h"
#include "shared/markdown/own_pool.h"
#include "shared/markdown/painted_text.h"
#include "shared/markdown/sideways_bar.h"
#include "shared/markdown/ui_turns.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hv {

QString texForRender(const QString& tex) {
  // Most formulas hold no per cent sign: no pattern is run over them.
  if (!tex.contains(u'%')) return tex;
  static const QRegularExpression bare(QStringLiteral("(?<!\\\\)%"));
  return QString(tex).replace(bare, QStringLiteral("\\%"));
}

md::InlineSyntax MathInlineSyntax() {
  static const QRegularExpression pattern(
      QStringLiteral("\\$\\$([\\s\\S]+?)\\$\\$|\\\\\\[([\\s\\S]+?)\\\\\\]|\\\\\\(([\\s\\S]+?)\\\\\\)|"
                     "\\$(?![\\s$])((?:\\\\\\$|[^$\\n])+?)(?<![\\s\\\\])\\$(?!\\d)"),
      QRegularExpression::MultilineOption);
  return {pattern,
          [](const QRegularExpressionMatch& m) -> std::optional<std::vector<md::Node>> {
            int group = 1;
            while (group <= 4 && !m.hasCaptured(group)) ++group;
            if (group > 4) return std::nullopt;
            const QString tex = m.captured(group).trimmed();
            if (tex.isEmpty()) return std::nullopt;  // a blank formula stays as typed
            md::Node n{.kind = md::Kind::Element, .text = tex, .tag = QStringLiteral("hvmath")};
            n.attrs.insert(QStringLiteral("display"), group <= 2 ? QStringLiteral("true") : QStringLiteral("false"));
            n.attrs.insert(QStringLiteral("src"), m.captured(0));
            return std::vector<md::Node>{n};
          },
          /*beforeParse=*/true};
}

MathTypesetter& MathTypesetter::instance() {
  static auto* typesetter = new MathTypesetter(ScriptWorker::typesetting());
  return *typesetter;
}

namespace {
QString keyOf(const QString& tex, bool display) { return (display ? u'D' : u'I') + tex; }

TypesetMath readTypeset(const ScriptAnswer& answer) {
  TypesetMath out;
  if (!answer.error.isEmpty()) {
    out.error = answer.error;
  } else {
    const QJsonObject o = QJsonDocument::fromJson(answer.text.toUtf8()).object();
    if (o.contains(QStringLiteral("svg")))
      out.svg = o.value(QStringLiteral("svg")).toString().toUtf8();
    else
      out.error = o.value(QStringLiteral("error")).toString(QStringLiteral("unreadable answer"));
  }
  return out;
}
}  // namespace

MathTypesetter::MathTypesetter(ScriptWorker& worker) : results_(worker, 4000, readTypeset) {}

std::optional<TypesetMath> MathTypesetter::cached(const QString& tex, bool display) const {
  return results_.cached(keyOf(tex, display));
}

QFuture<TypesetMath> MathTypesetter::typeset(const QString& tex, bool display, const ScriptRequester* requester,
                                             bool replacesQueued) {
  if (tex.size() > kMaxChars) {
    return QtFuture::makeReadyFuture(
        TypesetMath{.error = QStringLiteral("%1 characters, more than the %2 typeset").arg(tex.size()).arg(kMaxChars)});
  }
  const QString key = keyOf(tex, display);
  if (auto hit = results_.cached(key)) return QtFuture::makeReadyFuture(*hit);
  if (!batch_) return viaWorker(key, tex, display, requester, replacesQueued);
  // A streamed paragraph asks for its formulas again on every chunk: they wait for the one
  // answer.
  if (auto it = batched_.constFind(key); it != batched_.cend()) return *it;
  auto promise = std::make_shared<QPromise<TypesetMath>>();
  promise->start();
  QFuture<TypesetMath> future = promise->future();
  waiting_.push_back(Waiting{.key = key, .tex = tex, .display = display, .promise = std::move(promise)});
  batched_.insert(key, future);
  scheduleBatch();
  return future;
}

QFuture<TypesetMath> MathTypesetter::viaWorker(const QString& key, const QString& tex, bool display,
                                               const ScriptRequester* requester, bool replacesQueued) {
  // A streamed paragraph asks for its formulas again on every chunk: only the first ask
  // reaches the worker, the others wait for its answer.
  return results_
      .request(key, 1,
               ScriptCall{.function = QStringLiteral("hvTex"),
                          .arguments = {tex, display ? QStringLiteral("true") : QStringLiteral("false")},
                          .requester = requester,
                          .replacesQueued = replacesQueued})
      .then([](TypesetMath out) {
        if (!out.ok()) hvLog("Math") << "formula shown as source: " << out.error;
        return out;
      });
}

void MathTypesetter::setBatchBackend(std::shared_ptr<MathBatchBackend> backend) { batch_ = std::move(backend); }

void MathTypesetter::scheduleBatch() {
  if (batchScheduled_ || running_ > 0 || waiting_.empty()) return;
  batchScheduled_ = true;
  // The formulas of one update (a whole answer's blocks built in one turn) go as one batch.
  QMetaObject::invokeMethod(
      qApp, [this] { runBatch(); }, Qt::QueuedConnection);
}

namespace {
/// Batches failed in a row after which the worker takes every formula for the session.
constexpr int kMaxFailedBatches = 3;

/// Hands a formula the batch could not take to the worker. Its requester is not passed on:
/// the block that asked may be gone by now, and the call still ends at the time limit.
void forwardToWorker(QFuture<TypesetMath> viaWorker, std::shared_ptr<QPromise<TypesetMath>> promise) {
  viaWorker.then([promise](const TypesetMath& m) {
    promise->addResult(m);
    promise->finish();
  });
}
}  // namespace

void MathTypesetter::runBatch() {
  batchScheduled_ = false;
  if (running_ > 0 || waiting_.empty() || !batch_) return;
  const auto forwardAll = [this] {
    for (Waiting& w : std::exchange(waiting_, {})) {
      batched_.remove(w.key);
      forwardToWorker(viaWorker(w.key, w.tex, w.display, nullptr, false), std::move(w.promise));
    }
  };
  if (!batch_->available() || failedBatches_ >= kMaxFailedBatches) return forwardAll();
  // While the backend starts (the session's first formulas) they wait for it rather than go
  // to the worker: the worker would load a second typesetter, 35 MB kept for the session,
  // to show the first formulas half a second sooner.
  const size_t n = std::min(waiting_.size(), size_t(kBatchMax));
  std::vector<Waiting> batch(std::make_move_iterator(waiting_.begin()),
                             std::make_move_iterator(waiting_.begin() + qsizetype(n)));
  waiting_.erase(waiting_.begin(), waiting_.begin() + qsizetype(n));
  std::vector<MathBatchBackend::Formula> formulas;
  formulas.reserve(n);
  for (const Waiting& w : batch) formulas.push_back({w.tex, w.display});
  running_ = n;
  auto shared = std::make_shared<std::vector<Waiting>>(std::move(batch));
  batch_->typeset(std::move(formulas), [this, shared](const std::optional<QStringList>& answers) {
    batchDone(std::move(*shared), answers);
  });
}

void MathTypesetter::batchDone(std::vector<Waiting> batch, const std::optional<QStringList>& answers) {
  running_ = 0;
  if (answers && answers->size() == qsizetype(batch.size())) {
    failedBatches_ = 0;
    const std::weak_ptr<char> alive = alive_;
    for (qsizetype i = 0; i < answers->size(); ++i) {
      // Each answer is read, kept and handed on in turns of the event loop: reading a batch
      // of a hundred at once held the UI thread for several milliseconds, and each formula's
      // picture is drawn as its promise is kept.
      md::inTurns(qApp, [this, alive, w = std::move(batch[size_t(i)]), answer = answers->at(i)] {
        const TypesetMath m = readTypeset(ScriptAnswer{.text = answer});
        if (!alive.expired()) {
          if (!m.ok()) hvLog("Math") << "formula shown as source: " << m.error;
          results_.store(w.key, m, 1);
          batched_.remove(w.key);
        }
        w.promise->addResult(m);
        w.promise->finish();
      });
    }
  } else {
    ++failedBatches_;
    hvLog("Math") << "a batch of " << batch.size() << " formulas failed; the script worker takes them"
                  << (failedBatches_ >= kMaxFailedBatches ? " and every formula after them" : "");
    for (Waiting& w : batch) {
      batched_.remove(w.key);
      forwardToWorker(viaWorker(w.key, w.tex, w.display, nullptr, false), std::move(w.promise));
    }
  }
  scheduleBatch();
}

namespace {

/// Formula pictures drawn, by formula, colour, size and pixel ratio. Pictures are drawn on
/// the UI thread and on the drawing thread (see drawLater): the cache is used under its lock.
QCache<QString, QImage>& mathImages() {
  static QCache<QString, QImage> images(64 * 1024 * 1024);
  return images;
}

QMutex& mathImagesLock() {
  static QMutex lock;
  return lock;
}

std::optional<QImage> cachedImage(const QString& cacheKey) {
  const QMutexLocker locked(&mathImagesLock());
  if (const QImage* hit = mathImages().object(cacheKey)) return *hit;
  return std::nullopt;
}

/// Formula pictures are drawn here when a typeset formula lands: an answer's formulas land
/// by the hundred, and drawing them (reading the picture's SVG, filling its pixels) held the
/// UI thread for a quarter of a second.
QThreadPool* drawPool() {
  static QThreadPool* pool = md::newOwnPool(1);
  return pool;
}

QString imageKey(const QString& key, const QColor& color, double fontPx, qreal dpr) {
  return QStringLiteral("%1|%2|%3|%4").arg(key, color.name(QColor::HexArgb)).arg(fontPx).arg(dpr);
}

}  // namespace

std::optional<QImage> mathImage(const TypesetMath& math, const QString& key, const QColor& color, double fontPx,
                                qreal dpr) {
  if (!math.ok()) return std::nullopt;
  const QString cacheKey = imageKey(key, color, fontPx, dpr);
  if (auto hit = cachedImage(cacheKey)) return hit;
  QByteArray svg = math.svg;
  svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return std::nullopt;
  // MathJax sizes its pictures in ex; one ex of the surrounding text.
  static const QRegularExpression exAttr(QStringLiteral("(width|height)=\"([0-9.]+)ex\""));
  double wEx = 0, hEx = 0;
  for (auto it = exAttr.globalMatch(QString::fromUtf8(svg.left(400))); it.hasNext();) {
    const auto m = it.next();
    (m.captured(1) == u"width" ? wEx : hEx) = m.captured(2).toDouble();
  }
  const double exPx = fontPx * 0.5;
  const QSizeF size = (wEx > 0 && hEx > 0) ? QSizeF(wEx * exPx, hEx * exPx) : QSizeF(renderer.defaultSize());
  // The size comes from the TeX: checked before a single pixel is allocated.
  const double deviceW = size.width() * dpr;
  const double deviceH = size.height() * dpr;
  if (!(deviceW <= kMaxMathSidePx && deviceH <= kMaxMathSidePx && deviceW * deviceH <= double(kMaxMathPixels))) {
    hvLog("Math") << "formula shown as source: its picture would be " << qint64(deviceW) << " x " << qint64(deviceH)
                  << " pixels";
    return std::nullopt;
  }
  QImage image((size * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(dpr);
  QPainter p(&image);
  renderer.render(&p, QRectF(QPointF(0, 0), size));
  p.end();
  const QMutexLocker locked(&mathImagesLock());
  mathImages().insert(cacheKey, new QImage(image), int(image.sizeInBytes()));
  return image;
}

namespace {

/// Draws a formula's picture on the drawing thread and hands it to `done` on the UI thread
/// (when `context` is still there).
void drawLater(const TypesetMath& math, const QString& key, const QColor& color, double fontPx, qreal dpr,
               QObject* context, std::function<void(std::optional<QImage>)> done) {
  QPointer<QObject> guard(context);
  drawPool()->start([math, key, color, fontPx, dpr, guard, done = std::move(done)] {
    std::optional<QImage> image = mathImage(math, key, color, fontPx, dpr);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Handed on in the app's turns: pictures drawn by the hundred, each handed on in a
    // call of its own, all came in one pass of the event loop.
    QMetaObject::invokeMethod(
        app,
        [guard, done, image = std::move(image)] {
          if (guard) md::inTurns(guard, [guard, done, image] { done(image); });
        },
        Qt::QueuedConnection);
  });
}

constexpr auto kInlineScheme = "hvmath";
/// Formula pictures are drawn at twice their size, sharp on any screen up to that ratio.
constexpr qreal kPictureRatio = 2.0;

/// An inline formula's picture as an address its paragraph's text can name: the size,
/// pixel ratio and colour, then the formula (base64). The text asks for the picture when it
/// lays itself out and keeps it; encoding each picture as a PNG data address into the text
/// cost more than drawing it.
QString inlineAddress(const QString& rendered, const QColor& color, double fontPx, qreal dpr) {
  return QStringLiteral("%1:%2/%3/%4/%5")
      .arg(QLatin1String(kInlineScheme))
      .arg(fontPx)
      .arg(dpr)
      .arg(color.rgba(), 8, 16, QLatin1Char('0'))
      .arg(QString::fromLatin1(
          rendered.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

/// The picture an inline address names: drawn already, or drawn again from the typesetter's
/// answer; none when neither is kept any more or the address is not one of ours.
QImage inlinePicture(const QUrl& url) {
  const QStringList parts = url.path().split(QLatin1Char('/'));
  if (parts.size() != 4) return {};
  bool okSize = false, okRatio = false, okColor = false;
  const double fontPx = parts[0].toDouble(&okSize);
  const double dpr = parts[1].toDouble(&okRatio);
  const QColor color = QColor::fromRgba(parts[2].toUInt(&okColor, 16));
  if (!okSize || !okRatio || !okColor) return {};
  const QString rendered = QString::fromUtf8(
      QByteArray::fromBase64(parts[3].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  const QString key = QStringLiteral("I") + rendered;
  if (auto hit = cachedImage(imageKey(key, color, fontPx, dpr))) return *hit;
  if (const auto typeset = MathTypesetter::instance().cached(rendered, false))
    if (auto image = mathImage(*typeset, key, color, fontPx, dpr)) return *image;
  hvLog("Math") << "an inline formula's picture is no longer kept; its text shows none";
  return {};
}

/// A display formula: its picture (or its source as typed) drawn by one widget, which
/// scrolls sideways when the formula is wider than the column, with a scroll bar under it
/// then. A long answer holds hundreds of these; a scroll area each (viewport, bars and
/// their containers, a label) made seven widgets of every formula.
class DisplayMath : public QWidget {
 public:
  DisplayMath(const QString& tex, const QString& source, const TextStyle& style, const ScriptRequester* parent)
      : requester_(parent), source_(source), style_(style) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab reaches the row (to scroll a wide formula with the arrow keys); readers announce
    // the formula.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tex);
    const QColor color = style.color.value_or(palette().color(QPalette::WindowText));
    const double px = style.size.value_or(15);
    auto& typesetter = MathTypesetter::instance();
    const QString rendered = texForRender(tex);
    const QString key = QStringLiteral("D") + rendered;
    if (auto hit = typesetter.cached(rendered, true)) {
      showFormula(true, mathImage(*hit, key, color, px, kPictureRatio));
      return;
    }
    showFormula(false, std::nullopt);
    QPointer<DisplayMath> self(this);
    typesetter.typeset(rendered, true, &requester_).then(this, [self, key, color, px](const TypesetMath& m) {
      if (!self || self->gone_) return;  // the answer of a call cancelled as the row goes
      // Its picture is drawn off the UI thread; the source stays until it is.
      drawLater(m, key, color, px, kPictureRatio, self, [self](std::optional<QImage> image) {
        if (self && !self->gone_) self->showFormula(true, std::move(image));
      });
    });
  }

  ~DisplayMath() override {
    gone_ = true;
    requester_.cancel();
  }

  [[nodiscard]] QSize sizeHint() const override {
    return {content_.width(), content_.height() + (bar_.shown() ? bar_.barHeight() : 0)};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, content_.height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fit();
  }

  void changeEvent(QEvent* event) override {
    // The source as typed is drawn in the widget's font when the style names none.
    if (event->type() == QEvent::FontChange && !image_) {
      layOutSource();
      fit();
    }
    QWidget::changeEvent(event);
  }

  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setClipRect(event->rect());
    const QPointF at(-bar_.offset(), kPadding);
    if (image_) {
      p.drawImage(at, *image_);
    } else if (source_layout_) {
      p.setPen(style_.color.value_or(palette().color(QPalette::WindowText)));
      source_layout_->draw(&p, at);
    }
    if (hasFocus()) {
      QStyleOptionFocusRect option;
      option.initFrom(this);
      option.rect = rect().adjusted(0, 0, 0, bar_.shown() ? -bar_.barHeight() : 0);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
  }

  void wheelEvent(QWheelEvent* event) override { bar_.wheel(event); }

  void keyPressEvent(QKeyEvent* event) override {
    if (!bar_.key(event)) QWidget::keyPressEvent(event);
  }

 private:
  /// Space above and below the formula.
  static constexpr int kPadding = 4;

  /// Shows the formula's picture, or its source as typed while it is typeset (`typeset`
  /// false) or when it has no picture.
  void showFormula(bool typeset, std::optional<QImage> image) {
    image_ = std::move(image);
    // Where the formula stands, for tools that wait for an answer to land.
    setProperty("hvMath", !typeset ? "waiting" : image_ ? "typeset" : "source");
    if (image_)
      source_layout_.reset();
    else if (!source_layout_)
      layOutSource();
    fit();
  }

  /// The source as typed, a line for each of its lines, laid out once (not at every paint).
  void layOutSource() {
    QString text = source_;
    text.replace(u'\n', QChar::LineSeparator);
    source_layout_ = std::make_unique<QTextLayout>(text, style_.font(font()));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    source_layout_->setTextOption(option);
    source_layout_->setCacheEnabled(true);
    qreal y = 0;
    qreal width = 0;
    source_layout_->beginLayout();
    for (QTextLine line = source_layout_->createLine(); line.isValid(); line = source_layout_->createLine()) {
      line.setPosition({0, y});
      y += line.height();
      width = std::max(width, line.naturalTextWidth());
    }
    source_layout_->endLayout();
    source_size_ = QSize(int(std::ceil(width)), int(std::ceil(y)));
  }

  /// Sizes the row to the formula, with the scroll bar when the formula is wider than the
  /// view.
  void fit() {
    const QSize inner = image_ ? (QSizeF(image_->size()) / image_->devicePixelRatio()).toSize() : source_size_;
    const QSize content(inner.width(), inner.height() + 2 * kPadding);
    const bool sizeChanged = content != content_;
    content_ = content;
    setFixedHeight(bar_.fit(content_.width(), content_.height()));
    if (sizeChanged) updateGeometry();
    update();
  }

  /// The block's call: cancelled when the block goes (or with the answer's requester).
  ScriptRequester requester_;
  QString source_;
  TextStyle style_;
  std::optional<QImage> image_;
  std::unique_ptr<QTextLayout> source_layout_;
  QSize source_size_;
  QSize content_;
  md::SidewaysBar bar_{this, [this] { update(); }};
  bool gone_ = false;
};

}  // namespace

md::ElementBuilder MathElementBuilder(TextStyle style, std::function<void(const QString& tex)> onReady,
                                      std::shared_ptr<ScriptRequester> requester) {
  static const bool registered = [] {
    md::PaintedText::registerPictureScheme(QLatin1String(kInlineScheme), inlinePicture);
    return true;
  }();
  Q_UNUSED(registered);
  return [style, onReady, requester](const md::Node& node) -> std::optional<md::BuiltElement> {
    const QString tex = node.text;
    const bool display = node.attrs.value(QStringLiteral("display")) == u"true";
    const QString source = node.attrs.value(QStringLiteral("src"), tex);
    if (display) return md::BuiltElement{.block = new DisplayMath(tex, source, style, requester.get())};
    const QString rendered = texForRender(tex);
    auto& typesetter = MathTypesetter::instance();
    if (auto hit = typesetter.cached(rendered, false)) {
      const QColor color = style.color.value_or(Qt::black);
      if (auto image = mathImage(*hit, QStringLiteral("I") + rendered, color, style.size.value_or(15), kPictureRatio)) {
        const QSizeF logical = QSizeF(image->size()) / image->devicePixelRatio();
        return md::BuiltElement{// The formula as typed rides along as the picture's tool tip: a copy of the
                                // text puts it where the picture stands.
                                .html = QStringLiteral("<span title=\"%4\"><img src=\"%1\" width=\"%2\" height=\"%3\" "
                                                       "style=\"vertical-align: middle;\"/></span>")
                                            .arg(inlineAddress(rendered, color, style.size.value_or(15), kPictureRatio))
                                            .arg(qRound(logical.width()))
                                            .arg(qRound(logical.height()))
                                            .arg(source.toHtmlEscaped())};
      }
      return md::BuiltElement{.html = source.toHtmlEscaped()};
    }
    // Shown as typed until the typesetter answers; then the view rebuilds this block.
    // The answer's inline formulas share its requester, each its own call (a paragraph may
    // hold several): they go with the answer, or on Stop.
    // Its picture is drawn off the UI thread before the block is built again with it.
    typesetter.typeset(rendered, false, requester.get(), /*replacesQueued=*/false)
        .then([onReady, tex, rendered, style](const TypesetMath& m) {
          if (!m.ok() || !onReady) return;
          drawLater(m, QStringLiteral("I") + rendered, style.color.value_or(Qt::black), style.size.value_or(15),
                    kPictureRatio, qApp, [onReady, tex](const std::optional<QImage>&) { onReady(tex); });
        });
    return md::BuiltElement{.html = source.toHtmlEscaped()};
  };
}

}  // namespace hv
