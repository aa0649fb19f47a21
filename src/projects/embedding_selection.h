#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// One embedding model a project may use.
struct EmbeddingOption {
  QString id;
  QString label;
  QString api;
  QString model;
  QString url;
  bool needsUrl = false;
  bool needsModel = false;
  QString note;
};

/// A project's embedding configuration as the service reports it.
struct EmbeddingConfig {
  /// "project" when the project has its own model; else it follows the global choice.
  QString source = QStringLiteral("default");
  QString api;
  QString model;
  QString url;
  /// The vector dimension, shown as it comes.
  QString dim;
  /// Set when the code index is unavailable.
  std::optional<QString> error;
  QList<EmbeddingOption> options;

  /// Options without an "id" or "label" are skipped (and logged); never throws for a
  /// JSON object.
  [[nodiscard]] static EmbeddingConfig fromJson(const Json& object);
};

/// What the embedding selector shows and would apply: the loaded configuration, the
/// chosen entry and the two fields, and the values derived from them.
struct EmbeddingSelection {
  static constexpr const char* kDefaultId = "__default__";

  std::optional<EmbeddingConfig> config;
  QString selectedId = QString::fromLatin1(kDefaultId);
  QString urlField;
  QString modelField;

  /// The selection right after a load: the matching option (by api and model) of a
  /// project override, else the global default.
  [[nodiscard]] static EmbeddingSelection loaded(std::optional<EmbeddingConfig> config);

  [[nodiscard]] bool followsGlobal() const { return selectedId == QLatin1String(kDefaultId); }
  /// The chosen option, or none (the global default, or an id no option has).
  [[nodiscard]] const EmbeddingOption* selected() const;
  [[nodiscard]] bool needsUrl() const;
  [[nodiscard]] bool needsModel() const;
  /// The model to apply: the typed name when one is needed, else the option's.
  [[nodiscard]] QString model() const;
  /// The typed server address when one is needed, else empty.
  [[nodiscard]] QString url() const;
  [[nodiscard]] bool valid() const;
  /// Applying would change something (never for an invalid choice).
  [[nodiscard]] bool changed() const;
  /// "the global default", the option's label, or "this model".
  [[nodiscard]] QString label() const;
  /// "Active: <model> (<dim>d) · project override" (or "· global default").
  [[nodiscard]] QString activeHint() const;
  /// The confirmation's title and text.
  [[nodiscard]] QString confirmTitle() const;
  [[nodiscard]] QString confirmText() const;
};

}  // namespace hv
