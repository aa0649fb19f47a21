#pragma once

#include "shared/ui/card_dialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace hv {

class LanFileShareServer;
class QrCodeWidget;
class SnackBarHost;

/// What the share dialog shows.
struct LanShareDialogState {
  bool starting = false;
  std::optional<QString> folder;
  std::optional<QString> error;
  QStringList addresses;  ///< best first
  std::optional<QString> selectedAddress;

  bool operator==(const LanShareDialogState&) const = default;
};

/// Collaborators of the dialog; empty ones take the real ones.
struct LanFileShareDialogOptions {
  LanFileShareServer* server = nullptr;
  /// Asks for the folder to share; none when the user cancels.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)> pickFolder;
  /// The LAN addresses of this computer, best first.
  std::function<QCoro::Task<QStringList>()> resolveAddresses;
};

/// Starts and stops sharing a folder with a phone: folder picker, QR code and link of
/// the best LAN address, a choice of the others, copy and stop. Sharing never outlives
/// the dialog: destroying it stops the server. A card dialog in the theme's look;
/// Escape or the close button closes it.
class LanFileShareDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit LanFileShareDialog(LanFileShareDialogOptions options = {}, QWidget* parent = nullptr);
  ~LanFileShareDialog() override;

  [[nodiscard]] const LanShareDialogState& state() const { return state_; }
  /// The share link of the selected address; none while not sharing.
  [[nodiscard]] std::optional<QString> _url() const;

  /// The start button: pick a folder, start sharing, find the addresses.
  void _pickAndStart();
  /// The stop button.
  void _stopSharing();
  /// Shows another of the addresses in the QR code and link.
  void selectAddress(const QString& address);
  /// Puts the share link on the clipboard.
  void copyLink();
  /// Where "Copied share link" shows: over the QR code, clear of every control.
  [[nodiscard]] SnackBarHost* snackBarHost() const { return snack_; }

 signals:
  /// The state changed.
  void stateChanged();

 private:
  QCoro::Task<void> runStart();
  QCoro::Task<void> runStop();
  void setState(LanShareDialogState next);
  void render();
  void applyColors();

  QPointer<LanFileShareServer> server_;
  LanFileShareDialogOptions options_;
  LanShareDialogState state_;

  QLabel* phoneIcon_;
  QWidget* idleView_;
  QPushButton* startButton_;
  QWidget* sharingView_;
  QrCodeWidget* qr_;
  QLabel* folderLine_;
  QLineEdit* link_;
  QPushButton* copyButton_;
  QLabel* addressHint_;
  QComboBox* addressChoice_;
  QLabel* info_;
  QPushButton* stopButton_;
  QLabel* error_;
  SnackBarHost* snack_;
};

}  // namespace hv
