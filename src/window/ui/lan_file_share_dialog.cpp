#include "window/ui/lan_file_share_dialog.h"

#include "services/lan_share/lan_file_share_server.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "window/ui/qr_code_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kMaxWidth = 380;
// The card's padding on each side (CardDialog).
constexpr int kCardPadding = 24;

QCoro::Task<std::optional<QString>> nativeFolderPicker(QWidget* parent) {
  // The picker opens in the user's home folder, not in wherever the process was started.
  const QString folder = QFileDialog::getExistingDirectory(
      parent, QStringLiteral("Choose a folder to share with your phone"), QDir::homePath());
  co_return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

QCoro::Task<QStringList> systemAddresses() { co_return LanFileShareServer::resolveLanIps(); }

/// A small phone outline in `color`.
QPixmap phoneGlyph(const QColor& color, qreal dpr) {
  QPixmap pm(QSize(22, 22) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.8));
  p.drawRoundedRect(QRectF(6, 2, 10, 18), 2.5, 2.5);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QPointF(11, 16.5), 1.1, 1.1);
  return pm;
}

/// A filled square: the stop sign of the stop button.
QIcon stopGlyph(const QColor& color) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(QRectF(8, 8, 16, 16), 3, 3);
  return QIcon(pm);
}

}  // namespace

