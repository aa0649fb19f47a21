#pragma once

#include "home/ui/interim_home_widget.h"

#include <QWidget>

#include <memory>

namespace hv {

class ProjectCubit;
class ThemeCubit;
class TitleBar;

/// The signed-in window until the full main window exists: the title bar over the
/// interim home. It owns the project container the bar's switcher acts on, starts it at
/// once, and keeps the theme's project mode in step with the open project.
class InterimHomeFrame : public QWidget {
  Q_OBJECT
 public:
  /// The notification centre of `containers` goes to the title bar's bell.
  InterimHomeFrame(InterimHomeContainers containers, ThemeCubit* theme, QWidget* parent = nullptr);
  ~InterimHomeFrame() override;

  [[nodiscard]] TitleBar* titleBar() const { return bar_; }
  [[nodiscard]] InterimHomeWidget* home() const { return home_; }
  [[nodiscard]] ProjectCubit& projects() const { return *projects_; }

 signals:
  void signOutRequested();

 private:
  void showNotYet(const QString& text);

  std::unique_ptr<ProjectCubit> projects_;
  TitleBar* bar_;
  InterimHomeWidget* home_;
};

}  // namespace hv
