#include "answer/sandbox_file_card.h"

#include "answer/sandbox_download.h"
#include "core/log.h"
#include "core/plain_text.h"
#include "platform/url_launcher.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace hv {

namespace {

struct Kind {
  QStringList exts;
  QString label;  ///< empty: the extension in upper case
  AnswerIcon icon;
  std::optional<QColor> colour;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table{
      {{"mp4", "mov", "avi", "mkv", "webm", "flv"}, "Video", AnswerIcon::Video, QColor::fromRgba(0xFFE57373)},
      {{"mp3", "wav", "flac", "ogg", "m4a", "aac"}, "Audio", AnswerIcon::MusicNote, QColor::fromRgba(0xFF81C784)},
      {{"pdf"}, "PDF", AnswerIcon::PdfDocument, QColor::fromRgba(0xFFEF9A9A)},
      {{"docx", "doc", "xlsx", "xls", "pptx", "ppt"}, {}, AnswerIcon::Document, std::nullopt},
      {{"zip", "tar", "gz", "bz2", "7z", "rar"}, "Archive", AnswerIcon::ZippedFolder, QColor::fromRgba(0xFFFFB74D)},
      {{"py",   "js",  "ts",   "sh",  "bash", "json", "yaml", "yml", "toml", "xml",
        "html", "css", "java", "cpp", "c",    "go",   "rs",   "rb",  "kt",   "swift"},
       {},
       AnswerIcon::Code,
       QColor::fromRgba(0xFF80CBC4)},
      {{"csv", "tsv", "parquet", "sqlite", "db"}, "Data", AnswerIcon::TableChart, QColor::fromRgba(0xFF9FA8DA)},
      {{"txt", "md", "rst", "log"}, "Text", AnswerIcon::Article, std::nullopt},
  };
  return table;
}

const Kind* kindOf(const QString& ext) {
  for (const Kind& kind : kinds())
    if (kind.exts.contains(ext)) return &kind;
  return nullptr;
}

QString sandboxFileRgba(QColor c, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace

static std::function<std::optional<QString>()>& appDownloadFolderSetting() {
  static std::function<std::optional<QString>()> setting;
  return setting;
}

QString _labelFor(const QString& ext) {
  if (const Kind* kind = kindOf(ext); kind && !kind->label.isEmpty()) return kind->label;
  if (ext.isEmpty()) return QStringLiteral("File");
  return ext.toUpper();
}

AnswerIcon _iconFor(const QString& ext) {
  if (const Kind* kind = kindOf(ext)) return kind->icon;
  return AnswerIcon::GenericFile;
}

std::optional<QColor> _colorFor(const QString& ext) {
  if (const Kind* kind = kindOf(ext)) return kind->colour;
  return std::nullopt;
}

void setSandboxDownloadFolderSetting(std::function<std::optional<QString>()> setting) {
  appDownloadFolderSetting() = std::move(setting);
}

QUrl _withMailHeadersLimited(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery()) return url;
  // A mail link from model text may only fill in the subject and the body: "attach" would
  // hand a local file to the mail client, "cc", "bcc" or "to" would add recipients the
  // user does not see in the link.
  const QUrlQuery query(url);
  QUrlQuery kept;
  for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded)) {
    const QString name = key.toLower();
    if (name == QLatin1String("subject") || name == QLatin1String("body")) kept.addQueryItem(key, value);
  }
  QUrl out(url);
  if (kept.isEmpty())
    out.setQuery(QString());
  else
    out.setQuery(kept);
  return out;
}

bool openAnswerLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))) {
    hvLog("Answer") << "Not opening a link of scheme \"" << scheme << "\"";
    return false;
  }
  return UrlLauncher::instance().open(_withMailHeadersLimited(url));
}

_SandboxFileCard::_SandboxFileCard(_SandboxArtifact artifact, bool isDark, QWidget* parent)
    : _SandboxFileCard(std::move(artifact), isDark, Options(), parent) {}

