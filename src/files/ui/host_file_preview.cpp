#include "files/ui/host_file_preview.h"
#include "files/ui/panel_strip.h"

#include "core/log.h"
#include "files/ui/host_file_icons.h"
#include "platform/url_launcher.h"
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/markdown/shared_markdown_view.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kHeaderHeight = 30;
constexpr int kDiagramHeight = 360;

/// The rounded box a diagram of a markdown file stands in: the code background with a
/// thin border, 4 px from its neighbours.
class DiagramBox : public QWidget {
 public:
  DiagramBox(bool isDark, QWidget* content) : isDark_(isDark) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 5, 1, 5);
    layout->addWidget(content);
    content->setParent(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::border(isDark_), 0.5));
    painter.setBrush(AppTheme::codeBg(isDark_));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5), 10, 10);
  }

 private:
  bool isDark_;
};

QToolButton* headerButton(QWidget* parent, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFocusPolicy(Qt::TabFocus);
  button->setFixedSize(24, 24);
  button->setIconSize(QSize(14, 14));
  return button;
}

QLabel* centredMessage(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // failures name the path
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setContentsMargins(16, 16, 16, 16);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setFont(AppTheme::ui(color, 12).font());
  return label;
}

/// The fence language of a code block as its class would read: the first word, trimmed,
/// in lower case.
QString fenceLanguage(const md::Node& node) {
  QString info = node.info.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  if (info.startsWith(QLatin1String("language-"))) info.remove(0, 9);
  return info.trimmed().toLower();
}

}  // namespace

// ---- FilePreview -------------------------------------------------------------------------

FilePreview::FilePreview(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setAutoFillBackground(true);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto* header = new PanelStrip(kHeaderHeight, PanelStrip::Line::Bottom, this);
  header_ = header;
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(2);
  name_ = new QLabel(header_);
  name_->setTextFormat(Qt::PlainText);
  name_->setMinimumWidth(20);
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  size_ = new QLabel(header_);
  size_->setTextFormat(Qt::PlainText);
  copy_ = headerButton(header_, tr("Copy file content"));
  raw_ = headerButton(header_, tr("Show Raw Source"));
  close_ = headerButton(header_, tr("Close preview"));
  row->addWidget(name_, 1);
  row->addWidget(size_);
  row->addSpacing(8);
  row->addWidget(copy_);
  row->addWidget(raw_);
  row->addWidget(close_);
  column_->addWidget(header_);

  connect(copy_, &QToolButton::clicked, this, [this] {
    if (!content_.content) return;
    QGuiApplication::clipboard()->setText(*content_.content);
    if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(tr("Copied file content to clipboard"), 2000);
  });
  connect(raw_, &QToolButton::clicked, this, [this] { setShowRaw(!showRaw_); });
  connect(close_, &QToolButton::clicked, this, [this] {
    if (options_.onClose) options_.onClose();
  });
  rebuild();
}

void FilePreview::setContent(FilePreviewContent content) {
  if (content.entry.path != content_.entry.path) showRaw_ = false;
  content_ = std::move(content);
  rebuild();
}

void FilePreview::setDark(bool isDark) {
  if (isDark == options_.isDark) return;
  options_.isDark = isDark;
  rebuild();
}

void FilePreview::setShowRaw(bool showRaw) {
  if (showRaw == showRaw_) return;
  showRaw_ = showRaw;
  rebuild();
}

FilePreview::Body FilePreview::body() const {
  if (content_.loading) return Body::loading;
  if (content_.tooLarge) return Body::tooLarge;
  if (content_.error) return Body::error;
  if (!content_.content) return Body::nothing;
  if (showRaw_) return Body::source;
  switch (previewKindOf(content_.entry.name)) {
    case PreviewKind::markdown:
      return Body::markdown;
    case PreviewKind::mermaid:
      return Body::mermaid;
    case PreviewKind::source:
      break;
  }
  return Body::source;
}

