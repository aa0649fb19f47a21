#pragma once

#include "chat/composer_models_cubit.h"
#include "shared/ui/composer_icons.h"

#include <QToolButton>

class QMenu;

namespace hv {

/// The value of the model menu's search entry.
inline constexpr const char* kModelSearchSentinel = "__hv_model_search__";
/// More models than this get a search entry in the model menu.
inline constexpr int kModelMenuSearchAbove = 8;

/// A chip of the setup panel that shows a selection and opens a menu to change it.
class PickerChip : public QToolButton {
  Q_OBJECT
 public:
  void setState(const ComposerModelsState& state);
  /// The chip's text.
  [[nodiscard]] virtual QString labelText() const = 0;
  /// The menu the chip opens.
  [[nodiscard]] virtual QMenu* buildMenu() = 0;

 protected:
  PickerChip(ComposerIcon icon, const QString& tooltip, QWidget* parent);
  /// Redraws the chip; the subclass calls it once it is built.
  void restyle();
  ComposerModelsState state_;

 private:
  ComposerIcon icon_;
};

/// The setup panel's "Provider" chip: a cloud icon and the selected provider's name; it
/// opens a menu of the user's providers.
class ProviderPicker : public PickerChip {
  Q_OBJECT
 public:
  explicit ProviderPicker(QWidget* parent = nullptr);
  /// The selected provider's display name, else its id, else "Select Provider".
  [[nodiscard]] QString labelText() const override;
  /// The providers (the selected one bold with a check mark).
  [[nodiscard]] QMenu* buildMenu() override;

 signals:
  /// A provider was chosen, with its models (none for an id not in the list).
  void providerChosen(const QString& provider, const QStringList& models);
};

/// The setup panel's "Model" chip: a brain icon and the selected model; it opens a menu
/// of the provider's models, led by a search entry when there are more than eight.
class ModelPicker : public PickerChip {
  Q_OBJECT
 public:
  explicit ModelPicker(QWidget* parent = nullptr);
  [[nodiscard]] QString labelText() const override;
  [[nodiscard]] QMenu* buildMenu() override;

 signals:
  void modelChosen(const QString& model);
  /// The search entry was chosen.
  void searchRequested();
};

}  // namespace hv
