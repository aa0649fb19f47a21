#pragma once

#include "shared/markdown/inline_syntax.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/script_results.h"
#include "shared/markdown/script_worker.h"

#include <QByteArray>
#include <QColor>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hv {

/// Every "%" not directly after a backslash escaped, so that a percent sign in a formula
/// is drawn as one instead of starting a TeX comment.
[[nodiscard]] QString texForRender(const QString& tex);

/// TeX between "$$", "\[ \]" (display), "\( \)" or single dollars (inline) becomes an
/// element "hvmath" with the trimmed formula as text and the attributes "display" and
/// "src" (the match with its delimiters). A blank formula is declined and stays text.
/// It runs over the source before the markdown parser sees it, since formulas hold
/// backslashes and line breaks that markdown would otherwise take.
[[nodiscard]] md::InlineSyntax MathInlineSyntax();

/// One typeset formula: SVG markup, or the typesetter's error.
struct TypesetMath {
  QByteArray svg;
  QString error;
  [[nodiscard]] bool ok() const { return error.isEmpty() && !svg.isEmpty(); }
};

/// Typesets many formulas in one call, somewhere faster than the script worker (the same
/// MathJax bundle in a headless browser's page). Called on the UI thread; `done` runs there.
class MathBatchBackend {
 public:
  struct Formula {
    QString tex;
    bool display = false;
  };
  /// What the bundle's typesetting function answered for each formula, in order (JSON text:
  /// {"svg": markup} or {"error": text}); nothing when the batch as a whole failed (no
  /// browser, a crash, the time limit).
  using Done = std::function<void(std::optional<QStringList> answers)>;

  virtual ~MathBatchBackend() = default;
  /// False once it is known that batches can never work here (no browser installed).
  [[nodiscard]] virtual bool available() const = 0;
  virtual void typeset(std::vector<Formula> formulas, Done done) = 0;
};

/// TeX to SVG, cached by (formula, display): through MathJax in the script worker, or in
/// batches through a MathBatchBackend when one is set (several times faster on a long
/// answer; the worker still takes a batch that failed, and every formula where batches
/// cannot work).
class MathTypesetter {
 public:
  /// Formulas in one batch at most: a long answer's formulas land in steps, and one batch
  /// stays well inside the backend's time limit on a busy machine.
  static constexpr int kBatchMax = 96;
  /// A formula longer than this is shown as its source without asking the worker. The
  /// longest formulas people write (a large matrix, a page of aligned equations) stay
  /// under a few thousand characters; typesetting grows faster than the text (a 200 x 200
  /// array never finished), and the time limit would end a longer one anyway.
  static constexpr qsizetype kMaxChars = 10'000;

  static MathTypesetter& instance();
  explicit MathTypesetter(ScriptWorker& worker);

  [[nodiscard]] std::optional<TypesetMath> cached(const QString& tex, bool display) const;
  /// The typeset formula: ready at once from the cache (or for TeX over kMaxChars),
  /// otherwise finished on the worker's thread. `requester` cancels the call when it goes;
  /// `replacesQueued`: the requester keeps one call queued (a display formula's block), not
  /// one per formula (an answer's inline formulas). With a batch backend set, both are
  /// ignored: a batch is worked whole and every answer is kept in the cache.
  [[nodiscard]] QFuture<TypesetMath> typeset(const QString& tex, bool display,
                                             const ScriptRequester* requester = nullptr, bool replacesQueued = true);

  /// Sends formulas to `backend` in batches from now on (none: the worker only). Call on
  /// the UI thread, before formulas are asked for.
  void setBatchBackend(std::shared_ptr<MathBatchBackend> backend);
  /// Formulas waiting for a batch or in the running one (for checks).
  [[nodiscard]] int batchedFormulas() const { return int(waiting_.size() + running_); }

 private:
  struct Waiting {
    QString key;
    QString tex;
    bool display = false;
    std::shared_ptr<QPromise<TypesetMath>> promise;
  };
  [[nodiscard]] QFuture<TypesetMath> viaWorker(const QString& key, const QString& tex, bool display,
                                               const ScriptRequester* requester, bool replacesQueued);
  void scheduleBatch();
  void runBatch();
  void batchDone(std::vector<Waiting> batch, const std::optional<QStringList>& answers);

  ScriptResults<TypesetMath> results_;
  std::shared_ptr<MathBatchBackend> batch_;
  std::vector<Waiting> waiting_;
  /// Formulas waiting or in a batch, by key: asked again, they share the one answer.
  QHash<QString, QFuture<TypesetMath>> batched_;
  size_t running_ = 0;  ///< formulas in the batch the backend is working on
  bool batchScheduled_ = false;
  int failedBatches_ = 0;  ///< batches failed in a row
  /// Gone with the typesetter: answers read in later turns are kept only while it is there.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

/// Formula pictures larger than this on either side, in device pixels, are not drawn:
/// the source shows instead. MathJax sizes a picture from the TeX alone, and
/// `\rule{600em}{600em}` asks for a picture of gigabytes; a long display formula still
/// fits (it scrolls sideways).
inline constexpr int kMaxMathSidePx = 16'384;
/// And at most this many device pixels in all (64 MB at four bytes a pixel).
inline constexpr qint64 kMaxMathPixels = 16'000'000;

/// A formula drawn for a colour and a font size: the picture, cached by (formula,
/// display, colour, size), or none when the typesetter rejected it or the picture would
/// be larger than kMaxMathSidePx or kMaxMathPixels.
[[nodiscard]] std::optional<QImage> mathImage(const TypesetMath& math, const QString& key, const QColor& color,
                                              double fontPx, qreal devicePixelRatio = 2.0);

/// Builds "hvmath" elements: an inline formula as an image in the paragraph's text, a
/// display formula as a sideways-scrolling block. Until the typesetter answers (and when it
/// rejects the formula) the source shows with its delimiters. `onReady` is called with the
/// formula (the element's text) when one that was not ready arrives, so that the view can
/// rebuild the blocks holding it.
/// `requester` (the answer's, may be null) is the parent of every formula's call: cancelling it
/// (Stop, or the answer going) ends the calls still queued or running.
[[nodiscard]] md::ElementBuilder MathElementBuilder(TextStyle style, std::function<void(const QString& tex)> onReady,
                                                    std::shared_ptr<ScriptRequester> requester = nullptr);

}  // namespace hv
