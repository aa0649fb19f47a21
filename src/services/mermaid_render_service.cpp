#include "services/mermaid_render_service.h"

#include "services/mermaid/headless_browser.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "services/mermaid/mermaid_theme.h"

namespace hv {

namespace {

class RenderTimedOut : public std::runtime_error {
 public:
  RenderTimedOut() : std::runtime_error("Mermaid render timed out.") {}
};

/// Settles `outcome` with what the backend gives, whenever it gives it.
QCoro::Task<void> forwardPng(QCoro::Task<QByteArray> work, Deferred<QString> outcome) {
  try {
    const QByteArray png = co_await std::move(work);
    outcome.resolve(QString::fromLatin1(png.toBase64()));
  } catch (...) {
    outcome.reject(std::current_exception());
  }
}

QCoro::Task<void> forwardSvg(QCoro::Task<QString> work, Deferred<QString> outcome) {
  try {
    QString svg = co_await std::move(work);
    outcome.resolve(std::move(svg));
  } catch (...) {
    outcome.reject(std::current_exception());
  }
}

}  // namespace

MermaidRenderService::MermaidRenderService(Backend backend, Clock& clock)
    : backend_(std::move(backend)), clock_(clock) {}

MermaidRenderService::~MermaidRenderService() = default;

MermaidRenderService& MermaidRenderService::instance() {
  static auto* service = new MermaidRenderService(
      Backend{
          .renderPng =
              [](QString bg, QString css, QString code, QString theme, std::optional<double> aspect) {
                return LinuxMermaidBackend::instance().renderPng(std::move(bg), std::move(css), std::move(code),
                                                                 std::move(theme), aspect);
              },
          .renderSvg =
              [](QString css, QString code, QString config, QString theme) {
                return LinuxMermaidBackend::instance().renderSvg(std::move(css), std::move(code), std::move(config),
                                                                 std::move(theme));
              },
      },
      Clock::system());
  return *service;
}

QCoro::Task<QString> MermaidRenderService::renderSvg(QString diagram) { return render(std::move(diagram), false); }

QCoro::Task<QString> MermaidRenderService::renderPngBase64(QString diagram) { return render(std::move(diagram), true); }

QCoro::Task<QString> MermaidRenderService::render(QString diagram, bool png) {
  SerialQueue::Ticket ticket = queue_.enqueue();
  co_await ticket.turn();
  if (diagram.trimmed().isEmpty()) throw MermaidRenderException(QStringLiteral("Diagram source is empty."));

  const QString css = MermaidTheme::cssVarsJson(false);
  const QString theme = MermaidTheme::themeVarsJson(false);
  Deferred<QString> outcome;
  if (png) {
    QCoro::Task<QByteArray> work =
        backend_.renderPng(QStringLiteral("rgb(255,255,255)"), css, diagram, theme, std::optional<double>(3.0));
    (void)forwardPng(std::move(work), outcome);
  } else {
    QCoro::Task<QString> work = backend_.renderSvg(
        css, diagram, QStringLiteral("{\"htmlLabels\":false,\"flowchart\":{\"htmlLabels\":false}}"), theme);
    (void)forwardSvg(std::move(work), outcome);
  }
  TimerHandle limit = clock_.singleShot(
      kTimeoutMs, &timers_, [outcome]() mutable { outcome.reject(std::make_exception_ptr(RenderTimedOut())); });
  QString failure;
  bool timedOut = false;
  try {
    QString result = co_await outcome;
    co_return result;
  } catch (const RenderTimedOut&) {
    timedOut = true;
  } catch (const BrowserTimeoutError&) {
    timedOut = true;
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("Mermaid render failed.");
  }
  if (timedOut) throw MermaidRenderException(QStringLiteral("Mermaid render timed out."));
  throw MermaidRenderException(failure);
}

}  // namespace hv