void FilePreview::restyleHeader() {
  const bool dark = options_.isDark;
  static_cast<PanelStrip*>(header_)->isDark = dark;
  const QColor muted = AppTheme::muted(dark);
  for (QLabel* label : {name_, size_}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, muted);
    label->setPalette(palette);
  }
  name_->setFont(AppTheme::ui(muted, 12).font());
  size_->setFont(AppTheme::ui(muted, 11, {.fontWeight = QFont::Medium}).font());
  name_->setText(content_.entry.name);
  name_->setToolTip(content_.entry.path);
  name_->setAccessibleName(content_.entry.name);
  size_->setText(_formatSize(content_.entry.size));
  const bool ready = content_.content && !content_.loading && !content_.error && !content_.tooLarge;
  const PreviewKind kind = previewKindOf(content_.entry.name);
  copy_->setVisible(ready);
  raw_->setVisible(ready && kind != PreviewKind::source);
  const QString rawTip = showRaw_ ? tr("Show Rendered Preview") : tr("Show Raw Source");
  raw_->setToolTip(rawTip);
  raw_->setAccessibleName(rawTip);
  raw_->setIcon(lineIcon(showRaw_ ? HostFileBrowserIcons::eye() : HostFileBrowserIcons::code(), 14, muted));
  copy_->setIcon(lineIcon(HostFileBrowserIcons::copy(), 14, muted));
  close_->setIcon(lineIcon(HostFileBrowserIcons::close(), 14, muted));
  header_->update();
}

void FilePreview::rebuild() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::bg(options_.isDark));
  setPalette(palette);
  restyleHeader();
  const bool bodyHadFocus = body_ && body_->isAncestorOf(QApplication::focusWidget());
  if (body_) {
    column_->removeWidget(body_);
    body_->hide();
    body_->deleteLater();
  }
  openWith_ = nullptr;
  body_ = makeBody(body());
  column_->addWidget(body_, 1);
  if (bodyHadFocus) body_->setFocus();
}

QWidget* FilePreview::makeBody(Body body) {
  const bool dark = options_.isDark;
  const QString text = content_.content.value_or(QString());
  switch (body) {
    case Body::loading: {
      auto* page = new QWidget(this);
      auto* layout = new QVBoxLayout(page);
      auto* spinner = new ProgressRing(page, 22);
      spinner->setColor(AppTheme::primary(dark));
      spinner->setAccessibleName(tr("Loading file"));
      layout->addWidget(spinner, 0, Qt::AlignCenter);
      return page;
    }
    case Body::error:
      return centredMessage(content_.error.value_or(QString()), AppTheme::danger(dark), this);
    case Body::tooLarge: {
      auto* page = new QWidget(this);
      auto* layout = new QVBoxLayout(page);
      layout->addStretch(1);
      layout->addWidget(centredMessage(tr("File too large to preview (%1; a preview reads up to %2).")
                                           .arg(_formatSize(content_.entry.size), _formatSize(kPreviewMaxBytes)),
                                       AppTheme::muted(dark), page));
      openWith_ = new QPushButton(lineIcon(HostFileBrowserIcons::openExternal(), 14, AppTheme::primary(dark)),
                                  tr("Open with…"), page);
      openWith_->setAccessibleDescription(tr("Opens the file with the desktop's application for it"));
      const QString path = content_.entry.path;
      connect(openWith_, &QPushButton::clicked, this, [path] {
        if (!UrlLauncher::instance().open(QUrl::fromLocalFile(path)))
          hvWarn("HostFilePreviewPanel") << "the desktop did not open a file";
      });
      layout->addWidget(openWith_, 0, Qt::AlignCenter);
      layout->addStretch(1);
      return page;
    }
    case Body::nothing:
      return new QWidget(this);
    case Body::source: {
      // Raw markdown shows highlighted as markdown; raw mermaid has no language and shows plain.
      const auto language = previewLanguageOf(content_.entry.name);
      auto* view = new LineNumberedCodeView(text, language, dark, this);
      view->setObjectName(QStringLiteral("previewSource"));
      view->setAccessibleName(content_.entry.name);
      view->setFrameShape(QFrame::NoFrame);
      return view;
    }
    case Body::markdown: {
      SharedMarkdownView::Options options;
      const MermaidPngSource mermaid = options_.mermaid;
      options.builders.insert(QStringLiteral("pre"),
                              [dark, mermaid](const md::Node& node) -> std::optional<md::BuiltElement> {
                                if (node.kind != md::Kind::CodeBlock || fenceLanguage(node) != QLatin1String("mermaid"))
                                  return std::nullopt;
                                auto* diagram = new MermaidRenderer({.code = node.text,
                                                                     .isDark = dark,
                                                                     .height = kDiagramHeight,
                                                                     .expand = false,
                                                                     .background = AppTheme::codeBg(dark),
                                                                     .source = mermaid});
                                diagram->setAccessibleName(QObject::tr("Diagram"));
                                return md::BuiltElement{.block = new DiagramBox(dark, diagram)};
                              });
      auto* view = new SharedMarkdownView(text, dark, options, this);
      view->setObjectName(QStringLiteral("previewMarkdown"));
      view->setAccessibleName(content_.entry.name);
      if (view->scrollArea()) view->scrollArea()->setAccessibleName(content_.entry.name);
      return view;
    }
    case Body::mermaid: {
      auto* diagram = new MermaidRenderer({.code = text.trimmed(),
                                           .isDark = dark,
                                           .height = kDiagramHeight,
                                           .expand = true,
                                           .background = AppTheme::codeBg(dark),
                                           .source = options_.mermaid},
                                          this);
      diagram->setObjectName(QStringLiteral("previewDiagram"));
      diagram->setAccessibleName(tr("Diagram %1").arg(content_.entry.name));
      return diagram;
    }
  }
  return new QWidget(this);
}

