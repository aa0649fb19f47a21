#pragma once

#include "shared/markdown/markdown_view.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace hv {

/// The themed markdown view for documents (files, rich text outside chat answers): GitHub
/// markdown in the reading face, selectable; tapping a link copies its target to the
/// clipboard and opens nothing. Shrink-wrapped it is as tall as its content; otherwise it
/// scrolls.
class SharedMarkdownView : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool shrinkWrap = false;
    std::optional<QMargins> padding = {};  ///< default 20, 16, 20, 24 (left, top, right, bottom)
    std::optional<QColor> background = {};
    /// Element builders by tag ("pre" for code blocks), as md::MarkdownOptions takes them.
    QHash<QString, md::ElementBuilder> builders = {};
  };

  SharedMarkdownView(const QString& data, bool isDark, Options options, QWidget* parent = nullptr);
  SharedMarkdownView(const QString& data, bool isDark, QWidget* parent = nullptr)
      : SharedMarkdownView(data, isDark, Options{}, parent) {}

  /// A longer text updates in place (see md::MarkdownView).
  void setData(const QString& data);
  [[nodiscard]] md::MarkdownView* markdownView() const { return view_; }
  [[nodiscard]] QScrollArea* scrollArea() const { return scroll_; }

  /// The document style sheet of this view for a brightness.
  [[nodiscard]] static md::MarkdownStyleSheet styleSheet(bool isDark);

 signals:
  /// A link was tapped; its target is on the clipboard.
  void linkCopied(const QString& href);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  Options options_;
  md::MarkdownView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace hv
