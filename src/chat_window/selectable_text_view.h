#pragma once

#include "chat_window/bubble_layout.h"

#include <QWidget>

#include <memory>

namespace hv {

/// Answer markdown laid out as stacked blocks (a streamed update re-lays out only the
/// blocks that changed) and painted, with text selection across all of them: drag to
/// select, Ctrl+C or the context menu to copy, Ctrl+A or the menu to select everything.
class SelectableTextView : public QWidget {
  Q_OBJECT
 public:
  explicit SelectableTextView(bool markdown, QWidget* parent = nullptr);

  void setText(const QString& text);
  [[nodiscard]] const QString& text() const { return text_; }
  [[nodiscard]] QString selectedText() const;
  void selectAll();
  void copySelection() const;
  [[nodiscard]] const BubbleLayout& layout() const { return *layout_; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  /// Lays the text out at `width` (a no-op when nothing changed).
  void ensureLayout(int width) const;

  QString text_;
  bool markdown_;
  mutable std::unique_ptr<BubbleLayout> layout_;
  mutable QString laidOutText_;
  mutable int laidOutWidth_ = -1;
  BubbleLayout::Selection selection_;
  bool selecting_ = false;
};

}  // namespace hv
