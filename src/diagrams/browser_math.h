#pragma once

#include "shared/markdown/math.h"

#include <memory>

namespace hv {

class LinuxMermaidBackend;

/// The TeX typesetter's batches in the headless browser the diagrams already use: the same
/// MathJax script, run by a faster engine than the script worker's (a long answer's formulas
/// land several times sooner; the pictures are the same).
class BrowserMath final : public MathBatchBackend {
 public:
  explicit BrowserMath(LinuxMermaidBackend& backend);

  [[nodiscard]] bool available() const override { return *available_; }
  void typeset(std::vector<Formula> formulas, Done done) override;

  /// The app's typesetter sends its batches here from now on.
  static void install();

 private:
  LinuxMermaidBackend& backend_;
  /// Shared with the coroutines still running when the typesetter lets go of this.
  std::shared_ptr<bool> available_ = std::make_shared<bool>(true);
};

}  // namespace hv
