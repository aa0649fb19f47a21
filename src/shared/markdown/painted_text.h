#pragma once

#include <QHash>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTextDocument;

namespace hv::md {

/// The plain text of `doc` between two positions (clamped to the text), each formula as its
/// TeX source (the tool tip of its object) and other objects as nothing: what a copy gives.
[[nodiscard]] QString documentTextBetween(QTextDocument* doc, int from, int to);

/// One run of rich text (a paragraph, a heading, a list item's text, a table, code) painted
/// from one document that is laid out once per width and kept while the text is unchanged:
/// height queries, painting and hit-testing all use that layout, and a paint draws only the
/// lines in the exposed rectangle. Heights asked for other widths are remembered per width,
/// so a layout asking the same widths again does not shape the text again.
///
/// Selectable with the mouse on its own (drag, double-click a word), with the keyboard once
/// focused (the arrows, Home and End, word and line steps move a caret; with Shift they
/// select), and as a unit of a BlockSelection across blocks; links report linkActivated()
/// on a click.
class PaintedText : public QWidget {
  Q_OBJECT
 public:
  explicit PaintedText(const QString& html, QWidget* parent = nullptr);
  ~PaintedText() override;

  /// Pictures in the text named `scheme:...` come from `source` (called on the UI thread;
  /// a null image: none). A text keeps each picture it showed for as long as it holds the
  /// address, so that a source may let go of its pictures. Addresses of other schemes are
  /// not loaded from anywhere but data addresses.
  static void registerPictureScheme(const QString& scheme, std::function<QImage(const QUrl&)> source);

  /// The rich text as given.
  [[nodiscard]] const QString& text() const { return html_; }
  void setText(const QString& html);
  /// A style sheet the text's elements take their look from where they have no style of
  /// their own (e.g. links); set before the text is first laid out.
  void setDefaultStyleSheet(const QString& css);
  [[nodiscard]] const QString& defaultStyleSheet() const { return css_; }
  /// Without word wrap the text keeps its lines and the widget is as wide as they are.
  void setWordWrap(bool on);
  [[nodiscard]] bool wordWrap() const { return wrap_; }

  /// The document, laid out at the widget's current width.
  [[nodiscard]] QTextDocument* document() const;
  /// Where the document is drawn, in widget coordinates.
  [[nodiscard]] QPointF textOrigin() const;
  /// The text position under `local` (widget coordinates), clamped into the text.
  [[nodiscard]] int positionAt(QPointF local) const;
  /// The link under `local`; empty when there is none.
  [[nodiscard]] QString anchorAt(QPointF local) const;
  /// The number of lines at the widget's width.
  [[nodiscard]] int lineCount() const;
  /// The last position in the text.
  [[nodiscard]] int lastPosition() const;

  void setSelection(int from, int length);
  [[nodiscard]] bool hasSelectedText() const { return selTo_ > selFrom_; }
  [[nodiscard]] int selectionStart() const { return hasSelectedText() ? selFrom_ : -1; }
  /// The selected text; formulas and other pictures as their source (their tool tip).
  [[nodiscard]] QString selectedText() const;
  /// The text between two positions, with pictures as their source.
  [[nodiscard]] QString textBetween(int from, int to) const;
  /// Zero-width spaces in the text are the view's own break points (put into long runs so
  /// that they wrap), not the text's: a copy leaves them out.
  void setAddedBreaks(bool on) { addedBreaks_ = on; }

  /// Builds the document on a worker thread while the caller goes on, and lays it out for
  /// `width` (the widget's width; 0 or less: not known yet, built only; a text without
  /// word wrap is laid out at its own width): the first use of the document takes it,
  /// waiting for it or building it on the spot if no worker has started on it. Pictures are
  /// loaded on the UI thread, to be drawn: a text with a picture whose size is not given
  /// (its layout would need the picture) is built when first used.
  void prepare(int width);
  /// Waits until the workers have built every text handed to them.
  static void waitForPreparing();

  /// How many times the text was laid out (for a new width, or anew after a change): a
  /// column that asks the same width again must not count twice.
  [[nodiscard]] int layoutCount() const { return layoutCount_; }

  [[nodiscard]] bool hasHeightForWidth() const override { return wrap_; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 signals:
  /// A link was clicked (or activated from the keyboard).
  void linkActivated(const QString& href);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  /// Tab and Shift+Tab step through the links of the text before leaving it.
  bool focusNextPrevChild(bool next) override;

 private:
  /// Lays the document out for `textWidth` (content width; negative: unwrapped) unless it
  /// already is.
  void layoutFor(qreal textWidth) const;
  void ensureDocument() const;
  /// Takes the document a worker built, if any and still good for this text.
  void adoptPrepared() const;
  /// Forgets a document a worker is building or built and nothing took.
  void dropPrepared() const;
  [[nodiscard]] QSizeF documentSize() const;
  struct Link {
    int from = 0;
    int to = 0;
    QString href;
  };
  /// The links of the text in order.
  [[nodiscard]] std::vector<Link> links() const;
  void forgetHeights();
  /// The picture at `url` for the document: one shown already, else from its scheme's source.
  [[nodiscard]] QVariant picture(const QUrl& url) const;
  /// Moves the caret for a caret key; false when the key is not one or the caret cannot
  /// go further that way (the key then goes on to the list, which may scroll).
  bool moveCaret(QKeyEvent* event);

  QString html_;
  QString css_;
  bool wrap_ = true;
  bool addedBreaks_ = false;
  mutable QTextDocument* doc_ = nullptr;
  struct Prepared;
  mutable std::shared_ptr<Prepared> prepared_;  ///< a document being built on a worker
  mutable qreal laidOutWidth_ = -2;             ///< the document's text width; -2: not laid out
  mutable int layoutCount_ = 0;
  mutable std::vector<std::pair<int, int>> heights_;
  /// The size without wrapping, once measured; wrapped text: its natural width up to a
  /// readable line and its height there (-1 when not known without laying it out again).
  mutable QSize unwrapped_;
  mutable QHash<QUrl, QImage> pictures_;  ///< the pictures shown, by address
  int selFrom_ = 0;
  int selTo_ = 0;
  int dragAnchor_ = -1;
  /// The keyboard caret and the end of the selection it leaves fixed; -1: no caret yet (a
  /// block focused by Tab shows its ring, not a caret, until a key moves in it).
  int caret_ = -1;
  int caretAnchor_ = -1;
  bool keyboardFocus_ = false;  ///< the focus came by Tab: show the ring
  int focusedLink_ = -1;        ///< the link Tab moved to; -1: the text as a whole
  QString pressedLink_;
};

}  // namespace hv::md
