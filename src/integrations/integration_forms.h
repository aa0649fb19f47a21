#pragma once

#include "core/json.h"
#include "integrations/integration_models.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace hv {

// The rules behind the connect sheet and the add-MCP-tools sheet, free of widgets.

/// One git repository found in the project's local folder.
struct _WorkspaceRepo {
  QString name;
  /// The remote URL as found on disk.
  QString remote;
  bool operator==(const _WorkspaceRepo&) const = default;
};

/// The canonical form of a git remote, "host/path" in lower case (scp-like, URL and SSH
/// forms of one repository agree); none for a local path, a file URL or anything else
/// without both a host and a path.
[[nodiscard]] std::optional<QString> _canonRemote(const QString& url);

/// The repositories of a `git_repositories` tool result: its "repositories" list (also
/// read from "structuredContent", or from the first text content holding JSON). Entries
/// without a remote are skipped; the name is the last segment of "path" (either slash),
/// else the remote. Anything of another shape gives an empty list.
[[nodiscard]] QList<_WorkspaceRepo> parseWorkspaceRepos(const Json& toolResult);

/// The index of the first repository whose canonical remote equals `storedRemote`
/// exactly; none when `storedRemote` is empty or nothing matches.
[[nodiscard]] std::optional<int> preselectRepo(const QList<_WorkspaceRepo>& repos, const QString& storedRemote);

/// A remote URL fit to leave this machine: an HTTP remote loses its user part (a token
/// is often kept there), any other its password. Other forms are kept as they are.
[[nodiscard]] QString remoteWithoutSecrets(const QString& remote);

/// What the connect sheet holds when Connect or Save changes is pressed.
struct ConnectForm {
  RequirementsSpec spec;
  QString projectId;
  /// The integration being edited; none when connecting anew.
  std::optional<IntegrationSummary> existing;
  QString displayName;
  /// Each field's text by key (a missing key counts as empty).
  QMap<QString, QString> values;
  /// Whether the repository drop-down was offered.
  bool reposListed = false;
  std::optional<_WorkspaceRepo> selected;
};

/// The request to send, or the scope guard's message when a new scope comes without a credential.
struct ConnectSave {
  std::optional<QString> guardMessage;
  SaveIntegrationRequest request;
};

/// The stored repository scope of the integration being edited ("repoRemote" when not empty).
[[nodiscard]] std::optional<QString> _existingScope(const ConnectForm& form);
/// Builds the save: secrets (when typed) into the credentials, every other field into the
/// configuration, the scope guard, then the scope keys.
[[nodiscard]] ConnectSave _buildConnectSave(const ConnectForm& form);

/// One input that a pasted MCP configuration declares.
struct _McpInput {
  QString id;
  QString label;
  bool password = false;
  bool operator==(const _McpInput&) const = default;
};

/// The inputs the configuration text declares ("inputs" objects with an "id"); none for
/// text that is not a JSON object with an "inputs" list.
[[nodiscard]] QList<_McpInput> _parseMcpInputs(const QString& text);

/// Lower case, runs of anything but a-z and 0-9 as one "-", no "-" at either end.
[[nodiscard]] QString _slugify(const QString& name);

/// What the add-MCP-tools sheet holds when its button is pressed.
struct McpForm {
  QString projectId;
  QString name;
  QString configText;
  QList<_McpInput> inputs;
  /// Each input's text by id, as typed.
  QMap<QString, QString> values;
  QSet<QString> connectedProviders;
};

/// The request, or the first check's message.
struct McpSave {
  std::optional<QString> error;
  SaveIntegrationRequest request;
};
[[nodiscard]] McpSave _buildMcpSave(const McpForm& form);

}  // namespace hv
