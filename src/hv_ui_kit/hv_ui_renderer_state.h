#pragma once

#include "core/json.h"
#include "hv_ui_kit/hv_ui_action.h"
#include "hv_ui_kit/hv_ui_node.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace hv {

/// Everything a UI block remembers while its answer is on screen: the parsed tree, the
/// form values, slider and chip positions, image-grid selections and whether the block
/// was dismissed. The transcript row keeps it, so a rebuilt row shows the block as the
/// user left it. Nothing of it is persisted.
class HvUiRendererState : public QObject {
  Q_OBJECT
 public:
  /// Parses `json` once and seeds the sliders. Throws JsonFormatError when a key has the
  /// wrong JSON type: such a block is not drawn as a form at all.
  [[nodiscard]] static std::shared_ptr<HvUiRendererState> create(const Json& json);

  [[nodiscard]] const HvUiNodePtr& root() const { return root_; }
  [[nodiscard]] HvUiFormState& formState() { return formState_; }
  [[nodiscard]] const HvUiFormState& formState() const { return formState_; }

  [[nodiscard]] bool dismissed() const { return dismissed_; }
  /// Final: the block draws nothing from now on.
  void dismiss();

  /// The slider's position, or none before it was seeded or moved.
  [[nodiscard]] std::optional<double> sliderValue(const QString& id) const;
  /// Stores a moved position and the form value (rounded, as text).
  void moveSlider(const QString& id, double position);

  /// The group's selected options in the order they were selected.
  [[nodiscard]] QStringList chipSelection(const QString& id) const { return chipSelections_.value(id); }
  /// A tap on `option`: toggles it (multi-select) or makes it the only selection, then
  /// sets the form value.
  void tapChip(const QString& id, const QString& option, bool multiSelect);

  /// Selected tile indexes of a grid of this block, in the order of selection.
  [[nodiscard]] QList<int> gridSelection(const HvUiNode* grid) const { return gridSelections_.value(grid); }
  [[nodiscard]] bool gridSelecting(const HvUiNode* grid) const { return gridSelecting_.value(grid, false); }
  void setGridSelection(const HvUiNode* grid, const QList<int>& selection, bool selecting);

 signals:
  /// A value, a selection or the dismissed flag changed: the block redraws.
  void changed();

 private:
  HvUiRendererState() = default;
  void _seedSliderValues(const HvUiNode& node);

  HvUiNodePtr root_;
  HvUiFormState formState_;
  bool dismissed_ = false;
  QHash<QString, double> sliderValues_;
  QHash<QString, QStringList> chipSelections_;
  QHash<const HvUiNode*, QList<int>> gridSelections_;
  QHash<const HvUiNode*, bool> gridSelecting_;
};

}  // namespace hv