_SandboxFileCard::_SandboxFileCard(_SandboxArtifact artifact, bool isDark, Options options, QWidget* parent)
    : QWidget(parent), artifact_(std::move(artifact)), isDark_(isDark), options_(std::move(options)) {
  accent_ = _colorFor(artifact_.ext).value_or(AppTheme::primary(isDark_));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(withoutBidiControls(artifact_.name) + QStringLiteral(", ") + _labelFor(artifact_.ext));
  setAccessibleDescription(tr("Opens the file in the browser"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(0);

  auto* tile = new QLabel(this);
  tile->setFixedSize(38, 38);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(answerIconPixmap(_iconFor(artifact_.ext), 20, accent_));
  tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(sandboxFileRgba(accent_, 0.15)));
  row->addWidget(tile);
  row->addSpacing(10);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  name_ = new QLabel(this);
  name_->setTextFormat(Qt::PlainText);  // the model names the file
  name_->setStyleSheet(
      QStringLiteral("color: %1; font-size: 13px; font-weight: 500;").arg(AppTheme::onBg(isDark_).name()));
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(name_);
  auto* meta = new QHBoxLayout;
  meta->setSpacing(6);
  badge_ = new QLabel(_labelFor(artifact_.ext), this);
  badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;"
                                       " font-size: 11px; font-weight: 600;")
                            .arg(accent_.name(), sandboxFileRgba(accent_, 0.15)));
  meta->addWidget(badge_);
  auto* origin = new QLabel(tr("sandbox output"), this);
  origin->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::muted(isDark_).name()));
  meta->addWidget(origin);
  meta->addStretch(1);
  column->addLayout(meta);
  row->addLayout(column, 1);
  row->addSpacing(4);

  saveSlot_ = new QStackedWidget(this);
  saveSlot_->setFixedSize(28, 28);
  downloadButton_ = new QToolButton(saveSlot_);
  downloadButton_->setIcon(answerIcon(AnswerIcon::Download, 18, AppTheme::muted(isDark_)));
  downloadButton_->setIconSize(QSize(18, 18));
  downloadButton_->setToolTip(tr("Save to Downloads"));
  downloadButton_->setAccessibleName(tr("Save to Downloads"));
  downloadButton_->setAutoRaise(true);
  downloadButton_->setMinimumSize(28, 28);
  connect(downloadButton_, &QToolButton::clicked, this, [this] { _download(); });
  saveSlot_->addWidget(downloadButton_);
  auto* spinnerBox = new QWidget(saveSlot_);
  spinnerBox->setToolTip(tr("Save to Downloads"));
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  spinnerLayout->setContentsMargins(0, 0, 0, 0);
  spinner_ = new ProgressRing(spinnerBox, 20);
  spinner_->setStrokeWidth(2);
  spinner_->setColor(AppTheme::muted(isDark_));
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  saveSlot_->addWidget(spinnerBox);
  row->addWidget(saveSlot_);
  row->addSpacing(2);

  auto* open = new QLabel(this);
  open->setPixmap(answerIconPixmap(AnswerIcon::OpenInNew, 14, AppTheme::muted(isDark_)));
  row->addWidget(open);
  elideName();
}

_SandboxFileCard::~_SandboxFileCard() = default;

QString _SandboxFileCard::badgeText() const { return badge_->text(); }

void _SandboxFileCard::elideName() {
  name_->setText(name_->fontMetrics().elidedText(withoutBidiControls(artifact_.name), Qt::ElideRight,
                                                 std::max(0, name_->width())));
  name_->setToolTip(artifact_.name);
}

void _SandboxFileCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elideName();
}

void _SandboxFileCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
  QColor fill = AppTheme::panelBg(isDark_);
  painter.fillPath(path, fill);
  if (hovered_) {
    QColor ink = AppTheme::onBg(isDark_);
    ink.setAlphaF(0.04);
    painter.fillPath(path, ink);
  }
  painter.setPen(QPen(AppTheme::border(isDark_), 0.5));
  painter.drawPath(path);
  if (showsFocusIndicator(this)) {
    painter.setPen(QPen(AppTheme::primary(isDark_), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
  }
}

void _SandboxFileCard::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void _SandboxFileCard::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void _SandboxFileCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    openAnswerLink(QUrl(artifact_.url));
  }
  QWidget::mouseReleaseEvent(event);
}

void _SandboxFileCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    openAnswerLink(QUrl(artifact_.url));
    return;
  }
  QWidget::keyPressEvent(event);
}

void _SandboxFileCard::setDownloading(bool on) {
  downloading_ = on;
  saveSlot_->setCurrentIndex(on ? 1 : 0);
}

void _SandboxFileCard::_download() {
  if (downloading_) return;
  setDownloading(true);
  QCoro::connect(runDownload(), this, [] {});
}

QCoro::Task<void> _SandboxFileCard::runDownload() {
  QPointer<_SandboxFileCard> self(this);
  std::optional<QString> setting;
  if (options_.downloadFolderSetting)
    setting = options_.downloadFolderSetting();
  else if (appDownloadFolderSetting())
    setting = appDownloadFolderSetting()();
  const QString folder = sandboxDownloadFolder(setting);
  if (!options_.network && !ownNetwork_) ownNetwork_ = new QNetworkAccessManager(this);
  QPointer<QNetworkAccessManager> network(options_.network ? options_.network : ownNetwork_);
  const QUrl url(artifact_.url);
  const QString name = artifact_.name;
  const bool dark = isDark_;
  QString saved;
  QString failure;
  try {
    // The size the server announces is shown on the spinner while the file comes in.
    // (The options are a named value: a temporary inside the awaited call's expression is
    // destroyed twice by the compiler's coroutine code.)
    QPointer<QWidget> spinnerBox(saveSlot_->widget(1));
    SandboxDownloadOptions download;
    download.onSize = [spinnerBox](qint64 bytes) {
      if (!spinnerBox) return;
      const QString text = tr("Saving %1 to Downloads").arg(QLocale().formattedDataSize(bytes));
      spinnerBox->setToolTip(text);
      spinnerBox->setAccessibleName(text);
    };
    saved = co_await downloadSandboxFile(network, url, folder, name, std::move(download));
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // The file is written even when the card has gone; only the messages need it.
  if (!self) co_return;
  if (SnackBarHost* host = SnackBarHost::of(this)) {
    if (failure.isEmpty()) {
      host->showAction(
          QStringLiteral("Saved to ") + saved, tr("Open"),
          [saved] { UrlLauncher::instance().open(QUrl::fromLocalFile(saved)); }, 0);
    } else {
      host->showMessage(QStringLiteral("Download failed: ") + failure, SnackBarHost::kDefaultDurationMs,
                        AppTheme::danger(dark));
    }
  }
  setDownloading(false);
  emit downloadFinished(saved, failure);
}

}  // namespace hv
