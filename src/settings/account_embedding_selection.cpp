#include "settings/account_embedding_selection.h"

namespace hv {

AccountEmbeddingSelection AccountEmbeddingSelection::loaded(std::optional<EmbeddingConfig> config) {
  AccountEmbeddingSelection s;
  s.config = std::move(config);
  if (!s.config) return s;
  // An option with the very model in use wins over one whose model is typed in.
  const EmbeddingOption* picked = nullptr;
  for (bool typed : {false, true}) {
    for (const EmbeddingOption& option : s.config->options) {
      if (option.needsModel == typed && embedding_rules::inUse(option, *s.config)) {
        picked = &option;
        break;
      }
    }
    if (picked) break;
  }
  if (!picked && !s.config->options.isEmpty()) picked = &s.config->options.first();
  if (picked) s.selectedId = picked->id;
  s.urlField = s.config->url;
  s.modelField = picked && picked->needsModel ? s.config->model : QString();
  return s;
}

const EmbeddingOption* AccountEmbeddingSelection::selected() const {
  if (!config) return nullptr;
  for (const EmbeddingOption& option : config->options)
    if (option.id == selectedId) return &option;
  return nullptr;
}

QString AccountEmbeddingSelection::model() const {
  return selected() ? embedding_rules::modelOf(*selected(), modelField) : QString();
}

std::optional<QString> AccountEmbeddingSelection::url() const {
  const EmbeddingOption* option = selected();
  if (!option) return std::nullopt;
  if (option->needsUrl) return urlField.trimmed();
  if (option->url.isEmpty()) return std::nullopt;
  return option->url;
}

bool AccountEmbeddingSelection::canApply() const {
  const EmbeddingOption* option = selected();
  if (!option || !config) return false;
  return embedding_rules::valid(*option, urlField, modelField) &&
         embedding_rules::differs(*option, urlField, modelField, *config);
}

QString AccountEmbeddingSelection::confirmText() const {
  const EmbeddingOption* option = selected();
  const QString label = option ? option->label : QString();
  QString text = QStringLiteral(
                     "This re-indexes ALL your projects with \"%1\" (one-time). Vectors from different "
                     "models aren't comparable, so a full re-index is required.\n\n")
                     .arg(label);
  if (option) text += option->note;
  return text;
}

QString AccountEmbeddingSelection::currentHint() const {
  if (!config) return {};
  return QStringLiteral("Current: %1 (%2d)").arg(config->model, config->dim);
}

}  // namespace hv