LanFileShareDialog::LanFileShareDialog(LanFileShareDialogOptions options, QWidget* parent)
    : CardDialog(parent),
      server_(options.server ? options.server : &LanFileShareServer::instance()),
      options_(std::move(options)) {
  if (!options_.pickFolder) options_.pickFolder = nativeFolderPicker;
  if (!options_.resolveAddresses) options_.resolveAddresses = systemAddresses;
  setWindowTitle(QStringLiteral("Share files with phone"));
  setAccessibleName(windowTitle());
  const int contentWidth = kMaxWidth - 2 * kCardPadding;

  auto* content = new QWidget;
  auto* root = new QVBoxLayout(content);
  // The dialog takes the height of what it shows, at the fixed width of its content.
  root->setSizeConstraint(QLayout::SetFixedSize);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(12);

  // Header: phone icon, title, close.
  auto* header = new QHBoxLayout();
  header->setSpacing(10);
  phoneIcon_ = new QLabel(content);
  auto* title = new QLabel(QStringLiteral("Share files with phone"), content);
  title->setProperty("hvRole", QStringLiteral("dialogTitle"));
  auto* close = new QToolButton(content);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setText(QStringLiteral("×"));
  close->setFixedSize(32, 32);
  close->setToolTip(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(phoneIcon_);
  header->addWidget(title, 1);
  header->addWidget(close, 0, Qt::AlignTop);
  root->addLayout(header);

  // Idle view.
  idleView_ = new QWidget(content);
  auto* idle = new QVBoxLayout(idleView_);
  idle->setContentsMargins(0, 0, 0, 0);
  idle->setSpacing(14);
  auto* intro =
      new QLabel(QStringLiteral("Pick a folder, then scan the QR with your phone (same Wi-Fi). You can download "
                                "files from this computer and upload files back into the folder — straight from "
                                "the phone browser, no app needed."),
                 idleView_);
  intro->setProperty("hvText", QStringLiteral("bodyMedium"));
  intro->setWordWrap(true);
  startButton_ = new QPushButton(idleView_);
  startButton_->setObjectName(QStringLiteral("startButton"));
  startButton_->setProperty("hvRole", QStringLiteral("filled"));
  startButton_->setAutoDefault(false);
  connect(startButton_, &QPushButton::clicked, this, &LanFileShareDialog::_pickAndStart);
  idle->addWidget(intro);
  idle->addWidget(startButton_);
  idleView_->setFixedWidth(contentWidth);
  root->addWidget(idleView_);

  // Sharing view. The copied-link snack bar shows over the QR code's area, where it
  // covers no control.
  sharingView_ = new QWidget(content);
  auto* sharing = new QVBoxLayout(sharingView_);
  sharing->setContentsMargins(0, 0, 0, 0);
  sharing->setSpacing(10);
  auto* qrArea = new QWidget(sharingView_);
  qrArea->setObjectName(QStringLiteral("qrArea"));
  auto* qrLayout = new QHBoxLayout(qrArea);
  qrLayout->setContentsMargins(0, 0, 0, 0);
  qr_ = new QrCodeWidget(qrArea);
  qr_->setAccessibleName(QStringLiteral("QR code of the share link"));
  qrLayout->addWidget(qr_, 0, Qt::AlignHCenter);
  sharing->addWidget(qrArea);
  snack_ = new SnackBarHost(sharingView_);
  snack_->setAnchor(qrArea);
  folderLine_ = new QLabel(sharingView_);
  folderLine_->setObjectName(QStringLiteral("folderLine"));
  folderLine_->setProperty("hvText", QStringLiteral("bodyMedium"));
  folderLine_->setTextFormat(Qt::PlainText);
  sharing->addWidget(folderLine_);
  auto* linkRow = new QHBoxLayout();
  linkRow->setSpacing(8);
  link_ = new QLineEdit(sharingView_);
  link_->setObjectName(QStringLiteral("link"));
  link_->setReadOnly(true);
  link_->setAccessibleName(QStringLiteral("Share link"));
  link_->setFont(AppTheme::mono(12.5).font(link_->font()));
  copyButton_ = new QPushButton(QStringLiteral("Copy"), sharingView_);
  copyButton_->setObjectName(QStringLiteral("copyButton"));
  copyButton_->setToolTip(QStringLiteral("Copy link"));
  copyButton_->setAutoDefault(false);
  connect(copyButton_, &QPushButton::clicked, this, &LanFileShareDialog::copyLink);
  linkRow->addWidget(link_, 1);
  linkRow->addWidget(copyButton_);
  sharing->addLayout(linkRow);
  addressHint_ = new QLabel(QStringLiteral("If the QR won't load, try another address:"), sharingView_);
  addressHint_->setProperty("hvText", QStringLiteral("bodySmall"));
  addressHint_->setWordWrap(true);
  addressChoice_ = new QComboBox(sharingView_);
  addressChoice_->setObjectName(QStringLiteral("addressChoice"));
  addressChoice_->setAccessibleName(QStringLiteral("Address"));
  connect(addressChoice_, &QComboBox::textActivated, this, &LanFileShareDialog::selectAddress);
  sharing->addWidget(addressHint_);
  sharing->addWidget(addressChoice_);
  info_ = new QLabel(QStringLiteral("Visible to devices on your network until you stop. If the phone can't connect, "
                                    "check that a firewall on this computer lets it in."),
                     sharingView_);
  info_->setProperty("hvText", QStringLiteral("bodySmall"));
  info_->setWordWrap(true);
  stopButton_ = new QPushButton(QStringLiteral("Stop sharing"), sharingView_);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  stopButton_->setProperty("hvRole", QStringLiteral("outlined"));
  stopButton_->setProperty("hvTone", QStringLiteral("danger"));
  stopButton_->setAutoDefault(false);
  connect(stopButton_, &QPushButton::clicked, this, &LanFileShareDialog::_stopSharing);
  sharing->addWidget(info_);
  sharing->addWidget(stopButton_);
  sharingView_->setFixedWidth(contentWidth);
  root->addWidget(sharingView_);

  error_ = new QLabel(content);
  error_->setObjectName(QStringLiteral("error"));
  error_->setProperty("hvText", QStringLiteral("bodySmall"));
  error_->setProperty("hvTone", QStringLiteral("danger"));
  error_->setWordWrap(true);
  error_->setTextFormat(Qt::PlainText);
  error_->setFixedWidth(contentWidth);
  root->addWidget(error_);

  setContent(content);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] { applyColors(); });
  applyColors();
  render();
}

LanFileShareDialog::~LanFileShareDialog() {
  // Sharing never outlives the dialog.
  if (server_) server_->stopNow();
}

std::optional<QString> LanFileShareDialog::_url() const {
  if (!state_.selectedAddress || !server_) return std::nullopt;
  return server_->shareUrlFor(*state_.selectedAddress);
}

void LanFileShareDialog::setState(LanShareDialogState next) {
  if (next == state_) return;
  state_ = std::move(next);
  render();
  emit stateChanged();
}

