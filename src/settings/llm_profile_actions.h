#pragma once

#include "api/vi_ro_zedi_llm_profiles.h"
#include "core/json.h"
#include "settings/llm_profile_entry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

class PreferencesStore;
class SecureStore;

/// What the LLM provider screens work with: the local stores and the service's calls.
/// withDefaults() fills every empty field with the real one.
struct LlmProfilesDeps {
  PreferencesStore* preferences = nullptr;
  SecureStore* secure = nullptr;
  /// The listed profiles; none when the service could not be asked or did not answer.
  std::function<QCoro::Task<std::optional<QList<Json>>>()> fetchProfiles;
  std::function<QCoro::Task<bool>(QString provider, QString model)> saveSelection;
  std::function<QCoro::Task<bool>(QString provider)> deleteProfile;
  std::function<QCoro::Task<bool>(ViRoZedi::LlmProfileUpdate profile)> saveProfile;
  /// The service's provider test; throws when it cannot be asked.
  std::function<QCoro::Task<Json>(Json body)> probe;

  [[nodiscard]] static LlmProfilesDeps withDefaults(LlmProfilesDeps deps);
};

/// What one load of the profiles found.
struct LlmProfilesLoad {
  QList<LlmProfileEntry> profiles;
  std::optional<QString> activeProvider;
  std::optional<QString> activeModel;
  /// False when the service gave no list: the local mirror was kept as it was.
  bool refreshed = true;
};

/// Lists the profiles and keeps the local mirror in step with the answer: an answered
/// list is cached, an answered empty list clears the mirror; without an answer nothing
/// local changes. An empty list falls back to the profile this computer last used.
QCoro::Task<LlmProfilesLoad> loadLlmProfiles(LlmProfilesDeps deps);

/// The profile this computer last activated or saved, from the secure store; none when
/// it names no provider or no URL.
QCoro::Task<std::optional<LlmProfileEntry>> _loadLocalFallback(SecureStore& secure);

/// Makes `profile` the active one here (preferences and secure store first, so the local
/// state follows the user even when the service refuses), then tells the service. Yields
/// the model now selected, if any.
QCoro::Task<std::optional<QString>> activateLlmProfile(LlmProfilesDeps deps, LlmProfileEntry profile);

/// The model the profile was last used with: the selected model when it is the selected
/// provider, else the one remembered for it, when its list has it; else its first model.
[[nodiscard]] std::optional<QString> chosenModelOf(const PreferencesStore& preferences, const QString& key,
                                                   const QStringList& models);

/// Where a form's profile is saved.
struct ProfileKeyInput {
  /// The catalogue entry's id.
  QString entryId;
  /// The edited profile's key; none when adding.
  std::optional<QString> editedKey;
  /// The name the profile is saved under.
  QString displayName;
  QSet<QString> existingKeys;
};

/// Editing keeps the key; adding a catalogue provider uses its id (and so replaces a
/// profile of it); adding a custom endpoint gives "custom-" + a slug of the name (or
/// "custom"), with "-2", "-3", … added until it is new.
[[nodiscard]] QString _profileKey(const ProfileKeyInput& input);

/// A form's profile as it is saved.
struct LlmProfileSave {
  QString key;
  QString displayName;
  QString inferenceUrl;
  /// Empty keeps the key stored in the service.
  QString apiKey;
  QStringList models;
  /// Empty when none is chosen and the list is empty.
  QString model;
};

/// Saves the profile in the service and, only once it has accepted it, makes it the
/// active one here. Throws when the service refuses it; then nothing local changes.
QCoro::Task<void> saveLlmProfileAndActivate(LlmProfilesDeps deps, LlmProfileSave save);

/// The parts of a provider test's answer that the form reads.
struct ProbeAnswer {
  /// Only the JSON value true counts.
  bool success = false;
  std::optional<QString> message;
  /// Every element as text, empty ones dropped.
  QStringList models;
};
[[nodiscard]] ProbeAnswer readProbeAnswer(const Json& answer);

}  // namespace hv
