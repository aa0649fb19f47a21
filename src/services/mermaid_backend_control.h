#pragma once

#include <qcoro/qcorotask.h>

namespace hv {

/// The part of the headless diagram browser that quitting needs. The diagram backend
/// implements it once it exists; tests pass a fake.
class MermaidBackendControl {
 public:
  virtual ~MermaidBackendControl() = default;

  /// Forgets the open page and the browser and closes the browser, ignoring any error
  /// of the close; does nothing when no browser runs. Never fails to its caller.
  virtual QCoro::Task<void> shutdown() = 0;
};

}  // namespace hv
