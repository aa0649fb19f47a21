#include "window/ui/home_widget.h"

#include "chat/chat_cubit.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat_window/chat_widget.h"
#include "projects/home_cubit.h"
#include "window/ui/chat_agents_panel.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace hv {

HomeWidget::HomeWidget(HomeContainers containers, HomeServices services, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HomeWidget"));
  containers.home.initHome();
  QCoro::connect(containers.chat.initChat(), &containers.chat, [] {});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  layout_ = new DesktopHomeLayout(containers, std::move(services), this);
  column->addWidget(layout_);
  connect(layout_, &DesktopHomeLayout::signOutRequested, this, &HomeWidget::signOutRequested);
}

void HomeWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Ready to type: the screen it replaces (the sign-in) took the focus with it.
  if (event->spontaneous()) return;
  if (ChatInputField* composer = layout_->chatPanel()->chatSurface()->chatWidget()->composer();
      composer && composer->isVisible())
    composer->textBox()->setFocus(Qt::OtherFocusReason);
}

}  // namespace hv
