#pragma once

#include "core/json.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <vector>

class QLabel;

namespace hv {

class _MarkdownBody;

/// One source of a web search as the card shows it.
struct _WebSource {
  QString title;
  QString url;
  QString snippet;
  bool operator==(const _WebSource&) const = default;
};

/// The summary and sources of a "web_search" payload. A summary that is not text counts
/// as absent, so do "sources" that is not a list and sources that are not objects (they
/// are left out); a title, URL or snippet that is not text reads as "".
struct _WebSearchData {
  QString summary;
  std::vector<_WebSource> sources;

  [[nodiscard]] static _WebSearchData fromJson(const Json& data);
};

/// The address a source tile opens: only a well-formed http or https URL with a host;
/// anything else gives none, and a tap on it is ignored.
[[nodiscard]] std::optional<QUrl> _openableSourceUrl(const QString& url);

/// One numbered source of a web search card: title, address and snippet; a tap (or Enter)
/// opens the address in the browser when it is an http or https URL.
class _SourceTile : public QWidget {
  Q_OBJECT
 public:
  _SourceTile(int index, _WebSource source, bool isDark, bool isLast, QWidget* parent = nullptr);

  void setDark(bool isDark);
  [[nodiscard]] int index() const { return index_; }
  [[nodiscard]] const _WebSource& source() const { return source_; }
  /// Whether the row reacts to taps (it has a URL).
  [[nodiscard]] bool tappable() const { return !source_.url.isEmpty(); }
  [[nodiscard]] bool hasOpenIcon() const { return openIcon_ != nullptr; }
  [[nodiscard]] bool hasDivider() const { return divider_ != nullptr; }
  [[nodiscard]] QLabel* titleLabel() const { return title_; }
  [[nodiscard]] QLabel* urlLabel() const { return urlLabel_; }
  [[nodiscard]] QLabel* snippetLabel() const { return snippet_; }

  /// Opens the source's URL when it may be opened; true when it was handed to the browser.
  bool _open();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void applyLook();
  void elide();
  [[nodiscard]] QRect rowRect() const;

  int index_;
  _WebSource source_;
  bool isDark_;
  bool hovered_ = false;
  QWidget* row_;
  QLabel* badge_;
  QLabel* title_ = nullptr;
  QLabel* urlLabel_ = nullptr;
  QLabel* snippet_ = nullptr;
  QLabel* openIcon_ = nullptr;
  QWidget* divider_ = nullptr;
};

/// A web search at the head of an answer: "Web Search" with the number of sources, the
/// summary as markdown with its citations linked to the sources, and one tile per source.
class _WebSearchCard : public QWidget {
  Q_OBJECT
 public:
  _WebSearchCard(const Json& data, bool isDark, QWidget* parent = nullptr);

  void setDark(bool isDark);
  [[nodiscard]] const _WebSearchData& data() const { return data_; }
  /// The badge's text ("3"), or "" when there is no badge.
  [[nodiscard]] QString badgeText() const;
  /// The summary's body, or null when the summary is empty.
  [[nodiscard]] _MarkdownBody* summaryBody() const { return summary_; }
  /// The summary with citations as links, as handed to the body.
  [[nodiscard]] const QString& summaryMarkdown() const { return summaryMarkdown_; }
  [[nodiscard]] const std::vector<_SourceTile*>& tiles() const { return tiles_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyLook();

  _WebSearchData data_;
  bool isDark_;
  QString summaryMarkdown_;
  QLabel* icon_;
  QLabel* heading_;
  QLabel* badge_ = nullptr;
  _MarkdownBody* summary_ = nullptr;
  std::vector<QWidget*> dividers_;
  std::vector<_SourceTile*> tiles_;
};

}  // namespace hv
