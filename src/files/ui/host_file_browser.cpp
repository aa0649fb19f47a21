#include "files/ui/host_file_browser.h"
#include "files/ui/panel_strip.h"

#include "core/log.h"
#include "files/host_file_list_model.h"
#include "files/path_rules.h"
#include "files/ui/host_file_icons.h"
#include "files/ui/host_file_preview.h"
#include "services/docker_sandbox_manager.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/resize_divider.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFuture>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPromise>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace hv {

namespace {

constexpr int kHostFileBrowserBarHeight = 34;
constexpr int kRowHeight = 26;
constexpr int kListPadding = 4;
constexpr int kSpinnerDelayMs = 150;
constexpr int kMinListWidth = 120;
constexpr int kMaxListWidth = 400;
/// Names longer than this are cut on the drag chip.
constexpr int kDragNameChars = 40;

QString joinPath(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

/// The breadcrumb's label of the root: its last non-empty part, or the whole root.
QString displayRoot(const QString& root) {
  static const QRegularExpression kSeparators(QStringLiteral("[/\\\\]"));
  const QStringList parts = root.split(kSeparators, Qt::SkipEmptyParts);
  return parts.isEmpty() ? root : parts.last();
}

/// Runs the lister on the shared pool; the result is handed over once through the future.
QFuture<FolderListing> startListing(const HostFolderLister& lister, const QString& path) {
  auto promise = std::make_shared<QPromise<FolderListing>>();
  QFuture<FolderListing> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, lister, path] {
    FolderListing listing;
    try {
      listing = lister ? lister(path) : listFolder(path);
    } catch (const std::exception& error) {
      listing = FolderListing{
          .path = path, .status = FolderListing::Status::failed, .error = QString::fromLocal8Bit(error.what())};
    }
    promise->addResult(std::move(listing));
    promise->finish();
  });
  return future;
}

/// One row: icon, 6 px, the name cut with an ellipsis; the selected row on the primary
/// colour at 12 %. Icons are drawn once per kind, palette and pixel ratio.
class FileRowDelegate : public QStyledItemDelegate {
 public:
  explicit FileRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  bool isDark = false;
  /// The row being dragged, drawn faint meanwhile; -1 when none.
  int draggingRow = -1;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    if (index.row() == draggingRow) painter->setOpacity(0.35);
    const QRect row = option.rect;
    const QColor primary = AppTheme::primary(isDark);
    if (option.state & QStyle::State_Selected)
      painter->fillRect(row, withOpacity(primary, 0.12));
    else if (option.state & QStyle::State_MouseOver)
      painter->fillRect(row, withOpacity(primary, 0.05));
    if (option.state & QStyle::State_HasFocus) {
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(primary, 1.5));
      painter->drawRoundedRect(QRectF(row).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    const bool isDir = index.data(HostFileListModel::IsDirRole).toBool();
    const QString name = index.data(Qt::DisplayRole).toString();
    const HostFileKind kind = isDir ? HostFileKind::folder : hostFileKindOf(name);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(row.left() + 10, row.top() + (row.height() - 14) / 2, icon(kind, ratio));
    QColor text = AppTheme::muted(isDark);
    if (isDir) text = isDark ? QColor(Qt::white) : withOpacity(QColor(Qt::black), 0.87);
    painter->setPen(text);
    painter->setFont(font());
    const QRect textRect = row.adjusted(10 + 14 + 6, 5, -10, -5);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font()).elidedText(name, Qt::ElideRight, textRect.width()));
    painter->restore();
  }

  void clearCache() { icons_.clear(); }

 private:
  const QFont& font() const {
    if (!font_) font_ = AppTheme::ui(AppTheme::muted(isDark), 12).font();
    return *font_;
  }
  const QPixmap& icon(HostFileKind kind, qreal ratio) const {
    const quint64 key = (static_cast<quint64>(kind) << 8) | static_cast<quint64>(ratio * 4);
    auto it = icons_.find(key);
    if (it == icons_.end()) it = icons_.insert(key, hostFileKindPixmap(kind, 14, isDark, ratio));
    return *it;
  }

  mutable QHash<quint64, QPixmap> icons_;
  mutable std::optional<QFont> font_;
};

