#pragma once

#include "services/coder_tools_service.h"
#include "services/engine_setup_service.h"
#include "shared/ui/glyph_icons.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace hv {

/// Where an optional setup stands.
enum class SetupStatus {
  done,         ///< nothing to do
  pending,      ///< can be set up now
  unavailable,  ///< cannot be set up here, or waits for something outside the program
};

/// Runs an item's setup flow over a view; true when the item is set up afterwards.
using SetupAction = std::function<QCoro::Task<bool>(QWidget* context)>;

/// One optional local feature and its live status.
struct SetupItem {
  /// Stable key: "coder-tools" or "sandbox".
  QString id;
  QString title;
  /// What it gives.
  QString description;
  /// What still works without it.
  QString skipNote;
  GlyphIcon icon = GlyphIcon::Tune;
  SetupStatus status = SetupStatus::unavailable;
  /// Short status shown after the title.
  QString statusText;
  SetupAction action;
};

/// Collaborators of the registry; empty fields take the real ones.
struct SetupRegistryOptions {
  /// CoderToolsService::instance() when null.
  CoderToolsService* coderTools = nullptr;
  /// EngineSetupService::instance() when null.
  EngineSetupService* engine = nullptr;
  /// The code-intelligence flow (CoderToolsInstallFlow::run with `coderTools`).
  SetupAction coderToolsAction;
  /// The sandbox flow (EngineSetupGate::ensureInstalled).
  SetupAction sandboxAction;
};

/// The two optional local features, code intelligence and the local sandbox, each as a
/// SetupItem whose status comes from its service's check. The program works without
/// them; the setup button offers them while one can be set up.
class SetupRegistry {
 public:
  explicit SetupRegistry(SetupRegistryOptions options = {});

  /// Both items, code intelligence first, each checked by its service (both at once).
  [[nodiscard]] QCoro::Task<QList<SetupItem>> items() const;
  /// The items that are not done, in the same order.
  [[nodiscard]] QCoro::Task<QList<SetupItem>> outstanding() const;

  /// The code-intelligence item for a state (without its action); `probes` are the
  /// commands looked for, used only for `noLanguageServer`.
  [[nodiscard]] static SetupItem coderToolsItem(CoderToolsState state, const QStringList& probes = {});
  /// The sandbox item for an engine state (without its action).
  [[nodiscard]] static SetupItem sandboxItem(EngineState state);

 private:
  SetupRegistryOptions options_;
};

}  // namespace hv
