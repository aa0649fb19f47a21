#pragma once

#include "shared/markdown/inline_syntax.h"
#include "shared/markdown/markdown_style.h"
#include "shared/markdown/md_node.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace hv::md {

class PaintedText;

/// What an element builder answers: inline rich text (HTML, already escaped) that stays in
/// its paragraph, or a block widget, which splits the paragraph around it.
struct BuiltElement {
  QString html;
  QWidget* block = nullptr;
};

/// Builds one element: a custom syntax's element by its tag, "pre" for code blocks,
/// "code" for inline code. A builder may answer an empty element to fall back to the
/// default rendering (see MarkdownOptions).
using ElementBuilder = std::function<std::optional<BuiltElement>(const Node& node)>;

/// The engine's hooks: inline syntaxes, element builders by tag, an image builder, a
/// link-tap callback and the style sheet.
struct MarkdownOptions {
  MarkdownStyleSheet style;
  std::vector<InlineSyntax> syntaxes;
  QHash<QString, ElementBuilder> builders;
  ElementBuilder imageBuilder;  ///< images; none: the alt text in the paragraph
  std::function<void(const QString& href)> onLinkTap;
};

struct TopBlock;

/// Renders markdown as a column of block widgets with selectable text. setMarkdown with a
/// longer text re-parses only from the last top-level block that can have changed and keeps
/// the widgets of unchanged leading blocks, so a selection and the scroll position in them
/// survive a streamed update; the work per update grows with the change, not the document.
///
/// A long stretch of new text (a whole answer set at once) is parsed on a worker: its first
/// part is parsed and shown at once, the whole lands a moment later and keeps the widgets of
/// the blocks that came out the same. Texts set while a parse runs wait for it; only the
/// newest of them is parsed next.
class MarkdownView : public QWidget {
  Q_OBJECT
 public:
  explicit MarkdownView(MarkdownOptions options, QWidget* parent = nullptr);

  /// With `lastFenceOpen`, the text's last code fence is still streaming (its closing
  /// fence was added so that it parses): that block is marked open as if it had none.
  void setMarkdown(const QString& text, bool lastFenceOpen = false);
  [[nodiscard]] const QString& markdown() const { return text_; }

  /// The widget of each top-level block, in order (for tests and grabs); builds the ones
  /// still waiting first.
  [[nodiscard]] QList<QWidget*> blockWidgets();
  /// Whether every block has its widget (a long text builds the later ones in turns) and
  /// no parse is still running.
  [[nodiscard]] bool isComplete() const { return !pending_ && built_ == blocks_.size() && unplaced_ >= built_; }
  /// Waits for a parse still running on the worker and takes its blocks in.
  void settle();
  /// Builds every block still waiting now.
  void buildAll();
  /// The top-level blocks as parsed (after settle()).
  [[nodiscard]] std::vector<Node> blocks();
  /// How many top-level blocks the last update parsed (the rest were kept).
  [[nodiscard]] int lastParsedBlocks() const { return lastParsed_; }

  /// Builds the widgets of the blocks holding an element of `tag` again (for elements
  /// whose builders answered a placeholder until their content was ready); with `which`,
  /// only the blocks holding such an element that `which` accepts. Other blocks keep theirs.
  /// Many such blocks are built again in turns, the first at once.
  void rebuildBlocksWithElement(const QString& tag, const std::function<bool(const Node&)>& which = {});

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