/// The list with 4 px of room above and below its rows; its drags are the browser's.
class FileListView : public QListView {
 public:
  explicit FileListView(QWidget* parent) : QListView(parent) { setViewportMargins(0, kListPadding, 0, kListPadding); }
  std::function<void(int row)> onDrag;

 protected:
  void startDrag(Qt::DropActions) override {
    if (onDrag && currentIndex().isValid()) onDrag(currentIndex().row());
  }
};

/// One name of the trail: painted text in its colour, with the focus ring of the theme.
class CrumbButton : public QAbstractButton {
 public:
  CrumbButton(const QString& text, const QColor& color, const QColor& ring, const QFont& font, QWidget* parent)
      : QAbstractButton(parent), color_(color), ring_(ring) {
    setText(text);
    setFont(font);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }
  [[nodiscard]] QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 10, 24}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) painter.fillRect(rect().adjusted(1, 3, -1, -3), withOpacity(ring_, 0.08));
    if (showsFocusIndicator(this)) {
      painter.setPen(QPen(ring_, 1.5));
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 4, 4);
    }
    painter.setPen(color_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  QColor color_;
  QColor ring_;
};

QToolButton* barButton(QWidget* parent, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFocusPolicy(Qt::TabFocus);
  button->setFixedSize(26, 26);
  return button;
}

}  // namespace

HostFileBrowser::HostFileBrowser(HostFileBrowserOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), model_(new HostFileListModel(this)) {
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new PanelStrip(kHostFileBrowserBarHeight, PanelStrip::Line::Bottom, this);
  bar_ = bar;
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(0);
  collapse_ = barButton(bar_, tr("Collapse file browser"));
  up_ = barButton(bar_, tr("Up one folder"));
  trailArea_ = new QScrollArea(bar_);
  trailArea_->setFrameShape(QFrame::NoFrame);
  trailArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trailArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trailArea_->setWidgetResizable(true);
  trailArea_->setFocusPolicy(Qt::NoFocus);
  // The trail stands on the bar's own colour, whatever the app's style sheet says.
  trailArea_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  trailArea_->viewport()->setAutoFillBackground(false);
  trailArea_->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
  trail_ = new QWidget(trailArea_);
  trail_->setAutoFillBackground(false);
  trailLayout_ = new QHBoxLayout(trail_);
  trailLayout_->setContentsMargins(4, 0, 4, 0);
  trailLayout_->setSpacing(0);
  trailArea_->setWidget(trail_);
  // The deepest folder stays in view: whenever the trail outgrows the bar, scroll to its end.
  connect(trailArea_->horizontalScrollBar(), &QScrollBar::rangeChanged, trailArea_,
          [bar = trailArea_->horizontalScrollBar()](int, int maximum) { bar->setValue(maximum); });
  reveal_ = barButton(bar_, tr("Reveal open file in tree"));
  copy_ = barButton(bar_, tr("Copy directory path"));
  refresh_ = barButton(bar_, tr("Refresh"));
  row->addWidget(collapse_);
  row->addWidget(up_);
  row->addWidget(trailArea_, 1);
  row->addWidget(reveal_);
  row->addWidget(copy_);
  row->addWidget(refresh_);
  column->addWidget(bar_);

  stack_ = new QStackedWidget(this);
  list_ = new FileListView(stack_);
  list_->setModel(model_);
  list_->setItemDelegate(new FileRowDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMouseTracking(true);
  list_->setAccessibleName(tr("Files"));
  list_->installEventFilter(this);
  message_ = new QLabel(stack_);
  message_->setTextFormat(Qt::PlainText);  // errors name the folder
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setContentsMargins(16, 16, 16, 16);
  auto* spinnerPage = new QWidget(stack_);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage);
  spinner_ = new ProgressRing(spinnerPage, 22);
  spinner_->setAccessibleName(tr("Loading folder"));
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  stack_->addWidget(list_);
  stack_->addWidget(message_);
  stack_->addWidget(spinnerPage);
  if (options_.compact) {
    column->addWidget(stack_, 1);
  } else {
    // The list in a column of its own width, a divider that resizes it, the preview.
    auto* split = new QWidget(this);
    auto* splitRow = new QHBoxLayout(split);
    splitRow->setContentsMargins(0, 0, 0, 0);
    splitRow->setSpacing(0);
    listColumn_ = stack_;
    listColumn_->setFixedWidth(listWidth_);
    auto* divider = new ResizeDivider([this](double dx) { dragListDivider(dx); },
                                      withOpacity(AppTheme::border(options_.isDark), 0.3), split);
    divider->setAccessibleName(tr("Resize the file list"));
    previewPane_ = new QStackedWidget(split);
    emptyPreview_ = new QLabel(tr("Select a file to preview"), previewPane_);
    emptyPreview_->setAlignment(Qt::AlignCenter);
    previewPane_->addWidget(emptyPreview_);
    preview_ = new FilePreview(
        {.isDark = options_.isDark, .onClose = [this] { closePreview(); }, .mermaid = options_.mermaid}, previewPane_);
    previewPane_->addWidget(preview_);
    splitRow->addWidget(stack_);
    splitRow->addWidget(divider);
    splitRow->addWidget(previewPane_, 1);
    column->addWidget(split, 1);
  }
  list_->setDragEnabled(true);
  list_->setDragDropMode(QAbstractItemView::DragOnly);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  static_cast<FileListView*>(list_)->onDrag = [this](int row) { startRowDrag(row); };
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = list_->indexAt(pos);
    if (index.isValid()) showMenu(index.row(), list_->viewport()->mapToGlobal(pos));
  });
  spinnerDelay_ = new QTimer(this);
  spinnerDelay_->setSingleShot(true);
  spinnerDelay_->setInterval(kSpinnerDelayMs);
  connect(spinnerDelay_, &QTimer::timeout, this, &HostFileBrowser::updateBody);

  connect(collapse_, &QToolButton::clicked, this, [this] {
    if (options_.onCollapse) options_.onCollapse();
  });
  connect(up_, &QToolButton::clicked, this, &HostFileBrowser::navigateUp);
  connect(reveal_, &QToolButton::clicked, this, [this] {
    if (options_.revealPath) revealPath(*options_.revealPath);
  });
  connect(copy_, &QToolButton::clicked, this, &HostFileBrowser::copyDirectoryPath);
  connect(refresh_, &QToolButton::clicked, this, &HostFileBrowser::refresh);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });

  restyle();
  listRootAndReveal();
}

