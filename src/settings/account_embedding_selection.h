#pragma once

#include "projects/embedding_selection.h"

#include <QString>

#include <optional>

namespace hv {

/// What the account-wide embedding setting shows and would apply: the configuration,
/// the chosen option and the two fields. Its rules are those of every embedding
/// control (embedding_rules); the per-project selector adds "follow global" to them.
struct AccountEmbeddingSelection {
  std::optional<EmbeddingConfig> config;
  /// Empty when there are no options.
  QString selectedId;
  QString urlField;
  QString modelField;

  /// Right after a load: the option in use (embedding_rules::inUse), else the first option; the URL field holds the
  /// configuration's URL, the model field its model when that option needs a name.
  [[nodiscard]] static AccountEmbeddingSelection loaded(std::optional<EmbeddingConfig> config);

  [[nodiscard]] const EmbeddingOption* selected() const;
  /// The model to apply.
  [[nodiscard]] QString model() const;
  /// The URL to apply: the typed one when the option needs one, else the option's own
  /// (none when it has none).
  [[nodiscard]] std::optional<QString> url() const;
  /// Not applying, an option chosen, every field it needs filled in, and something changes.
  [[nodiscard]] bool canApply() const;
  /// The confirmation's text.
  [[nodiscard]] QString confirmText() const;
  /// "Current: <model> (<dim>d)".
  [[nodiscard]] QString currentHint() const;
};

}  // namespace hv
