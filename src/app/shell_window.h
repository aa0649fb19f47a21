#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace hv {

class SnackBarHost;

/// The app's frameless top-level window: a thin title bar the user drags, with
/// minimise, maximise and close, over one content widget. Its colours come from the
/// theme applied app-wide (AppTheme): the title bar is the app bar ("#TitleBar").
class ShellWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ShellWindow(QWidget* parent = nullptr);

  /// Replaces the content below the title bar (the window takes ownership).
  void setContent(QWidget* content);
  /// Shows or hides the plain title bar (hidden while the content draws its own).
  void setTitleBarVisible(bool visible);
  [[nodiscard]] QWidget* content() const { return content_; }
  [[nodiscard]] SnackBarHost* snackBarHost() const { return snacks_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QWidget* titleBar_;
  QVBoxLayout* layout_;
  QPointer<QWidget> content_;
  SnackBarHost* snacks_;
};

}  // namespace hv
