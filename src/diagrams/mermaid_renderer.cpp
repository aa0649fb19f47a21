#include "diagrams/mermaid_renderer.h"

#include "services/mermaid/linux_mermaid_backend.h"
#include "services/mermaid/mermaid_assets.h"
#include "services/mermaid/mermaid_theme.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/zoom_view.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace hv {

namespace {

/// The error colour of diagram failures, the same on light and dark surfaces.
QColor errorInk() { return QColor::fromRgba(0xFFC0392B); }

}  // namespace

MermaidRenderer::MermaidRenderer(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  if (!options_.source) {
    options_.source = [](QString bg, QString css, QString code, QString theme) {
      return LinuxMermaidBackend::instance().renderPng(std::move(bg), std::move(css), std::move(code),
                                                       std::move(theme));
    };
    // The page is prepared on disk ahead of the first render that needs it.
    (void)MermaidAssets::hostHtmlLater();
  }
  if (options_.expand) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(options_.height);
  }

  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);

  ringPage_ = new QWidget(this);
  auto* ringLayout = new QVBoxLayout(ringPage_);
  ring_ = new ProgressRing(ringPage_, 22);
  ring_->setStrokeWidth(2.5);
  ringLayout->addWidget(ring_, 0, Qt::AlignCenter);
  stack_->addWidget(ringPage_);

  zoom_ = new ZoomView(this);
  zoom_->setScaleLimits(0.3, 6.0);
  zoom_->setAccessibleName(tr("Diagram"));
  toolbar_ = new QWidget(zoom_);
  toolbar_->setObjectName(QStringLiteral("mermaidToolbar"));
  auto* tools = new QHBoxLayout(toolbar_);
  tools->setContentsMargins(2, 2, 2, 2);
  tools->setSpacing(0);
  const auto addTool = [&](const QString& glyph, const QString& tip, std::function<void()> action) {
    auto* button = new QToolButton(toolbar_);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumSize(34, 34);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, std::move(action));
    tools->addWidget(button);
  };
  addTool(QStringLiteral("\u2212"), tr("Zoom out"), [this] { zoomBy(0.8); });
  addTool(QStringLiteral("\u2922"), tr("Reset"), [this] { resetZoom(); });
  addTool(QStringLiteral("+"), tr("Zoom in"), [this] { zoomBy(1.25); });
  stack_->addWidget(zoom_);

  errorLabel_ = new QLabel(this);
  errorLabel_->setTextFormat(Qt::PlainText);  // the diagram's error quotes its source
  errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  errorLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  errorLabel_->setWordWrap(true);
  errorLabel_->setContentsMargins(8, 8, 8, 8);
  stack_->addWidget(errorLabel_);

  noticePage_ = new QScrollArea(this);
  noticePage_->setWidgetResizable(true);
  noticePage_->setFrameShape(QFrame::NoFrame);
  auto* notice = new QWidget(noticePage_);
  auto* noticeLayout = new QVBoxLayout(notice);
  noticeLayout->setContentsMargins(10, 10, 10, 10);
  noticeLayout->setSpacing(8);
  noticeText_ = new QLabel(QString::fromUtf8(MermaidBackendUnavailable().what()), notice);
  noticeText_->setWordWrap(true);
  noticeSource_ = new QTextEdit(notice);
  noticeSource_->setReadOnly(true);
  noticeSource_->setFrameShape(QFrame::NoFrame);
  noticeSource_->setAccessibleName(tr("Diagram source"));
  noticeLayout->addWidget(noticeText_);
  noticeLayout->addWidget(noticeSource_, 1);
  noticePage_->setWidget(notice);
  stack_->addWidget(noticePage_);

  applyColours();
  render();
}

MermaidRenderer::~MermaidRenderer() = default;

QSize MermaidRenderer::sizeHint() const { return {480, options_.expand ? 480 : options_.height}; }

QString MermaidRenderer::themeVarsJson() const { return MermaidTheme::themeVarsJson(options_.isDark); }

QString MermaidRenderer::bgCss() const {
  if (!options_.background) return QStringLiteral("transparent");
  const QColor c = options_.background->toRgb();
  const auto channel = [](double f) { return QString::number(std::clamp(int(std::lround(f * 255)), 0, 255)); };
  return QStringLiteral("rgb(") + channel(c.redF()) + QLatin1Char(',') + channel(c.greenF()) + QLatin1Char(',') +
         channel(c.blueF()) + QLatin1Char(')');
}

QColor MermaidRenderer::bgColor() const {
  return options_.background ? *options_.background : AppTheme::surface(options_.isDark);
}

void MermaidRenderer::setCode(const QString& code) {
  options_.code = code;
  render();
}

void MermaidRenderer::setDark(bool isDark) {
  options_.isDark = isDark;
  applyColours();
  render();
}

void MermaidRenderer::setBackground(std::optional<QColor> background) {
  options_.background = background;
  applyColours();
  render();
}

void MermaidRenderer::setCallbacks(std::function<void(const QString&)> onError, std::function<void()> onRendered) {
  options_.onError = std::move(onError);
  options_.onRendered = std::move(onRendered);
}

