#pragma once

#include "api/vi_ro_zedi_git_credential.h"

#include <QMap>
#include <QString>

#include <optional>

namespace hv::GitRemote {

/// Why git must not be handed this remote URL, or none when it may. Accepted: https,
/// http, ssh, git and file URLs, the scp form ("user@host:path") and local paths.
/// Refused: git's transport-helper forms ("ext::", "fd::" and any "<name>::"), which run
/// commands or open descriptors, other schemes, and anything that starts with "-" and
/// would be read as an option.
[[nodiscard]] std::optional<QString> refusal(const QString& url);

/// The folder a clone of `url` goes into: the last non-empty piece between "/" and "\",
/// without a trailing ".git" in any letter case; empty when there is none.
[[nodiscard]] QString folderName(const QString& url);

/// The origin ("https://host[:port]/") a credential for `url` may be sent to, or none:
/// only https, and http to a loopback host, carry a credential.
[[nodiscard]] std::optional<QString> credentialOrigin(const QString& url);

/// The environment that hands git the credential as an Authorization header for the
/// origin's requests only, through git's environment-based configuration, so it never
/// appears on a command line (which every local user can read), in a file or in a log.
[[nodiscard]] QMap<QString, QString> credentialEnvironment(const QString& origin,
                                                           const ViRoZedi::GitCredential& credential);

/// `text` with the user-info of every URL in it ("https://user:secret@host") replaced by
/// "***", for logs, error texts and git's own error output.
[[nodiscard]] QString redactUserInfo(const QString& text);

}  // namespace hv::GitRemote
