#include "diagrams/browser_math.h"

#include "core/log.h"
#include "services/mermaid/linux_mermaid_backend.h"

#include <qcoro/qcorotask.h>

namespace hv {

namespace {

QCoro::Task<void> run(LinuxMermaidBackend& backend, QList<QPair<QString, bool>> formulas,
                      std::shared_ptr<bool> available, MathBatchBackend::Done done) {
  std::optional<QStringList> answers;
  try {
    answers = co_await backend.typesetMath(std::move(formulas));
  } catch (const MermaidBackendUnavailable&) {
    *available = false;
  } catch (const std::exception& e) {
    hvLog("Math") << "the browser's typesetter failed: " << e.what();
  }
  done(answers);
}

}  // namespace

BrowserMath::BrowserMath(LinuxMermaidBackend& backend) : backend_(backend) {}

void BrowserMath::typeset(std::vector<Formula> formulas, Done done) {
  QList<QPair<QString, bool>> list;
  list.reserve(qsizetype(formulas.size()));
  for (Formula& f : formulas) list.append({std::move(f.tex), f.display});
  [[maybe_unused]] auto started = run(backend_, std::move(list), available_, std::move(done));
}

void BrowserMath::install() {
  MathTypesetter::instance().setBatchBackend(std::make_shared<BrowserMath>(LinuxMermaidBackend::instance()));
}

}  // namespace hv
