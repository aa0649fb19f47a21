#include "hv_ui_kit/hv_ui_renderer_state.h"

namespace hv {

std::shared_ptr<HvUiRendererState> HvUiRendererState::create(const Json& json) {
  std::shared_ptr<HvUiRendererState> state(new HvUiRendererState());
  state->root_ = HvUiNode::fromJson(json);
  state->_seedSliderValues(*state->root_);
  QObject::connect(&state->formState_, &HvUiFormState::changed, state.get(), &HvUiRendererState::changed);
  return state;
}

void HvUiRendererState::_seedSliderValues(const HvUiNode& node) {
  const auto visit = [this](const std::vector<HvUiNodePtr>& children) {
    for (const auto& child : children) _seedSliderValues(*child);
  };
  switch (node.kind()) {
    case HvUiNode::Kind::Slider: {
      const auto& slider = nodeAs<SliderNode>(node);
      sliderValues_.insert(slider.id, slider.value);
      formState_.set(slider.id, roundedValueText(slider.value));
      break;
    }
    case HvUiNode::Kind::Column:
      visit(nodeAs<ColumnNode>(node).children);
      break;
    case HvUiNode::Kind::Row:
      visit(nodeAs<RowNode>(node).children);
      break;
    case HvUiNode::Kind::Card:
      visit(nodeAs<CardNode>(node).children);
      break;
    default:
      break;
  }
}

void HvUiRendererState::dismiss() {
  if (dismissed_) return;
  dismissed_ = true;
  emit changed();
}

std::optional<double> HvUiRendererState::sliderValue(const QString& id) const {
  const auto it = sliderValues_.constFind(id);
  if (it == sliderValues_.constEnd()) return std::nullopt;
  return *it;
}

void HvUiRendererState::moveSlider(const QString& id, double position) {
  sliderValues_.insert(id, position);
  formState_.set(id, roundedValueText(position));  // emits changed through the form state
}

void HvUiRendererState::tapChip(const QString& id, const QString& option, bool multiSelect) {
  QStringList& selection = chipSelections_[id];
  if (multiSelect) {
    if (!selection.removeOne(option)) selection.append(option);
    formState_.set(id, selection.join(QStringLiteral(", ")));
  } else {
    selection = {option};
    formState_.set(id, option);
  }
}

void HvUiRendererState::setGridSelection(const HvUiNode* grid, const QList<int>& selection, bool selecting) {
  gridSelections_.insert(grid, selection);
  gridSelecting_.insert(grid, selecting);
  emit changed();
}

}  // namespace hv