HostFileBrowser::~HostFileBrowser() = default;

QString HostFileBrowser::mirror() const {
  return options_.mirror.isEmpty() ? DockerSandboxManager::hostFilesPath() : options_.mirror;
}

QString HostFileBrowser::currentPath() const {
  QString path = options_.rootPath;
  for (const QString& segment : segments_) path = joinPath(path, segment);
  return path;
}

HostFileBrowser::Body HostFileBrowser::body() const {
  if (loading_) return Body::loading;
  if (!error_.isEmpty()) return Body::error;
  return model_->rowCount() == 0 ? Body::empty : Body::list;
}

QString HostFileBrowser::messageText() const {
  return stack_->currentWidget() == message_ ? message_->text() : QString();
}

void HostFileBrowser::_fetch() {
  const quint64 generation = ++generation_;
  loading_ = true;
  error_.clear();
  spinnerDelay_->start();
  updateBody();
  // Handed over through a watcher: its signal always arrives by the event loop, also
  // when the worker is done before we get here, so callers see the listing start first.
  auto* watcher = new QFutureWatcher<FolderListing>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    // A newer listing was asked for meanwhile: this one is stale.
    if (generation != generation_) return;
    apply(watcher->result(), std::exchange(pendingReveal_, std::nullopt));
  });
  watcher->setFuture(startListing(options_.lister, currentPath()));
}

