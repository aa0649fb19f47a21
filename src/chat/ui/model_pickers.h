#pragma once

#include "chat/composer_models_cubit.h"

#include <QToolButton>

class QMenu;

namespace hv {

/// The value of the model menu's search entry.
inline constexpr const char* kModelSearchSentinel = "__hv_model_search__";
/// More models than this get a search entry in the model menu.
inline constexpr int kModelMenuSearchAbove = 8;

/// The setup panel's "Provider" chip: a cloud icon and the selected provider's name; it
/// opens a menu of the user's providers.
class ProviderPicker : public QToolButton {
  Q_OBJECT
 public:
  explicit ProviderPicker(QWidget* parent = nullptr);
  void setState(const ComposerModelsState& state);
  /// The chip's text: the selected provider's display name, else its id, else "Select Provider".
  [[nodiscard]] QString labelText() const;
  /// The menu of providers (the selected one bold with a check mark).
  [[nodiscard]] QMenu* buildMenu();

 signals:
  /// A provider was chosen, with its models (none for an id not in the list).
  void providerChosen(const QString& provider, const QStringList& models);

 private:
  void restyle();
  ComposerModelsState state_;
};

/// The setup panel's "Model" chip: a brain icon and the selected model; it opens a menu
/// of the provider's models, led by a search entry when there are more than eight.
class ModelPicker : public QToolButton {
  Q_OBJECT
 public:
  explicit ModelPicker(QWidget* parent = nullptr);
  void setState(const ComposerModelsState& state);
  [[nodiscard]] QString labelText() const;
  [[nodiscard]] QMenu* buildMenu();

 signals:
  void modelChosen(const QString& model);
  /// The search entry was chosen.
  void searchRequested();

 private:
  void restyle();
  ComposerModelsState state_;
};

}  // namespace hv
