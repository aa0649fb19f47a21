#pragma once

#include "window/ui/project_switcher.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QMenu;
class QToolButton;
class QVariantAnimation;

namespace hv {

class AppLifecycleService;
class NotificationBell;
class NotificationsCubit;
class ProjectCubit;
class ThemeCubit;

/// A 32 x 32 icon button of the title bar: the icon in the muted colour, a rounded hover
/// and its tooltip, which is also its accessible name.
class AppBarAction : public QAbstractButton {
  Q_OBJECT
 public:
  /// `svgBody` is a line icon on the 24-unit grid.
  AppBarAction(QString svgBody, const QString& tooltip, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {36, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString svg_;
};

/// A minimise, maximise or close button: 46 px wide and as high as the bar; its
/// background fades in over 120 ms while the pointer is over it (red for close).
class WindowButton : public QAbstractButton {
  Q_OBJECT
 public:
  WindowButton(QString svgBody, const QString& tooltip, bool closeStyle, QWidget* parent = nullptr);
  void setIcon(QString svgBody, const QString& tooltip);
  [[nodiscard]] QSize sizeHint() const override { return {46, 40}; }
  /// How far the hover colour shows, 0 to 1.
  [[nodiscard]] double hoverAmount() const { return hover_; }

  static constexpr int kHoverMs = 120;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void fadeTo(double target);

  QString svg_;
  bool closeStyle_;
  double hover_ = 0.0;
  QVariantAnimation* fade_;
};

/// Collaborators of the title bar; empty fields take the real ones or leave a slot out.
struct TitleBarContainers {
  ProjectCubit& projects;
  /// Its project-mode flag tints the bar; without it the bar follows the open project.
  ThemeCubit* theme = nullptr;
  /// The bell shows only with the notification centre.
  NotificationsCubit* notifications = nullptr;
  /// The process-wide service when null.
  AppLifecycleService* lifecycle = nullptr;
  ProjectSwitcherServices switcher;
  /// Makes the setup button in the given colour; a SetupButton when empty.
  std::function<QWidget*(const QColor& color, QWidget* parent)> setupButton;
};

/// The window's own 40 px title bar: Back to Home (only with a real project open), the
/// menu, the project switcher, a drag area that moves the window (a double click
/// maximises or restores), the bell, file sharing, settings, the setup button and the
/// window buttons. In project mode it carries an orange gradient from the left.
class TitleBar : public QWidget {
  Q_OBJECT
 public:
  explicit TitleBar(TitleBarContainers containers, QWidget* parent = nullptr);

  static constexpr int kHeight = 40;

  /// The window was last seen maximised (false until the first maximise or restore).
  [[nodiscard]] bool isMaximized() const { return maximized_; }
  [[nodiscard]] bool showsProjectLook() const { return projectMode_; }
  [[nodiscard]] bool showsBackToHome() const;

  [[nodiscard]] QAbstractButton* backToHomeButton() const { return back_; }
  [[nodiscard]] QToolButton* menuButton() const { return menuButton_; }
  [[nodiscard]] QMenu* menu() const { return menu_; }
  [[nodiscard]] ProjectSwitcher* switcher() const { return switcher_; }
  [[nodiscard]] QWidget* dragArea() const { return drag_; }
  [[nodiscard]] NotificationBell* bell() const { return bell_; }
  [[nodiscard]] QAbstractButton* shareButton() const { return share_; }
  [[nodiscard]] QAbstractButton* settingsButton() const { return settings_; }
  [[nodiscard]] WindowButton* minimizeButton() const { return minimize_; }
  [[nodiscard]] WindowButton* maximizeButton() const { return maximize_; }
  [[nodiscard]] WindowButton* closeButton() const { return close_; }

  /// What choosing the menu item `value` does ("open_file", "open_folder", "clone_repo",
  /// "settings"); other values do nothing.
  void _onMenuSelected(const QString& value);
  /// The close button: hide to the tray when there is one, else quit.
  QCoro::Task<void> _close();
  /// Maximises the window, or restores it when maximised (the button and double click).
  void toggleMaximized();

 signals:
  void openFileRequested();
  void openFolderRequested();
  void cloneRequested();
  void settingsRequested();
  /// The bell asked for a project's autopilot canvas.
  void openCanvasRequested(const QString& projectId);
  /// The bell asked for the updates section of the settings.
  void openUpdatesRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void followProjects();
  void setMaximized(bool maximized);
  void openShareDialog();

  TitleBarContainers c_;
  bool realProject_ = false;
  bool projectMode_ = false;
  bool maximized_ = false;
  QPointer<QWidget> watchedWindow_;
  AppBarAction* back_;
  QToolButton* menuButton_;
  QMenu* menu_;
  ProjectSwitcher* switcher_;
  QWidget* drag_;
  NotificationBell* bell_ = nullptr;
  AppBarAction* share_;
  AppBarAction* settings_;
  WindowButton* minimize_;
  WindowButton* maximize_;
  WindowButton* close_;
};

}  // namespace hv
