#pragma once

#include "core/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

class PreferencesStore;

/// One LLM provider profile as the service lists it: which provider, endpoint and
/// models the service's agents use for this user. The whole API key never comes back;
/// only its masked form.
struct LlmProfileEntry {
  QString provider;
  QString displayName;
  QString inferenceUrl;
  std::optional<QString> maskedApiKey;
  QStringList modelsList;

  /// Reads a listed profile: "provider" (else empty), "displayName" (else the provider),
  /// "inferenceUrl" (else empty), "maskedApiKey" (optional), "modelsList" (else empty).
  /// A key of the wrong JSON type throws JsonFormatError.
  [[nodiscard]] static LlmProfileEntry fromJson(const Json& json);

  bool operator==(const LlmProfileEntry&) const = default;
};

/// The model last chosen for each provider (preference "model_by_provider", a JSON
/// object from provider id to model id). Empty when the key is missing, empty, not a
/// JSON object or does not decode. Never throws.
[[nodiscard]] QMap<QString, QString> readModelByProvider(const PreferencesStore& preferences);

/// Remembers `model` as the provider's last model; does nothing when either is empty.
void rememberModelForProvider(PreferencesStore& preferences, const QString& provider, const QString& model);

}  // namespace hv
