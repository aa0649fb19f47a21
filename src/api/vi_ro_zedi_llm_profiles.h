#pragma once

#include "api/vi_ro_zedi.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

namespace hv::ViRoZedi {

// The user's LLM provider profiles: which provider, endpoint, key and models the
// service's agents use for this user. The provider key enters the path as one
// percent-encoded segment. API keys travel only in request bodies, never in a log.

/// What saveLlmProfile sends for one provider.
struct LlmProfileUpdate {
  QString provider;
  QString displayName;
  QString inferenceUrl;
  /// Left out when empty, so the key stored on the service stays.
  QString apiKey;
  QStringList modelsList;
  /// Left out when empty.
  QString selectedModel;
};

/// The profile objects as the service lists them ("provider", "displayName",
/// "inferenceUrl", "maskedApiKey", "modelsList"), in its order. Empty on any failure.
QCoro::Task<QList<Json>> fetchLlmProfiles();

/// As fetchLlmProfiles, but none when the service could not be asked, did not answer 200
/// or answered something other than a list of objects: only an answered list is a list.
QCoro::Task<std::optional<QList<Json>>> tryFetchLlmProfiles();

/// Asks the service to try an inference endpoint ("/api/v1/admin/llm-test"): `body` holds
/// "inferenceUrl" and, when known, "modelName", "apiKey" and "provider". Sent only with
/// the sign-in token (the request carries a key and reaches an admin route); without one
/// it throws "Sign in first". The answer is read whatever its status; waits at most 20 s
/// between bytes. Throws on a transport failure or when the answer is not a JSON object.
QCoro::Task<Json> testLlmProvider(Json body);

/// Creates or replaces a profile and makes it active. True only on 200.
QCoro::Task<bool> saveLlmProfile(LlmProfileUpdate profile);

/// Makes a provider active with the given model. True only on 200.
QCoro::Task<bool> saveLlmSelection(QString provider, QString selectedModel);

/// Deletes a profile. True only on 204.
QCoro::Task<bool> deleteLlmProfile(QString provider);

}  // namespace hv::ViRoZedi
