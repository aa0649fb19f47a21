#include "projects/embedding_selection.h"

#include "core/log.h"

namespace hv {

namespace {

QString embeddingSelectionTextAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  return QString::fromStdString(it->dump());
}

bool flagAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

namespace embedding_rules {

bool inUse(const EmbeddingOption& option, const EmbeddingConfig& config) {
  return option.api == config.api && (option.needsModel || option.model == config.model);
}

QString modelOf(const EmbeddingOption& option, const QString& modelField) {
  return option.needsModel ? modelField.trimmed() : option.model;
}

bool valid(const EmbeddingOption& option, const QString& urlField, const QString& modelField) {
  if (option.needsUrl && urlField.trimmed().isEmpty()) return false;
  if (option.needsModel && modelOf(option, modelField).isEmpty()) return false;
  return true;
}

bool differs(const EmbeddingOption& option, const QString& urlField, const QString& modelField,
             const EmbeddingConfig& config) {
  if (option.api != config.api) return true;
  if (modelOf(option, modelField) != config.model) return true;
  return option.needsUrl && urlField.trimmed() != config.url;
}

}  // namespace embedding_rules

EmbeddingConfig EmbeddingConfig::fromJson(const Json& object) {
  EmbeddingConfig config;
  if (!object.is_object()) return config;
  const QString source = embeddingSelectionTextAt(object, "source");
  if (!source.isEmpty()) config.source = source;
  config.api = embeddingSelectionTextAt(object, "api");
  config.model = embeddingSelectionTextAt(object, "model");
  config.url = embeddingSelectionTextAt(object, "url");
  config.dim = embeddingSelectionTextAt(object, "dim");
  if (object.contains("error")) config.error = embeddingSelectionTextAt(object, "error");
  const auto options = object.find("options");
  if (options != object.end() && options->is_array()) {
    for (const Json& o : *options) {
      if (!o.is_object() || !o.contains("id") || !o["id"].is_string() || !o.contains("label") ||
          !o["label"].is_string()) {
        hvLog("EmbeddingSelector") << "skipping an embedding option without id or label";
        continue;
      }
      config.options << EmbeddingOption{.id = embeddingSelectionTextAt(o, "id"),
                                        .label = embeddingSelectionTextAt(o, "label"),
                                        .api = embeddingSelectionTextAt(o, "api"),
                                        .model = embeddingSelectionTextAt(o, "model"),
                                        .url = embeddingSelectionTextAt(o, "url"),
                                        .needsUrl = flagAt(o, "needsUrl"),
                                        .needsModel = flagAt(o, "needsModel"),
                                        .note = embeddingSelectionTextAt(o, "note")};
    }
  }
  return config;
}

EmbeddingSelection EmbeddingSelection::loaded(std::optional<EmbeddingConfig> config) {
  EmbeddingSelection s;
  s.config = std::move(config);
  if (!s.config || s.config->source != QLatin1String("project")) return s;
  for (const EmbeddingOption& option : s.config->options) {
    if (option.model == s.config->model && option.api == s.config->api) {
      s.selectedId = option.id;
      s.modelField = option.needsModel ? s.config->model : QString();
      break;
    }
  }
  s.urlField = s.config->url;
  return s;
}

const EmbeddingOption* EmbeddingSelection::selected() const {
  if (!config || followsGlobal()) return nullptr;
  for (const EmbeddingOption& option : config->options)
    if (option.id == selectedId) return &option;
  return nullptr;
}

bool EmbeddingSelection::needsUrl() const { return selected() && selected()->needsUrl; }
bool EmbeddingSelection::needsModel() const { return selected() && selected()->needsModel; }

QString EmbeddingSelection::model() const {
  return selected() ? embedding_rules::modelOf(*selected(), modelField) : QString();
}

QString EmbeddingSelection::url() const { return needsUrl() ? urlField.trimmed() : QString(); }

bool EmbeddingSelection::valid() const {
  return !selected() || embedding_rules::valid(*selected(), urlField, modelField);
}

bool EmbeddingSelection::changed() const {
  if (!valid() || !config) return false;
  const bool override = config->source == QLatin1String("project");
  if (followsGlobal()) return override;
  const EmbeddingOption* option = selected();
  if (!option) return false;
  if (!override) return true;
  return embedding_rules::differs(*option, urlField, modelField, *config);
}

QString EmbeddingSelection::label() const {
  if (followsGlobal()) return QStringLiteral("the global default");
  const EmbeddingOption* option = selected();
  return option && !option->label.isEmpty() ? option->label : QStringLiteral("this model");
}

QString EmbeddingSelection::activeHint() const {
  if (!config) return {};
  return QStringLiteral("Active: %1 (%2d) · %3")
      .arg(config->model, config->dim,
           config->source == QLatin1String("project") ? QStringLiteral("project override")
                                                      : QStringLiteral("global default"));
}

QString EmbeddingSelection::confirmTitle() const {
  return followsGlobal() ? QStringLiteral("Use global default?") : QStringLiteral("Switch this project's model?");
}

QString EmbeddingSelection::confirmText() const {
  QString text = QStringLiteral(
                     "This re-indexes THIS project with %1 (one-time). Vectors from different models aren't "
                     "comparable, so a full re-index is required.")
                     .arg(label());
  if (const EmbeddingOption* option = selected(); option && !option->note.isEmpty())
    text += QStringLiteral("\n\n") + option->note;
  return text;
}

}  // namespace hv
