#pragma once

#include "platform/clock.h"
#include "services/mermaid/deferred.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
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

/// Renders mermaid source for callers that are not views (the callback server's
/// "/render-mermaid" route): light theme on white, one request at a time, each limited to
/// 30 s counted from the hand-over to the headless backend. A request that runs out of
/// time is answered at once; the backend finishes it in its own queue.
class MermaidRenderService {
 public:
  /// The headless renderer (LinuxMermaidBackend in the program, fakes in tests).
  struct Backend {
    std::function<QCoro::Task<QByteArray>(QString backgroundCss, QString cssVarsJson, QString code,
                                          QString themeVarsJson, std::optional<double> maxAspect)>
        renderPng;
    std::function<QCoro::Task<QString>(QString cssVarsJson, QString code, QString configJson, QString themeVarsJson)>
        renderSvg;
  };

  static constexpr qint64 kTimeoutMs = 30000;

  MermaidRenderService(Backend backend, Clock& clock);
  ~MermaidRenderService();

  static MermaidRenderService& instance();

  /// The diagram as SVG text. Throws MermaidRenderException.
  QCoro::Task<QString> renderSvg(QString diagram);
  /// The diagram as a PNG on white (no wider than three times its height), in standard
  /// Base64. Throws MermaidRenderException.
  QCoro::Task<QString> renderPngBase64(QString diagram);

 private:
  QCoro::Task<QString> render(QString diagram, bool png);

  Backend backend_;
  Clock& clock_;
  QObject timers_;
  SerialQueue queue_;
};

}  // namespace hv