void LanFileShareDialog::applyColors() {
  // Text and buttons take their colours from the theme's style sheet (roles and tones);
  // only the painted glyphs are drawn here, from the theme in force at the dialog.
  const bool dark = AppTheme::isDark(this);
  phoneIcon_->setPixmap(phoneGlyph(AppTheme::primary(dark), devicePixelRatioF()));
  stopButton_->setIcon(stopGlyph(AppTheme::danger(dark)));
}

void LanFileShareDialog::render() {
  const std::optional<QString> url = _url();
  const bool sharing = url.has_value();
  idleView_->setVisible(!sharing);
  sharingView_->setVisible(sharing);

  startButton_->setEnabled(!state_.starting);
  startButton_->setText(state_.starting ? QStringLiteral("Starting…") : QStringLiteral("Choose folder && share"));
  startButton_->setIcon(state_.starting ? QIcon() : style()->standardIcon(QStyle::SP_DirIcon));

  if (sharing) {
    qr_->setText(*url);
    const QString caption = QStringLiteral("Sharing  ") + state_.folder.value_or(QString());
    folderLine_->setText(folderLine_->fontMetrics().elidedText(caption, Qt::ElideMiddle, kMaxWidth - 48));
    folderLine_->setToolTip(state_.folder.value_or(QString()));
    link_->setText(*url);
    link_->setCursorPosition(0);
    const bool several = state_.addresses.size() > 1;
    addressHint_->setVisible(several);
    addressChoice_->setVisible(several);
    if (several) {
      QSignalBlocker block(addressChoice_);
      addressChoice_->clear();
      addressChoice_->addItems(state_.addresses);
      addressChoice_->setCurrentText(state_.selectedAddress.value_or(QString()));
    }
  }
  error_->setVisible(state_.error.has_value());
  error_->setText(state_.error.value_or(QString()));
  adjustSize();
}

void LanFileShareDialog::_pickAndStart() { auto task = runStart(); }

QCoro::Task<void> LanFileShareDialog::runStart() {
  if (state_.starting) co_return;
  QPointer<LanFileShareDialog> self(this);
  QPointer<LanFileShareServer> server = server_;
  // Copies: the dialog (and its options) may be gone while these run.
  auto pick = options_.pickFolder;
  auto resolve = options_.resolveAddresses;
  LanShareDialogState next = state_;
  next.starting = true;
  next.error.reset();
  setState(next);
  try {
    const std::optional<QString> folder = co_await pick(this);
    if (!self) co_return;
    if (!folder) {
      LanShareDialogState cancelled = state_;
      cancelled.starting = false;
      setState(cancelled);
      co_return;
    }
    if (!server) throw std::runtime_error("The share is not available.");
    co_await server->start(*folder);
    if (!self) {  // closed while starting: nothing may keep running
      if (server) server->stopNow();
      co_return;
    }
    const QStringList addresses = co_await resolve();
    if (!self) {
      if (server) server->stopNow();
      co_return;
    }
    LanShareDialogState done = state_;
    done.starting = false;
    if (addresses.isEmpty()) {
      if (server) server->stopNow();
      done.error = QStringLiteral("Could not find a LAN address. Are you connected to Wi-Fi?");
    } else {
      done.folder = *folder;
      done.addresses = addresses;
      done.selectedAddress = addresses.first();
    }
    setState(done);
  } catch (const std::exception& e) {
    if (!self) co_return;
    LanShareDialogState failed = state_;
    failed.starting = false;
    failed.error = QString::fromUtf8(e.what());
    setState(failed);
  }
}

void LanFileShareDialog::_stopSharing() { auto task = runStop(); }

QCoro::Task<void> LanFileShareDialog::runStop() {
  QPointer<LanFileShareDialog> self(this);
  if (server_) co_await server_->stop();
  if (!self) co_return;
  LanShareDialogState next = state_;
  next.selectedAddress.reset();
  next.addresses.clear();
  next.folder.reset();
  setState(next);
}

void LanFileShareDialog::selectAddress(const QString& address) {
  if (!state_.addresses.contains(address)) return;
  LanShareDialogState next = state_;
  next.selectedAddress = address;
  setState(next);
}

void LanFileShareDialog::copyLink() {
  const std::optional<QString> url = _url();
  if (!url) return;
  QApplication::clipboard()->setText(*url);
  snack_->showMessage(QStringLiteral("Copied share link"), 2000);
}

}  // namespace hv