void HostFileBrowser::apply(const FolderListing& listing, const std::optional<QString>& reveal) {
  loading_ = false;
  spinnerDelay_->stop();
  switch (listing.status) {
    case FolderListing::Status::notFound:
      // The entries stay as they were.
      error_ = tr("Directory not found: %1").arg(listing.path);
      break;
    case FolderListing::Status::failed:
      error_ = listing.error;
      hvLog("HostFileBrowser") << "listing failed: " << listing.error;
      break;
    case FolderListing::Status::ok: {
      error_.clear();
      model_->setEntries(listing.entries);
      const int selected = selectedPath_.isEmpty() ? -1 : model_->rowOfPath(selectedPath_);
      if (selected >= 0) selectRow(selected, false);
      if (reveal) {
        const int row = model_->rowOfPath(*reveal);
        if (row >= 0) selectRow(row, true);
      }
      break;
    }
  }
  updateBody();
  emit listed();
}

void HostFileBrowser::enter(QStringList segments) {
  segments_ = std::move(segments);
  closePreview();
  pendingReveal_.reset();
  rebuildTrail();
  updateButtons();
  _fetch();
}

void HostFileBrowser::refresh() { _fetch(); }

void HostFileBrowser::open(int row) {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry) return;
  if (entry->isDir) {
    enter(segments_ + QStringList{entry->name});
    return;
  }
  selectRow(row, false);
  if (!options_.compact) {
    readIntoPreview(*entry);
    return;
  }
  if (options_.onOpenFile) options_.onOpenFile(entry->path);
}

void HostFileBrowser::navigateUp() {
  if (segments_.isEmpty()) return;
  enter(segments_.mid(0, segments_.size() - 1));
}

void HostFileBrowser::navigateToCrumb(int index) {
  if (index < 0 || index >= segments_.size()) return;
  enter(segments_.mid(0, index + 1));
}

void HostFileBrowser::navigateToRoot() { enter({}); }

std::optional<HostFileBrowser::RevealTarget> HostFileBrowser::revealTarget(const QString& path) const {
  // Same rules as everywhere: the real place of the path, below the real root.
  const auto pieces = piecesBelow(path, options_.rootPath);
  if (!pieces || pieces->isEmpty()) return std::nullopt;
  RevealTarget target{.folders = pieces->mid(0, pieces->size() - 1), .path = options_.rootPath};
  for (const QString& piece : *pieces) target.path = joinPath(target.path, piece);
  return target;
}

void HostFileBrowser::listRootAndReveal() {
  segments_.clear();
  closePreview();
  pendingReveal_.reset();
  // The first listing goes straight to the folder of the file to reveal.
  if (options_.revealPath) {
    if (auto target = revealTarget(*options_.revealPath)) {
      segments_ = target->folders;
      pendingReveal_ = target->path;
    }
  }
  rebuildTrail();
  updateButtons();
  _fetch();
}

void HostFileBrowser::revealPath(const QString& path) {
  const auto revealed = revealTarget(path);
  if (!revealed) return;
  const QStringList& folders = revealed->folders;
  const QString& target = revealed->path;
  if (folders != segments_) {
    segments_ = folders;
    selectedPath_.clear();
    rebuildTrail();
    updateButtons();
    pendingReveal_ = target;
    _fetch();
    return;
  }
  if (loading_) {
    pendingReveal_ = target;
    return;
  }
  const int row = model_->rowOfPath(target);
  if (row >= 0) selectRow(row, true);
}

void HostFileBrowser::selectRow(int row, bool centre) {
  const QModelIndex index = model_->index(row);
  if (!index.isValid()) return;
  selectedPath_ = model_->entryAt(row)->path;
  list_->setCurrentIndex(index);
  if (centre) list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

std::optional<QString> HostFileBrowser::handedOut(const QString& path) const {
  return _translatePath(path, options_.sandboxPaths, options_.rootPath, mirror());
}

void HostFileBrowser::refused(const QString& path) {
  hvLog("HostFileBrowser") << "a path without a sandbox form was not handed out";
  if (SnackBarHost* host = SnackBarHost::of(this))
    host->showMessage(tr("The sandbox cannot see this path: %1").arg(path), 3000);
}

void HostFileBrowser::copyDirectoryPath() {
  const auto path = handedOut(currentPath());
  if (!path) return refused(currentPath());
  QGuiApplication::clipboard()->setText(*path);
  if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(tr("Copied path: %1").arg(*path), 2000);
}

void HostFileBrowser::copyPath(int row) {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry) return;
  const auto path = handedOut(entry->path);
  if (!path) return refused(entry->path);
  QGuiApplication::clipboard()->setText(*path);
  if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(tr("Copied path: %1").arg(*path), 2000);
}

