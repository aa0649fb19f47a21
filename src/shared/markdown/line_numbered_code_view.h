#pragma once

#include "shared/markdown/highlighted_lines.h"

#include <QTextEdit>

#include <optional>

namespace hv {

/// The gutter width for a code text of `lines` lines: 32 px below 100, 38 below 1,000,
/// 44 below 10,000, 52 from there on.
[[nodiscard]] int codeGutterWidth(int lines);

/// A read-only, syntax-highlighted view of source code with a painted line-number gutter.
/// One text view rather than a widget per line, so a selection may run across lines as
/// desktop readers expect. The code shows plain at once and takes its colours when the
/// script worker answers (at once when the highlighting is cached).
class LineNumberedCodeView : public QTextEdit {
  Q_OBJECT
 public:
  explicit LineNumberedCodeView(QWidget* parent = nullptr);
  LineNumberedCodeView(const QString& code, std::optional<QString> language, bool isDark, QWidget* parent = nullptr);

  /// Sets the inputs; the same three inputs again keep the lines as they are.
  void setCode(const QString& code, std::optional<QString> language, bool isDark);

  [[nodiscard]] int lineCount() const { return int(lines_.size()); }
  [[nodiscard]] int gutterWidth() const { return codeGutterWidth(lineCount()); }
  [[nodiscard]] const std::vector<CodeLine>& lines() const { return lines_; }
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }

 signals:
  /// The highlighted colours arrived (not emitted for plain code).
  void highlightedChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class CodeGutter;
  void render();
  void showLines(std::vector<CodeLine> lines, bool highlighted);
  void paintGutter(QPaintEvent* event);

  QString code_;
  std::optional<QString> language_;
  bool isDark_ = false;
  bool hasInputs_ = false;
  quint64 generation_ = 0;
  /// The view's highlighting: new code replaces the call still queued for the old; the
  /// call is cancelled when the view goes.
  ScriptRequester requester_;
  std::vector<CodeLine> lines_;
  bool highlighted_ = false;
  QWidget* gutter_ = nullptr;
};

}  // namespace hv
