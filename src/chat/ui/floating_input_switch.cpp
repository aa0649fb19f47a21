#include "chat/ui/floating_input_switch.h"

#include "settings/settings_cubit.h"

namespace hv {

FloatingInputSwitch::FloatingInputSwitch(SettingsCubit& settings, QWidget* area, QWidget* docked,
                                         FloatingChatInputOptions options)
    : QObject(area), settings_(settings), area_(area), docked_(docked), options_(std::move(options)) {
  connect(&settings_, &CubitBase::changed, this, &FloatingInputSwitch::follow);
  follow();
}

void FloatingInputSwitch::follow() {
  const bool floating = settings_.state().floatingInputMode;
  if (floating && !floating_ && area_) floating_ = new FloatingChatInput(options_, area_);
  if (!floating && floating_) delete floating_.data();
  if (docked_) docked_->setVisible(!floating);
}

}  // namespace hv
