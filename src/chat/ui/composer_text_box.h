#pragma once

#include <QTextEdit>

namespace hv {

/// The composer's plain-text box: one line high when empty, growing with its text up to
/// a number of lines, then scrolling.
class ComposerTextBox : public QTextEdit {
  Q_OBJECT
 public:
  explicit ComposerTextBox(QWidget* parent = nullptr);

  /// The most lines shown before the box scrolls (3 in compact mode, else 5).
  void setMaxLines(int lines);
  [[nodiscard]] int maxLines() const { return maxLines_; }
  /// The lines the text takes at the current width (at least 1).
  [[nodiscard]] int lineCount() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();
  int heightForLines(int lines) const;
  int maxLines_ = 5;
};

}  // namespace hv
