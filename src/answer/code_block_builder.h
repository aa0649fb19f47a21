#pragma once

#include "diagrams/mermaid_renderer.h"
#include "platform/clock.h"
#include "shared/markdown/code_theme.h"
#include "shared/markdown/highlighter.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/painted_text.h"
#include "shared/markdown/sideways_bar.h"

#include <QAbstractButton>
#include <QString>

#include <optional>

class QWheelEvent;
class QVariantAnimation;

namespace hv {

/// The copy button of a code block's header: a 13-pixel copy icon that turns into a check
/// mark for 2 s after a tap has put the text on the clipboard (cross-faded over 180 ms).
/// Quick taps do not extend the check: it clears 2 s after the first of them.
class _CopyIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr qint64 kCheckMs = 2000;

  _CopyIconButton(QString text, bool isDark, QWidget* parent = nullptr, Clock* clock = nullptr);

  [[nodiscard]] const QString& copyText() const { return text_; }
  [[nodiscard]] bool copied() const { return copied_; }
  /// 0 shows the copy icon, 1 the check mark (animated between them).
  [[nodiscard]] double checkLevel() const { return level_; }

  [[nodiscard]] QSize sizeHint() const override { return {24, 24}; }

 signals:
  void copiedChanged(bool copied);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void copy();
  void setCopied(bool on);

  QString text_;
  bool isDark_;
  Clock& clock_;
  bool copied_ = false;
  bool hovered_ = false;
  double level_ = 0;
  TimerHandle wait_;
  QVariantAnimation* fade_;
};

/// A highlighted, sideways-scrolling code text inside a code block. The code shows plain at
/// once and takes its colours when the highlighter answers (at once when cached).
class _CodeBlockBody : public QWidget {
  Q_OBJECT
 public:
  /// Without `highlight` the code stays plain (a fence still streaming). `scripts` (the
  /// answer's requester, may be null) cancels the highlighting with the answer.
  _CodeBlockBody(const QString& code, const QString& language, bool isDark, QWidget* parent = nullptr,
                 bool highlight = true, const ScriptRequester* scripts = nullptr);

  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  [[nodiscard]] md::PaintedText* label() const { return label_; }
  /// The code as shown (tabs expanded).
  [[nodiscard]] const QString& shownCode() const { return code_; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 signals:
  void highlightedChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Sets the code's text, coloured when `highlighted` is; `fit`: and sizes the block to it
  /// at once (else when it is first resized).
  void paintCode(const Highlighted* highlighted, bool fit = true);
  void fitHeight();
  void placeLabel();

  QString code_;
  QString language_;
  bool isDark_;
  bool highlighted_ = false;
  md::PaintedText* label_;
  md::SidewaysBar bar_{this, [this] { placeLabel(); }};
  /// The block's highlighting: cancelled when the block goes.
  ScriptRequester requester_;
};

/// Builds the code elements of answer markdown (inline code spans and fenced blocks): a
/// "mermaid" fence is a 360-high diagram; more than one line, more than 80 characters or a
/// language makes a framed block with a header (the language or "code") and a copy button;
/// anything else is a small chip.
class _CodeBlockBuilder {
 public:
  struct Options {
    bool isDark = false;
    Clock* clock = nullptr;         ///< the copy buttons'; null: the system clock
    MermaidPngSource mermaid = {};  ///< null: the headless backend
    /// The answer's script requester, parent of each block's highlighting (Stop or the
    /// answer going cancels them); null: only the blocks themselves cancel.
    std::shared_ptr<ScriptRequester> scripts = {};
  };

  explicit _CodeBlockBuilder(Options options) : options_(std::move(options)) {}

  /// The view for one "code" element (Kind::Code or Kind::CodeBlock). Inline code that
  /// stays a chip answers inline rich text, so that it flows with its paragraph.
  [[nodiscard]] std::optional<md::BuiltElement> build(const md::Node& element) const;
  /// build() as an element builder of the markdown view.
  [[nodiscard]] md::ElementBuilder builder() const;

  /// The highlight theme: Atom One Dark or GitHub, its root background replaced by the
  /// app's code background.
  [[nodiscard]] static CodeTheme highlightTheme(bool isDark);
  /// The language of a fenced block from its info string (the first word).
  [[nodiscard]] static QString languageOf(const md::Node& element);

 private:
  Options options_;
};

}  // namespace hv
