#include "services/mermaid_render_service.h"

namespace hv {

MermaidRenderService& MermaidRenderService::instance() {
  static MermaidRenderService service;
  return service;
}

// Placeholder until the headless renderer lands: every render fails with a clear text.
QCoro::Task<QString> MermaidRenderService::renderSvg(QString diagram) {
  if (diagram.trimmed().isEmpty()) throw MermaidRenderException(QStringLiteral("Diagram source is empty."));
  throw MermaidRenderException(QStringLiteral("Mermaid rendering is not available in this build."));
  co_return {};
}

QCoro::Task<QString> MermaidRenderService::renderPngBase64(QString diagram) {
  co_return co_await renderSvg(std::move(diagram));
}

}  // namespace hv
