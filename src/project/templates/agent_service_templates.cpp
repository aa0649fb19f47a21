#include "project/templates/agent_service_templates.h"

#include "api/project_api.h"
#include "core/error_text.h"

#include <QDebug>

#include <exception>

namespace hv {

QCoro::Task<bool> canUseAgentServiceTemplates() {
  std::exception_ptr failure;
  try {
    const Json reply = co_await ProjectApi::canCreateAgentServiceTemplate();
    const auto it = reply.find("canCreate");
    co_return it != reply.end() && it->is_boolean() && it->get<bool>();
  } catch (...) {
    failure = std::current_exception();
  }
  qDebug().noquote().nospace() << "agent-service-template: gate check failed, hiding entry: " << errorText(failure);
  co_return false;
}

QCoro::Task<std::optional<Project>> startProjectFromTemplate(QPointer<QWidget> context) {
  Q_UNUSED(context);
  co_return std::nullopt;
}

}  // namespace hv