  /// Renders one block node with these options (used by builders that nest markdown).
  [[nodiscard]] static QWidget* renderBlock(const Node& node, const MarkdownOptions& options, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 signals:
  /// A link was tapped (after the link-tap callback ran).
  void linkTapped(const QString& href);
  /// Widgets of top-level blocks were built (by an update or a rebuild); the blocks kept
  /// from before are not named again.
  void blocksBuilt(const QList<QWidget*>& widgets);

 private:
  struct Block {
    Node node;
    qsizetype start = -1;
    QPointer<QWidget> widget;
    /// Pictures up to and including this block: images, and elements by tag.
    int imagesThrough = 0;
    QHash<QString, int> elementsThrough;
    /// The widget's size hint width and narrowest width, as last placed.
    int hintWidth = 0;
    int minimumWidth = 0;
    int hintHeight = 0;
  };

  /// Builds up to `count` more blocks in order; schedules a turn for the rest. Past the
  /// first kEagerBlocks blocks a `timed` turn also ends once it has taken its time budget.
  void buildMore(size_t count, bool timed = true);
  /// Builds the blocks still waiting at once until the column is as tall as its window: the
  /// first blocks built at once are a count, and a start of short blocks must still fill
  /// what shows.
  void fillWindow();
  /// Queues the next turn of building (or of placing what the last one built) while any is
  /// left.
  void scheduleBuild();
  /// Builds blocks of rebuildDue_ again, for a turn's time; schedules a turn for the rest.
  void rebuildSome();
  /// Places the built blocks from index `from` on below the ones before it, at the view's
  /// width (the column is laid out by hand: a box layout went over every block whenever one
  /// was added, so building a long answer in turns cost the square of its length).
  void placeBlocks(size_t from);
  /// The page that holds block `index`, made when it is the first of its page.
  QWidget* pageFor(size_t index);
  /// Places blocks [from, the page's end) of page `page` below the ones before them in it,
  /// and sizes the page to them.
  void placeInPage(size_t page, size_t from);
  /// Stacks the pages from the top and sums the blocks' hints up.
  void stackPages();
  /// A block of page `page` changed its size: places that page's blocks again, and the
  /// pages below it when its height changed.
  void pageChanged(size_t page);
  /// Takes in the blocks parsed from byte `offset` of the text on, in place of the blocks
  /// from index `from` on.
  void applyParsed(std::vector<TopBlock> parsed, size_t from, qsizetype offset);
  /// The parse on the worker ended: takes its blocks in, then parses the newest text set
  /// meanwhile.
  void finishParse(quint64 id);

  struct PendingParse {
    quint64 id = 0;
    size_t from = 0;
    qsizetype offset = 0;
    QFuture<std::shared_ptr<std::vector<TopBlock>>> future;
  };

  MarkdownOptions options_;
  int placedWidth_ = -1;                              ///< the width the blocks were placed at
  int placedHeight_ = 0;                              ///< the column's height as placed
  int hintWidth_ = 0;                                 ///< the widest block's size hint width
  int minimumWidth_ = 0;                              ///< the widest block's narrowest width
  int hintHeight_ = 0;                                ///< the blocks' size hint heights added up
  mutable std::vector<std::pair<int, int>> heights_;  ///< the column's height per width
  bool buildQueued_ = false;                          ///< a turn of building is queued (see inTurns)
  bool rebuildQueued_ = false;                        ///< a turn of building again is queued
  /// The blocks sit in pages of kBlocksPerPage (block i in page i / kBlocksPerPage), the
  /// pages in the column: a block that changes its size re-places the blocks of its page and
  /// moves the pages below it, not every block of a long answer, and Qt's searches for the
  /// widget under the pointer go into one page.
  struct Page {
    QWidget* widget = nullptr;
    int height = -1;  ///< its blocks' height as placed; -1: none shown
  };
  std::vector<Page> pages_;
  size_t built_ = 0;  ///< blocks_[0, built_) have their widgets
  /// blocks_[unplaced_, built_) were built in the last turn and wait for the next one to be
  /// placed (their texts laid out on the workers meanwhile); placing blocks places them too.
  size_t unplaced_ = 0;
  QString text_;
  QByteArray utf8_;
  std::vector<Block> blocks_;
  int lastParsed_ = 0;
  bool lastFenceOpen_ = false;
  quint64 parseId_ = 0;
  std::optional<PendingParse> pending_;
  /// Block widgets to build again (see rebuildBlocksWithElement).
  QSet<QWidget*> rebuildDue_;
  /// The newest text set while a parse ran, with its lastFenceOpen.
  std::optional<std::pair<QString, bool>> queued_;
};

/// Rich text (HTML for a QLabel) of inline nodes under the style; element builders run for
/// elements, inline code and images; block answers are collected in `blocks` in order with
/// a "\u0001" marker in the HTML where each one goes. Links carry no look of their own:
/// makeTextLabel's style sheet colours them.
[[nodiscard]] QString inlineHtml(const std::vector<Node>& inlines, const MarkdownOptions& options,
                                 std::vector<QWidget*>* blocks = nullptr);

/// Text too large to format, shown plain a part at a time: the first part, and a "Show more"
/// button that lays the next one out (see kPlainTextPart).
[[nodiscard]] QWidget* makePlainTextBlock(const QString& text, const MarkdownOptions& options, QWidget* parent,
                                          const TextStyle* style = nullptr);

/// A read-only, selectable run of rich text, painted from a layout kept per width. Its
/// elements take their look from `styleSheet` where they have none of their own, and its
/// links their colour from a rule added when the text holds one.
[[nodiscard]] PaintedText* makeTextLabel(const QString& html, const MarkdownOptions& options, QWidget* parent,
                                         const QString& styleSheet = {});

}  // namespace hv::md