void HostFileBrowser::pinFolder(int row) {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry || !entry->isDir || !menuChoices(row).contains(QStringLiteral("set_workspace"))) return;
  options_.onPinFolder(entry->path);
  if (SnackBarHost* host = SnackBarHost::of(this))
    host->showMessage(tr("📌 Agent workspace set to: %1").arg(entry->path), 3000);
}

QStringList HostFileBrowser::menuChoices(int row) const {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry) return {};
  QStringList choices{QStringLiteral("copy_path")};
  if (entry->isDir && !options_.sandboxPaths && options_.onPinFolder) choices << QStringLiteral("set_workspace");
  return choices;
}

void HostFileBrowser::showMenu(int row, const QPoint& globalPos) {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry) return;
  // The row may go (a listing) while the menu is open: the choice goes by path.
  const QString path = entry->path;
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("Copy path"));
  copy->setData(QStringLiteral("copy_path"));
  if (menuChoices(row).contains(QStringLiteral("set_workspace")))
    menu.addAction(tr("Set as agent workspace"))->setData(QStringLiteral("set_workspace"));
  QPointer<HostFileBrowser> self(this);
  const QAction* chosen = menu.exec(globalPos);
  if (!self || !chosen) return;
  const int now = model_->rowOfPath(path);
  if (now < 0) return;
  if (chosen->data().toString() == QLatin1String("copy_path"))
    copyPath(now);
  else
    pinFolder(now);
}

std::optional<ProjectContextRef> HostFileBrowser::dragPayload(int row) const {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry) return std::nullopt;
  const auto path = handedOut(entry->path);
  if (!path) return std::nullopt;
  return ProjectContextRef{
      .type = entry->isDir ? QStringLiteral("FOLDER") : QStringLiteral("FILE"), .id = *path, .title = entry->name};
}

