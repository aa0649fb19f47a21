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

/// The rules of a chosen embedding option, shared by the account-wide setting and the
/// per-project selector.
namespace embedding_rules {
/// The option is the one `config` reports in use: the same api and, unless the user
/// names the model for it, the same model. (An option whose model is typed has no model
/// of its own to compare, so its api alone tells.)
[[nodiscard]] bool inUse(const EmbeddingOption& option, const EmbeddingConfig& config);
/// The typed name (trimmed) when the option needs one, else the option's own model.
[[nodiscard]] QString modelOf(const EmbeddingOption& option, const QString& modelField);
/// Every field the option needs is filled in (the trimmed URL, the model name).
[[nodiscard]] bool valid(const EmbeddingOption& option, const QString& urlField, const QString& modelField);
/// Applying the option would change what `config` reports: another api, another model,
/// or, for an option that needs a URL, another URL.
[[nodiscard]] bool differs(const EmbeddingOption& option, const QString& urlField, const QString& modelField,
                           const EmbeddingConfig& config);
}  // namespace embedding_rules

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