void FilePreview::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && options_.onClose) {
    options_.onClose();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- HostFilePreviewPanel ------------------------------------------------------------------

HostFilePreviewPanel::HostFilePreviewPanel(HostFilePreviewPanelOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  spinnerPage_ = new QWidget(this);
  auto* layout = new QVBoxLayout(spinnerPage_);
  auto* spinner = new ProgressRing(spinnerPage_, 22);
  spinner->setColor(AppTheme::primary(options_.isDark));
  spinner->setAccessibleName(tr("Loading file"));
  layout->addWidget(spinner, 0, Qt::AlignCenter);
  column_->addWidget(spinnerPage_, 1);
  load();
}

HostFilePreviewPanel::~HostFilePreviewPanel() = default;

void HostFilePreviewPanel::setPath(const QString& path) {
  options_.path = path;
  load();
}

void HostFilePreviewPanel::setDark(bool isDark) {
  if (isDark == options_.isDark) return;
  options_.isDark = isDark;
  if (preview_) preview_->setDark(isDark);
  update();
}

void HostFilePreviewPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::bg(options_.isDark));
}

void HostFilePreviewPanel::load() {
  const quint64 generation = ++generation_;
  loading_ = true;
  if (preview_) {
    // The previous file's header stays while the body waits.
    FilePreviewContent waiting = preview_->content();
    waiting.loading = true;
    waiting.content.reset();
    waiting.error.reset();
    waiting.tooLarge = false;
    preview_->setContent(std::move(waiting));
  }
  // The watcher goes with the panel, and with it the hand-over: a read still running
  // when the panel closes finishes on its worker and touches nothing.
  auto* watcher = new QFutureWatcher<FilePreviewRead>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_) return;  // another path was asked for meanwhile
    const FilePreviewRead read = watcher->result();
    loading_ = false;
    FilePreviewContent content{.entry = {.name = previewFileName(read.path),
                                         .path = read.path,
                                         .isDir = false,
                                         .size = read.status == FilePreviewRead::Status::failed ? 0 : read.size}};
    switch (read.status) {
      case FilePreviewRead::Status::ok:
        content.content = read.text;
        break;
      case FilePreviewRead::Status::tooLarge:
        content.tooLarge = true;
        break;
      case FilePreviewRead::Status::failed:
      case FilePreviewRead::Status::notRegular:
        hvLog("HostFilePreviewPanel") << "not previewed: " << read.error;
        content.error = read.error;
        break;
    }
    if (!preview_) {
      preview_ =
          new FilePreview({.isDark = options_.isDark, .onClose = options_.onClose, .mermaid = options_.mermaid}, this);
      column_->removeWidget(spinnerPage_);
      spinnerPage_->hide();
      column_->addWidget(preview_, 1);
    }
    preview_->setContent(std::move(content));
    emit loaded();
  });
  watcher->setFuture(startPreviewRead(options_.path, options_.maxBytes));
}

}  // namespace hv