void HostFileBrowser::startRowDrag(int row) {
  const HostFileEntry* entry = model_->entryAt(row);
  if (!entry) return;
  const auto ref = dragPayload(row);
  if (!ref) return refused(entry->path);
  auto* data = new QMimeData;
  setContextRefPayload(*data, *ref);
  data->setText(ref->id);
  // The chip: the row's icon and its name in the monospace face, raised.
  const bool dark = options_.isDark;
  QString name = entry->name;
  if (name.size() > kDragNameChars) name = name.left(kDragNameChars) + QStringLiteral("…");
  const QFont font = AppTheme::mono(12).font();
  const QFontMetrics metrics(font);
  const qreal ratio = devicePixelRatioF();
  const QSize size(14 + 6 + metrics.horizontalAdvance(name) + 28, 30);
  QPixmap chip(size * ratio);
  chip.setDevicePixelRatio(ratio);
  chip.fill(Qt::transparent);
  {
    QPainter painter(&chip);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(3, 2), QSizeF(size) - QSizeF(6, 6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(box.translated(0, 2), 20, 20);
    painter.setBrush(AppTheme::cardBg(dark));
    painter.setPen(QPen(AppTheme::border(dark), 0.5));
    painter.drawRoundedRect(box, 20, 20);
    const HostFileKind kind = entry->isDir ? HostFileKind::folder : hostFileKindOf(entry->name);
    painter.drawPixmap(QPointF(box.left() + 11, box.center().y() - 7), hostFileKindPixmap(kind, 14, dark, ratio));
    painter.setFont(font);
    painter.setPen(AppTheme::onBg(dark));
    painter.drawText(box.adjusted(11 + 14 + 6, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
  }
  auto* delegate = static_cast<FileRowDelegate*>(list_->itemDelegate());
  delegate->draggingRow = row;
  list_->viewport()->update();
  auto* drag = new QDrag(list_);
  drag->setMimeData(data);
  drag->setPixmap(chip);
  drag->setHotSpot(QPoint(size.width() / 2, size.height() / 2));
  QPointer<HostFileBrowser> self(this);
  drag->exec(Qt::CopyAction);
  if (!self) return;
  delegate->draggingRow = -1;
  list_->viewport()->update();
}

void HostFileBrowser::closePreview() {
  selectedPath_.clear();
  ++previewGeneration_;  // a read still running is not shown
  previewLoading_ = false;
  if (list_) list_->setCurrentIndex({});
  updatePreview();
}

void HostFileBrowser::updatePreview() {
  if (!previewPane_) return;
  previewPane_->setCurrentWidget(selectedPath_.isEmpty() ? static_cast<QWidget*>(emptyPreview_) : preview_);
}

FilePreview* HostFileBrowser::preview() const {
  return previewPane_ && previewPane_->currentWidget() == preview_ ? preview_ : nullptr;
}

void HostFileBrowser::readIntoPreview(const HostFileEntry& entry) {
  const quint64 generation = ++previewGeneration_;
  previewLoading_ = true;
  preview_->setContent({.entry = entry, .loading = true});
  updatePreview();
  auto* watcher = new QFutureWatcher<FilePreviewRead>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, entry] {
    watcher->deleteLater();
    // Another file was selected (or the preview closed) meanwhile: the last one wins.
    if (generation != previewGeneration_) return;
    const FilePreviewRead read = watcher->result();
    previewLoading_ = false;
    FilePreviewContent content{.entry = entry};
    if (read.status == FilePreviewRead::Status::ok) {
      content.content = read.text;
    } else if (read.status == FilePreviewRead::Status::tooLarge) {
      content.tooLarge = true;
      content.entry.size = read.size;
    } else {
      content.error = read.error;
    }
    preview_->setContent(std::move(content));
    emit previewLoaded();
  });
  watcher->setFuture(startPreviewRead(entry.path));
}

void HostFileBrowser::dragListDivider(double dx) {
  if (!listColumn_) return;
  listWidth_ = std::clamp(listWidth_ + static_cast<int>(std::lround(dx)), kMinListWidth, kMaxListWidth);
  listColumn_->setFixedWidth(listWidth_);
}

void HostFileBrowser::setRootPath(const QString& rootPath) {
  if (rootPath == options_.rootPath) return;
  options_.rootPath = rootPath;
  model_->setEntries({});
  listRootAndReveal();
}

void HostFileBrowser::setRevealPath(const std::optional<QString>& path) {
  const bool changed = path != options_.revealPath;
  options_.revealPath = path;
  updateButtons();
  if (changed && path) revealPath(*path);
}

void HostFileBrowser::setActive(bool active) {
  const bool wasActive = options_.active;
  options_.active = active;
  if (active && !wasActive) _fetch();
}

void HostFileBrowser::setDark(bool isDark) {
  if (isDark == options_.isDark) return;
  options_.isDark = isDark;
  restyle();
  rebuildTrail();
}

void HostFileBrowser::restyle() {
  const bool dark = options_.isDark;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::bg(dark));
  palette.setColor(QPalette::Base, AppTheme::bg(dark));
  setPalette(palette);
  static_cast<PanelStrip*>(bar_)->isDark = dark;
  auto* delegate = static_cast<FileRowDelegate*>(list_->itemDelegate());
  delegate->isDark = dark;
  delegate->clearCache();
  const QColor muted = AppTheme::muted(dark);
  collapse_->setIcon(lineIcon(HostFileBrowserIcons::sidebar(), 16, muted));
  collapse_->setIconSize(QSize(16, 16));
  up_->setIcon(lineIcon(HostFileBrowserIcons::arrowUp(), 14, muted));
  reveal_->setIcon(lineIcon(HostFileBrowserIcons::reveal(), 14, AppTheme::primary(dark)));
  copy_->setIcon(lineIcon(HostFileBrowserIcons::copy(), 14, muted));
  refresh_->setIcon(lineIcon(HostFileBrowserIcons::refresh(), 14, muted));
  for (QToolButton* button : {up_, reveal_, copy_, refresh_}) button->setIconSize(QSize(14, 14));
  QPalette messagePalette = message_->palette();
  messagePalette.setColor(QPalette::WindowText, AppTheme::muted(dark));
  message_->setPalette(messagePalette);
  message_->setFont(AppTheme::ui(muted, 12).font());
  spinner_->setColor(AppTheme::primary(dark));
  if (emptyPreview_) {
    QPalette emptyPalette = emptyPreview_->palette();
    emptyPalette.setColor(QPalette::WindowText, muted);
    emptyPreview_->setPalette(emptyPalette);
    emptyPreview_->setFont(AppTheme::ui(muted, 12).font());
    preview_->setDark(dark);
  }
  updateBody();
  bar_->update();
  list_->viewport()->update();
}

