#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace hv {

/// A thin vertical handle that reports horizontal drags: a 5 px transparent strip with a
/// 0.5 px line in its colour at the centre and the column-resize cursor. Each step of a
/// drag that starts on the strip reports its horizontal movement (positive to the right);
/// the divider keeps no state of its own.
class ResizeDivider : public QWidget {
  Q_OBJECT
 public:
  /// `color` absent: the theme's outline colour at opacity 0.5.
  explicit ResizeDivider(std::function<void(double dx)> onDrag, std::optional<QColor> color = std::nullopt,
                         QWidget* parent = nullptr);

  /// The main window's variant between its panes: transparent, so only the cursor marks it.
  [[nodiscard]] static ResizeDivider* windowHandle(std::function<void(double dx)> onDrag, QWidget* parent = nullptr);

  static constexpr int kWidth = 5;

 signals:
  /// One step of a drag, in logical pixels.
  void dragged(double dx);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(double)> onDrag_;
  std::optional<QColor> color_;
  std::optional<double> lastX_;  ///< global x of the last drag step while a drag runs
};

/// What a resizable split shows and within which limits.
struct ResizableSplitConfig {
  QWidget* left = nullptr;
  QWidget* right = nullptr;
  double initialRatio = 0.5;
  double minRatio = 0.0;
  double maxRatio = 1.0;
};

/// Two views side by side with a divider between them; the left view's share of the width
/// is a ratio kept within limits. The ratio starts at the initial ratio (limited) and then
/// changes only by dragging; panes keep their shares when the split is resized.
class ResizableSplit : public QWidget {
  Q_OBJECT
 public:
  explicit ResizableSplit(ResizableSplitConfig config, QWidget* parent = nullptr);

  /// A rebuild with new limits; the dragged ratio is kept (`initialRatio` is ignored).
  void setLimits(double minRatio, double maxRatio);

  /// The left pane's share as last dragged (not yet limited to the range before the first layout).
  [[nodiscard]] double ratio() const { return ratio_; }
  [[nodiscard]] int leftWidth() const;
  [[nodiscard]] int rightWidth() const;
  [[nodiscard]] ResizeDivider* divider() const { return divider_; }

  /// Applies one drag step of `dx` pixels, as the divider does.
  void dragBy(double dx);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] double leftWidthFor(int width) const;
  void relayout();

  ResizableSplitConfig config_;
  double ratio_;
  QWidget* left_;
  QWidget* right_;
  ResizeDivider* divider_;
};

}  // namespace hv
