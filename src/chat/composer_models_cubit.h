#pragma once

#include "core/cubit.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

class PreferencesStore;

/// A provider as the composer's pickers offer it.
struct ProviderSummary {
  QString provider;
  QString displayName;
  QStringList models;
  bool operator==(const ProviderSummary&) const = default;
};

/// What one composer offers and has selected.
struct ComposerModelsState {
  /// Model ids of the selected provider.
  QStringList models;
  QList<ProviderSummary> providers;
  std::optional<QString> selectedModel;
  std::optional<QString> selectedProvider;
  /// The first load has not ended yet.
  bool loading = true;
  bool operator==(const ComposerModelsState&) const = default;
};

/// The provider and model selection of one composer. The user's provider profiles live on
/// the service; a copy is cached in the preferences ("profiles_cache") so that the pickers
/// still work when the service cannot be reached. The selection is kept in
/// "selected_provider", "selected_model" and "models_list" (which the chat reads when it
/// sends), each provider's last model in "model_by_provider".
class ComposerModelsCubit : public Cubit<ComposerModelsState> {
  Q_OBJECT
 public:
  struct Collaborators {
    PreferencesStore* preferences = nullptr;
    /// The service's profile objects; empty on any failure. Default: the backend client.
    std::function<QCoro::Task<QList<Json>>()> fetchProfiles;
    /// Reports a selection to the service without waiting. Default: the backend client.
    std::function<void(const QString& provider, const QString& model)> saveSelection;
  };

  explicit ComposerModelsCubit(Collaborators collaborators, QObject* parent = nullptr);

  /// Reads the stored selection, refreshes the cached profiles from the service, fills
  /// in what is missing and publishes the lists; returns the effective model. Loads are
  /// not serialised: the one that ends last sets the lists. A failure of the preferences
  /// is published as empty lists and thrown on.
  QCoro::Task<std::optional<QString>> load();

  /// Selects a provider; with models, also its remembered model (else the current one
  /// when the provider has it, else its first) and reports the pair to the service.
  void switchProvider(const QString& provider, const QStringList& models);
  /// Selects a model and remembers it for the selected provider.
  void switchModel(const QString& model);

  /// Decodes the "profiles_cache" text; profiles without a provider id are dropped.
  /// Throws JsonFormatError when it is not a JSON array, std::invalid_argument when it
  /// does not decode.
  [[nodiscard]] static QList<ProviderSummary> decodeProfilesCache(const QString& text);

 private:
  /// The stored selection as one load works on it.
  struct Selection {
    QStringList models;
    std::optional<QString> model;
    std::optional<QString> provider;
    QString cache;
  };
  [[nodiscard]] Selection readSelection() const;
  void applyFetched(const QList<Json>& fetched, Selection& selection);
  std::optional<QString> settle(Selection& selection);
  [[nodiscard]] QStringList readModelsList() const;
  [[nodiscard]] QList<ProviderSummary> readProviders(const QString& cached) const;

  Collaborators c_;
};

}  // namespace hv
