#pragma once

#include "answer/answer_links.h"
#include "diagrams/mermaid_renderer.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/script_worker.h"
#include "transcript/answer_text.h"
#include "transcript/answer_text_stream.h"

#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace hv {

class Clock;
class NetworkImageLoader;
class _ImageGallery;
class _SandboxFileCard;

/// The prose of an answer: the answer-text chain, then the markdown renderer with the
/// answer style sheet, emoji, TeX math, glossary links and the code-block builder, with the
/// gallery of stand-alone images and the cards of sandbox files under the text.
///
/// setText with a longer text (a streamed chunk) costs in proportion to the change: the
/// chain keeps the pieces it already rewrote and the view keeps the widgets of unchanged
/// leading blocks, so a selection and the scroll position inside them survive.
///
/// A long stretch of new text (a whole answer set at once) goes through the chain on a
/// worker: its first part is shown at once, the whole a moment later. Texts set meanwhile
/// wait; only the newest is taken next.
class _MarkdownBody : public QWidget {
  Q_OBJECT
 public:
  /// What the body needs from outside; every field has a working default.
  struct Options {
    /// The local sandbox's port; none: DockerSandboxManager's.
    std::optional<int> sandboxPort = {};
    /// Where sandbox files are served from; none: the current mode.
    std::optional<SandboxLinks> sandboxLinks = {};
    /// Opens a routed http, https or mailto address; none: the desktop's browser.
    std::function<void(const QUrl&)> openUrl = {};
    /// Shows a glossary definition; none: the definition sheet over this body's window.
    std::function<void(const QString& term, const QString& definition)> showGlossary = {};
    /// Images and gallery tiles; null: the shared loader.
    NetworkImageLoader* imageLoader = nullptr;
    /// Drives the copy buttons' check mark; null: the system clock.
    Clock* clock = nullptr;
    /// Draws mermaid fences; null: the headless backend.
    MermaidPngSource mermaid = {};
  };

  // glossary may be null; the body keeps its own copy
  _MarkdownBody(const QString& text, bool isDark, std::optional<AnswerGlossary> glossary, QWidget* parent = nullptr);
  _MarkdownBody(const QString& text, bool isDark, std::optional<AnswerGlossary> glossary, Options options,
                QWidget* parent = nullptr);
  ~_MarkdownBody() override;

  /// The box layout's own hint (each part at its hint). A widget whose layout has heights
  /// by width reports the height for its hinted width, and the hint comes before the row
  /// has a width: the answer's blocks were laid out for a narrow column that never comes,
  /// and then again for the real one.
  [[nodiscard]] QSize sizeHint() const override;

  void setText(const QString& text);  // streamed chunks: cost in proportion to the change
  [[nodiscard]] QString text() const;
  void setDark(bool isDark);
  [[nodiscard]] bool isDark() const { return isDark_; }

  /// The markdown view (absent when the text left after the chain is empty); takes in
  /// the chain's work still running first (see settle()).
  [[nodiscard]] md::MarkdownView* markdownView();
  /// Waits for the chain's work on a worker and shows its result.
  void settle();
  /// Whether the chain's work on a worker is still running.
  [[nodiscard]] bool isPreparing() const { return bool(pending_); }
  [[nodiscard]] _ImageGallery* gallery() const;
  [[nodiscard]] QList<_SandboxFileCard*> fileCards() const;
  /// What the chain made of the current text (so far: see isPreparing()).
  [[nodiscard]] const PreparedAnswer& prepared() const { return prepared_; }

  /// New text at once past this many characters goes through the chain on a worker.
  static constexpr qsizetype kChainAtOnceChars = 48 * 1024;
  /// Of it, about this much (up to a blank line) goes through at once.
  static constexpr qsizetype kChainFirstPartChars = 12 * 1024;

  /// What a tap on a link of this body does (also reached from the rendered text).
  void handleLink(const QString& href);

  /// Stop on the answer: the highlighting and typesetting still queued or running for it
  /// end, and their blocks keep showing the plain code and the TeX source. Blocks built
  /// later (another brightness) ask again.
  void stopScripts();
  /// The requester the blocks' highlighting and typesetting are made under (for checks).
  [[nodiscard]] std::shared_ptr<ScriptRequester> scriptRequester() const { return scripts_; }

 signals:
  /// A link was routed: shown as a glossary definition, handed to the opener, or dropped.
  void linkHandled(const hv::AnswerLinkAction& action);
  /// The markdown built widgets for blocks (see md::MarkdownView::blocksBuilt), also when
  /// the whole text is built again for the other brightness.
  void blocksBuilt(const QList<QWidget*>& widgets);

 private:
  void rebuild();
  /// Runs the text through the chain (on a worker when much of it is new) and applies it.
  void prepare(bool force);
  void finishPrepare(quint64 id);
  void apply(PreparedAnswer prepared, bool force);
  void relayout();
  void scheduleMathRebuild(const QString& tex);
  [[nodiscard]] md::MarkdownOptions markdownOptions();
  [[nodiscard]] int port() const;
  [[nodiscard]] const SandboxLinks& links() const;

  QString text_;
  bool isDark_;
  std::optional<AnswerGlossary> glossary_;
  Options options_;
  SandboxLinks links_;
  /// Shared with the worker while it runs the chain; the UI thread leaves it alone then.
  std::shared_ptr<StreamedAnswerText> chain_;
  qsizetype chainSeen_ = 0;  ///< characters of the text the chain has been given
  struct PendingPrepare {
    quint64 id = 0;
    QString text;
    bool force = false;
    QFuture<PreparedAnswer> future;
  };
  std::optional<PendingPrepare> pending_;
  quint64 prepareId_ = 0;
  bool forceQueued_ = false;  ///< a rebuild asked for while the worker ran
  PreparedAnswer prepared_;
  bool hasPrepared_ = false;

  QVBoxLayout* layout_ = nullptr;
  QPointer<md::MarkdownView> view_;
  QPointer<_ImageGallery> gallery_;
  QPointer<QWidget> cardsBox_;
  /// Parent of every block's highlighting and typesetting; cancelled on stopScripts() and
  /// when the body goes.
  std::shared_ptr<ScriptRequester> scripts_ = std::make_shared<ScriptRequester>();
  bool mathRebuildPending_ = false;
  /// Formulas typeset since the last rebuild.
  QSet<QString> arrivedMath_;
  static constexpr int kMathRebuildMs = 100;
};

}  // namespace hv
