#pragma once

#include "shared/markdown/inline_syntax.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/script_worker.h"

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPromise>

#include <functional>
#include <memory>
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

/// TeX to SVG through MathJax in the script worker, cached by (formula, display).
class MathTypesetter {
 public:
  static MathTypesetter& instance();
  explicit MathTypesetter(ScriptWorker& worker);

  [[nodiscard]] std::optional<TypesetMath> cached(const QString& tex, bool display) const;
  [[nodiscard]] QFuture<TypesetMath> typeset(const QString& tex, bool display);

 private:
  ScriptWorker& worker_;
  mutable QMutex mutex_;
  QCache<QString, TypesetMath> cache_;
  /// Callers waiting for a formula already on its way to the worker (see Highlighter).
  QHash<QString, std::vector<std::shared_ptr<QPromise<TypesetMath>>>> pending_;
};

/// A formula drawn for a colour and a font size: the picture, cached by (formula,
/// display, colour, size), or none when the typesetter rejected it.
[[nodiscard]] std::optional<QImage> mathImage(const TypesetMath& math, const QString& key, const QColor& color,
                                              double fontPx, qreal devicePixelRatio = 2.0);

/// Builds "hvmath" elements: an inline formula as an image in the paragraph's text, a
/// display formula as a sideways-scrolling block. Until the typesetter answers (and when it
/// rejects the formula) the source shows with its delimiters. `onReady` is called with the
/// formula (the element's text) when one that was not ready arrives, so that the view can
/// rebuild the blocks holding it.
[[nodiscard]] md::ElementBuilder MathElementBuilder(TextStyle style, std::function<void(const QString& tex)> onReady);

}  // namespace hv
