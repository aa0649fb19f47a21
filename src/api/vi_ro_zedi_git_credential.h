#pragma once

#include "api/vi_ro_zedi.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv::ViRoZedi {

/// The credential the service holds for a repository host. Secret: never logged.
struct GitCredential {
  QString username;
  QString password;

  /// {"username", "password"}, as handed on to the bridge.
  [[nodiscard]] Json toJson() const;
  bool operator==(const GitCredential&) const = default;
};

/// Asks the service for the credential of a repository host ("protocol" such as
/// "https"; the repository path and the project go along when not empty). Sent on a
/// connection of its own. None when there is none, and on any failure; nothing about
/// it is ever logged.
QCoro::Task<std::optional<GitCredential>> getGitCredential(QString host, QString protocol, QString projectId,
                                                           QString path = {});

}  // namespace hv::ViRoZedi
