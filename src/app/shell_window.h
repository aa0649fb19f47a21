#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace hv {

class FramelessResizer;
class SnackBarHost;
class WindowDragGesture;

/// The app's frameless top-level window: a thin title bar the user drags, with
/// minimise, maximise and close, over one content widget. Its colours come from the
/// theme applied app-wide (AppTheme): the title bar is the app bar ("#TitleBar"). Its
/// edges resize it, and Tab moves through it in reading order, title bar first.
class ShellWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ShellWindow(QWidget* parent = nullptr);
  ~ShellWindow() override;

  /// Replaces the content below the title bar (the window takes ownership).
  void setContent(QWidget* content);
  /// Shows or hides the plain title bar (hidden while the content draws its own).
  void setTitleBarVisible(bool visible);
  [[nodiscard]] QWidget* content() const { return content_; }
  [[nodiscard]] SnackBarHost* snackBarHost() const { return snacks_; }
  /// The resize handles along the window's edges.
  [[nodiscard]] FramelessResizer* resizer() const { return resizer_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QWidget* titleBar_;
  QVBoxLayout* layout_;
  QPointer<QWidget> content_;
  SnackBarHost* snacks_;
  FramelessResizer* resizer_;
  std::unique_ptr<WindowDragGesture> drag_;
};

}  // namespace hv
