#pragma once

#include "window/ui/desktop_home_layout.h"

#include <QWidget>

namespace hv {

/// The signed-in home screen inside the sign-in and setup gates: it starts the home
/// container (initHome) and the chat, and always shows a DesktopHomeLayout.
class HomeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit HomeWidget(HomeContainers containers, HomeServices services = {}, QWidget* parent = nullptr);

  [[nodiscard]] DesktopHomeLayout* layout() const { return layout_; }

 signals:
  /// The user asked to sign out.
  void signOutRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DesktopHomeLayout* layout_;
};

}  // namespace hv
