#pragma once

#include "core/observable.h"
#include "services/coder_tools_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace hv {

class ProgressCardDialog;

/// The user's way to code intelligence: a consent dialog, then the install with a
/// progress dialog that can be hidden while the install goes on. It shows no failure
/// dialog of its own: the caller tells the user (the setup sheet's snack bar).
class CoderToolsInstallFlow {
 public:
  CoderToolsInstallFlow() = delete;

  /// Asks, then installs; true when the client was installed. `service` defaults to
  /// the process-wide one.
  static QCoro::Task<bool> run(QWidget* context, CoderToolsService* service = nullptr);

  /// The consent dialog over `context`: true for "Add", false for "Not now".
  static QCoro::Task<std::optional<bool>> _askConsent(QWidget* context);
  /// Installs with the progress dialog open over `context`, and closes it afterwards
  /// unless the user hid it already.
  static QCoro::Task<bool> _installWithProgress(QWidget* context, CoderToolsService* service);

  /// Shows the progress dialog, following `progress`, without waiting for it; calls
  /// `onClosed` once when it closes by any means.
  static QPointer<ProgressCardDialog> unawaitedShow(QWidget* context, Observable<CoderToolsProgress>* progress,
                                                    std::function<void()> onClosed);
};

}  // namespace hv
