#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace hv {

/// The failure of a mermaid render. text() is the message, or "Mermaid render failed."
/// when the message is empty.
class MermaidRenderException : public std::runtime_error {
 public:
  explicit MermaidRenderException(const QString& message) : std::runtime_error(message.toStdString()) {}
  [[nodiscard]] QString text() const {
    const QString m = QString::fromStdString(what());
    return m.isEmpty() ? QStringLiteral("Mermaid render failed.") : m;
  }
};

/// Renders mermaid source headlessly for the loopback callback server; requests run
/// one after another. The rendering feature supplies the real renderer.
class MermaidRenderService {
 public:
  static MermaidRenderService& instance();

  /// The diagram as SVG text (light theme). Throws MermaidRenderException.
  QCoro::Task<QString> renderSvg(QString diagram);
  /// The diagram as a PNG on white, in standard Base64. Throws MermaidRenderException.
  QCoro::Task<QString> renderPngBase64(QString diagram);
};

}  // namespace hv