void HostFileBrowser::rebuildTrail() {
  crumbs_.clear();
  while (QLayoutItem* item = trailLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();  // a crumb may be the one being clicked
    }
    delete item;
  }
  const bool dark = options_.isDark;
  const auto crumb = [&](const QString& text, bool strong, bool primary) {
    const QColor color = primary ? AppTheme::primary(dark) : AppTheme::muted(dark);
    auto* button = new CrumbButton(
        text, color, AppTheme::primary(dark),
        AppTheme::ui(color, 12, {.fontWeight = strong ? QFont::DemiBold : QFont::Normal}).font(), trail_);
    trailLayout_->addWidget(button);
    crumbs_.append(button);
    return button;
  };
  QAbstractButton* root = crumb(displayRoot(options_.rootPath), true, true);
  root->setAccessibleName(tr("Folder %1, the top").arg(displayRoot(options_.rootPath)));
  connect(root, &QToolButton::clicked, this, &HostFileBrowser::navigateToRoot);
  for (int i = 0; i < segments_.size(); ++i) {
    auto* separator = new QLabel(QStringLiteral(" / "), trail_);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::WindowText, AppTheme::muted(dark));
    separator->setPalette(palette);
    separator->setFont(AppTheme::ui(AppTheme::muted(dark), 12).font());
    trailLayout_->addWidget(separator);
    const bool last = i == segments_.size() - 1;
    QAbstractButton* button = crumb(segments_[i], last, last);
    button->setAccessibleName(tr("Folder %1").arg(segments_[i]));
    connect(button, &QToolButton::clicked, this, [this, i] { navigateToCrumb(i); });
  }
  trailLayout_->addStretch(1);
  // Keyboard order follows the bar from left to right, then the list.
  QWidget* previous = up_;
  setTabOrder(collapse_, up_);
  for (QAbstractButton* button : std::as_const(crumbs_)) {
    setTabOrder(previous, button);
    previous = button;
  }
  setTabOrder(previous, reveal_);
  setTabOrder(reveal_, copy_);
  setTabOrder(copy_, refresh_);
  setTabOrder(refresh_, list_);
}

void HostFileBrowser::updateButtons() {
  collapse_->setVisible(static_cast<bool>(options_.onCollapse));
  up_->setVisible(!segments_.isEmpty());
  reveal_->setVisible(options_.revealPath.has_value());
}

void HostFileBrowser::updateBody() {
  const bool dark = options_.isDark;
  if (loading_) {
    // Until the spinner is due the old page stays, so quick listings do not flash.
    if (!spinnerDelay_->isActive() || stack_->currentWidget() == message_) stack_->setCurrentIndex(2);
    spinner_->setVisible(!spinnerDelay_->isActive());
    return;
  }
  if (!error_.isEmpty()) {
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, AppTheme::danger(dark));
    message_->setPalette(palette);
    message_->setText(error_);
    stack_->setCurrentWidget(message_);
    return;
  }
  if (model_->rowCount() == 0) {
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, AppTheme::muted(dark));
    message_->setPalette(palette);
    message_->setText(tr("Empty directory"));
    stack_->setCurrentWidget(message_);
    return;
  }
  stack_->setCurrentWidget(list_);
}

bool HostFileBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (list_->currentIndex().isValid()) open(list_->currentIndex().row());
      return true;
    }
    const bool menuKey =
        key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier));
    if (menuKey && list_->currentIndex().isValid()) {
      // From the keyboard the menu opens at the current row, wherever the pointer is.
      const QModelIndex index = list_->currentIndex();
      showMenu(index.row(), list_->viewport()->mapToGlobal(list_->visualRect(index).center()));
      return true;
    }
    if (key->key() == Qt::Key_Backspace || (key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier))) {
      navigateUp();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hv
