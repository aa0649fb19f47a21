#pragma once

#include "services/engine_setup_service.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_card_dialog.h"

#include <QPointer>

#include <optional>

namespace hv {

// The dialogs of the setup gates.

/// Asks before installing the container engine: "Set up" (true) or "Not now" (false).
/// Cannot be dismissed.
[[nodiscard]] ChoiceDialogSpec engineConsentDialog();
/// Tells that setup did not finish, with `message` (the installer's explanation) below
/// in monospace when it is not empty.
[[nodiscard]] ChoiceDialogSpec setupFailedDialog(const QString& message);
/// Offers to restart the computer to finish the install: "Restart now" (true) or "Not now".
[[nodiscard]] ChoiceDialogSpec restartDialog();
/// Offers the provider settings when the user has no LLM provider: "Add a provider"
/// (true) or "Later".
[[nodiscard]] ChoiceDialogSpec providerDialog();

/// The text shown when the restart could not be started and the installer said nothing.
[[nodiscard]] QString restartYourselfText();

/// Follows the engine install: the step of the last progress line of the installer
/// (from EngineSetupService::progress), a bar measured by its percent, and a way to
/// close it while setup goes on.
class SetupProgressDialog : public ProgressCardDialog {
  Q_OBJECT
 public:
  explicit SetupProgressDialog(EngineSetupService& service, QWidget* parent = nullptr);

  /// The last progress event received; none before the first.
  [[nodiscard]] const std::optional<EngineProgress>& lastEvent() const { return last_; }

 private:
  void render();
  std::optional<EngineProgress> last_;
};

}  // namespace hv