void MermaidRenderer::render() {
  const QString bg = bgCss();
  const QString css = MermaidTheme::cssVarsJson(options_.isDark);
  const QString theme = themeVarsJson();
  const QChar nul(u'\0');
  const QString inputs = options_.code + nul + theme + nul + bg + nul + css;
  if (generation_ > 0 && inputs == lastInputs_) return;
  lastInputs_ = inputs;
  const int generation = ++generation_;
  picture_ = QImage();
  error_.clear();
  if (!unavailable_) showPhase(Phase::Rendering);
  QCoro::connect(fetch(options_.source, bg, css, options_.code, theme), this, [this, generation](Outcome outcome) {
    if (generation != generation_) return;  // a newer render owns the view
    switch (outcome.kind) {
      case Outcome::Ok:
        picture_ = QImage::fromData(outcome.png, "PNG");
        zoom_->setImage(picture_);
        showPhase(Phase::Showing);
        resetZoom();
        if (options_.onRendered) options_.onRendered();
        return;
      case Outcome::Unavailable:
        unavailable_ = true;
        showPhase(Phase::Unavailable);
        return;
      case Outcome::RenderError:
      case Outcome::OtherError:
        error_ = outcome.text;
        showPhase(Phase::Failed);
        if (outcome.kind == Outcome::RenderError && options_.onError) options_.onError(outcome.text);
        return;
    }
  });
}

QCoro::Task<MermaidRenderer::Outcome> MermaidRenderer::fetch(MermaidPngSource source, QString bg, QString css,
                                                             QString code, QString theme) {
  Outcome outcome;
  try {
    outcome.png = co_await source(std::move(bg), std::move(css), std::move(code), std::move(theme));
  } catch (const MermaidBackendUnavailable& e) {
    outcome.kind = Outcome::Unavailable;
    outcome.text = QString::fromUtf8(e.what());
  } catch (const MermaidBackendRenderError& e) {
    outcome.kind = Outcome::RenderError;
    outcome.text = QString::fromUtf8(e.what());
  } catch (const std::exception& e) {
    outcome.kind = Outcome::OtherError;
    outcome.text = QString::fromUtf8(e.what());
  }
  co_return outcome;
}

void MermaidRenderer::showPhase(Phase phase) {
  if (unavailable_) phase = Phase::Unavailable;
  phase_ = phase;
  switch (phase) {
    case Phase::Rendering:
      stack_->setCurrentWidget(ringPage_);
      break;
    case Phase::Showing:
      stack_->setCurrentWidget(zoom_);
      placeToolbar();
      break;
    case Phase::Failed:
      errorLabel_->setText(QStringLiteral("Diagram error: ") + error_);
      stack_->setCurrentWidget(errorLabel_);
      break;
    case Phase::Unavailable:
      noticeSource_->setPlainText(options_.code);
      stack_->setCurrentWidget(noticePage_);
      break;
  }
  emit phaseChanged(phase_);
  update();
}

void MermaidRenderer::zoomBy(double factor) {
  // About the picture area's top-left corner, wherever the current zoom and pan put it.
  const QPointF centre = QRectF(zoom_->rect()).center();
  const QPointF origin = centre * (1 - zoom_->scale()) + zoom_->offset();
  zoom_->zoomAbout(factor, origin);
}

void MermaidRenderer::resetZoom() {
  zoom_->resetZoom();
  // Only a view on screen has the size it is seen at.
  if (picture_.isNull() || !zoom_->isVisible() || zoom_->width() <= 0 || zoom_->height() <= 0) return;
  // "Contain" alone shrinks a wide diagram until its text is unreadable.
  const QSizeF drawn = QSizeF(picture_.size()) / kPictureDensity;
  const double fit = std::min(zoom_->width() / drawn.width(), zoom_->height() / drawn.height());
  if (fit < kMinimumScale) zoom_->zoomAbout(kMinimumScale / fit, QPointF(0, 0));
}

void MermaidRenderer::applyColours() {
  const bool dark = options_.isDark;
  const QColor bg = bgColor();
  QColor bar = AppTheme::cardBg(dark);
  bar.setAlphaF(0.85);
  toolbar_->setStyleSheet(QStringLiteral("#mermaidToolbar { background: %1; border-radius: 8px; }"
                                         "QToolButton { color: %2; font-size: 18px; }")
                              .arg(bar.name(QColor::HexArgb), AppTheme::onBg(dark).name()));
  errorLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(errorInk().name()));
  // Style sheets, as the app's own sheet styles labels and text fields.
  noticeText_->setStyleSheet(
      QStringLiteral("color: %1; font-style: italic; font-size: 12px;").arg(AppTheme::muted(dark).name()));
  noticeSource_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; color: %1;"
                                              " font-family: \"%2\"; font-size: 12px; }")
                                   .arg(AppTheme::onBg(dark).name(), AppTheme::monoFamily()));
  noticePage_->viewport()->setAutoFillBackground(false);
  noticePage_->widget()->setAutoFillBackground(false);
  noticePage_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  update();
}

void MermaidRenderer::placeToolbar() {
  toolbar_->adjustSize();
  toolbar_->move(width() - toolbar_->width() - 8, height() - toolbar_->height() - 8);
  toolbar_->raise();
}

void MermaidRenderer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeToolbar();
}

void MermaidRenderer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), bgColor());
}

void MermaidRenderer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
}

}  // namespace hv
