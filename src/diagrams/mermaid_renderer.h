#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QTextEdit;

namespace hv {

class ProgressRing;
class ZoomView;

/// Where the view gets its pictures: LinuxMermaidBackend::renderPng in the program (no
/// maximum aspect); tests pass a fake. Throws MermaidBackendUnavailable,
/// MermaidBackendRenderError or another std::exception.
using MermaidPngSource = std::function<QCoro::Task<QByteArray>(QString backgroundCss, QString cssVarsJson, QString code,
                                                               QString themeVarsJson)>;

/// Shows mermaid source as a picture drawn by the headless browser, in the colours of a
/// light or dark surface: a progress ring while it renders, then the picture in a
/// pan-and-zoom area with zoom buttons, or "Diagram error: …", or, when no browser
/// exists, a notice with the selectable source. Only the newest render's result is shown.
class MermaidRenderer : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString code;
    bool isDark = false;
    /// Fixed height when not expanding (answers use 360).
    int height = 360;
    /// Fill the space the parent offers instead (the parent must bound it).
    bool expand = false;
    /// Canvas colour; none draws a transparent picture over the theme's surface.
    std::optional<QColor> background;
    /// Called with the message when the page reports an error or draws nothing.
    std::function<void(const QString&)> onError;
    /// Called each time a picture is shown.
    std::function<void()> onRendered;
    /// Nothing means the process's headless backend.
    MermaidPngSource source;
  };

  enum class Phase { Rendering, Showing, Failed, Unavailable };

  explicit MermaidRenderer(Options options, QWidget* parent = nullptr);
  ~MermaidRenderer() override;

  /// Changing the code, the dark flag or the background's RGB renders anew; a background
  /// of equal RGB, or new callbacks alone, do not.
  void setCode(const QString& code);
  void setDark(bool isDark);
  void setBackground(std::optional<QColor> background);
  void setCallbacks(std::function<void(const QString&)> onError, std::function<void()> onRendered);

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] QString errorText() const { return error_; }
  [[nodiscard]] const QImage& picture() const { return picture_; }
  /// How many renders this view asked for.
  [[nodiscard]] int generation() const { return generation_; }
  [[nodiscard]] ZoomView* zoomView() const { return zoom_; }

  /// The mermaid theme variables sent with every render (Part of the look: see MermaidTheme).
  [[nodiscard]] QString themeVarsJson() const;
  /// "transparent", or "rgb(r,g,b)" of the background (alpha ignored).
  [[nodiscard]] QString bgCss() const;
  /// The background, or the theme's surface.
  [[nodiscard]] QColor bgColor() const;

  /// Scales the picture by `factor` about its top-left corner.
  void zoomBy(double factor);
  /// Back to the picture fitted in the view, though never below kMinimumScale of its
  /// drawn size: a wide diagram then shows from its top-left corner and pans.
  void resetZoom();

  /// The smallest share of its drawn size a picture is first shown at: fitted smaller,
  /// its text could not be read.
  static constexpr double kMinimumScale = 0.75;
  /// The headless browser draws at twice the CSS size.
  static constexpr double kPictureDensity = 2.0;

  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void phaseChanged(hv::MermaidRenderer::Phase phase);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Outcome {
    QByteArray png;
    enum Kind { Ok, Unavailable, RenderError, OtherError } kind = Ok;
    QString text;
  };
  static QCoro::Task<Outcome> fetch(MermaidPngSource source, QString bg, QString css, QString code, QString theme);

  void render();
  void showPhase(Phase phase);
  void applyColours();
  void placeToolbar();

  Options options_;
  Phase phase_ = Phase::Rendering;
  QString error_;
  QImage picture_;
  bool unavailable_ = false;
  int generation_ = 0;
  QString lastInputs_;

  QStackedLayout* stack_;
  QWidget* ringPage_;
  ProgressRing* ring_;
  ZoomView* zoom_;
  QWidget* toolbar_;
  QLabel* errorLabel_;
  QScrollArea* noticePage_;
  QLabel* noticeText_;
  QTextEdit* noticeSource_;
};

}  // namespace hv
