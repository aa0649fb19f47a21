#pragma once

#include "diagrams/mermaid_renderer.h"
#include "files/file_preview_read.h"
#include "files/host_file_listing.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

/// What a file preview shows, given whole by its owner (the browser or the panel).
struct FilePreviewContent {
  HostFileEntry entry;
  std::optional<QString> content;
  std::optional<QString> error;
  bool loading = false;
  /// Larger than a preview reads: the body offers to open it with the desktop instead.
  bool tooLarge = false;
};

/// The preview of one local text file: a header (name, size, copy, rendered/raw, close)
/// over highlighted source with line numbers, rendered markdown (mermaid fences drawn as
/// diagrams) or a mermaid diagram, by the file's type. Its only state of its own is
/// whether the raw source is shown, reset for every new file.
class FilePreview : public QWidget {
  Q_OBJECT
 public:
  enum class Body { loading, error, tooLarge, nothing, source, markdown, mermaid };
  struct Options {
    bool isDark = false;
    std::function<void()> onClose;
    /// Where diagrams come from; the process's headless browser when empty.
    MermaidPngSource mermaid;
  };

  explicit FilePreview(Options options, QWidget* parent = nullptr);

  /// Shows this; a file of another path goes back to the rendered view.
  void setContent(FilePreviewContent content);
  void setDark(bool isDark);
  void setShowRaw(bool showRaw);

  [[nodiscard]] const FilePreviewContent& content() const { return content_; }
  [[nodiscard]] bool showRaw() const { return showRaw_; }
  [[nodiscard]] Body body() const;
  [[nodiscard]] QWidget* bodyWidget() const { return body_; }
  [[nodiscard]] QLabel* nameLabel() const { return name_; }
  [[nodiscard]] QLabel* sizeLabel() const { return size_; }
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  [[nodiscard]] QToolButton* rawButton() const { return raw_; }
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  /// "Open with…" of a file too large to preview; null otherwise.
  [[nodiscard]] QPushButton* openWithButton() const { return openWith_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuild();
  void restyleHeader();
  [[nodiscard]] QWidget* makeBody(Body body);

  Options options_;
  FilePreviewContent content_;
  bool showRaw_ = false;
  QWidget* header_;
  QLabel* name_;
  QLabel* size_;
  QToolButton* copy_;
  QToolButton* raw_;
  QToolButton* close_;
  QPushButton* openWith_ = nullptr;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
};

/// What a preview panel is given.
struct HostFilePreviewPanelOptions {
  QString path;
  bool isDark = false;
  std::function<void()> onClose;
  MermaidPngSource mermaid;
  /// The read cap (tests make it small).
  qint64 maxBytes = kPreviewMaxBytes;
};

/// The preview of the file at a path, read on a worker (never on the UI thread): a spinner
/// until the first read ends, then a FilePreview; while another path loads, the previous
/// header stays. The workspace lays it over its tabs for the file it was asked to open.
class HostFilePreviewPanel : public QWidget {
  Q_OBJECT
 public:
  explicit HostFilePreviewPanel(HostFilePreviewPanelOptions options, QWidget* parent = nullptr);
  ~HostFilePreviewPanel() override;

  /// Reads the file of another path; the same path again reads it again.
  void setPath(const QString& path);
  void setDark(bool isDark);

  [[nodiscard]] QString path() const { return options_.path; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  /// Null until the first read ended.
  [[nodiscard]] FilePreview* preview() const { return preview_; }

 signals:
  /// A read ended and is shown.
  void loaded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();

  HostFilePreviewPanelOptions options_;
  bool loading_ = true;
  quint64 generation_ = 0;
  QVBoxLayout* column_;
  QWidget* spinnerPage_;
  FilePreview* preview_ = nullptr;
};

}  // namespace hv
