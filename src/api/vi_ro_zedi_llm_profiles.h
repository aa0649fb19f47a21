#pragma once

#include "api/vi_ro_zedi.h"

#include <QList>
#include <QString>
#include <QStringList>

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

/// Creates or replaces a profile and makes it active. True only on 200.
QCoro::Task<bool> saveLlmProfile(LlmProfileUpdate profile);

/// Makes a provider active with the given model. True only on 200.
QCoro::Task<bool> saveLlmSelection(QString provider, QString selectedModel);

/// Deletes a profile. True only on 204.
QCoro::Task<bool> deleteLlmProfile(QString provider);

}  // namespace hv::ViRoZedi
