#include "chat/focus_nav.h"

namespace hv {

FocusNav& FocusNav::instance() {
  static FocusNav* nav = new FocusNav;  // lives as long as the process
  return *nav;
}

FocusNav::FocusNav(QObject* parent) : QObject(parent) {}

void FocusNav::go(const QString& target) { nav_.fire(target); }

void FocusNav::requestAgentPicker() {
  go(QStringLiteral("chat"));
  agentPickerRequest.set(true);
}

void FocusNav::toggleAgentPicker() {
  if (agentPickerOpen.value())
    agentPickerRequest.set(false);
  else
    requestAgentPicker();
}

}  // namespace hv
