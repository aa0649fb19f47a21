#pragma once

#include "models/project_models.h"

#include <QString>

namespace hv {

/// The folder of this machine that the repository browser shows for a project, or why
/// it shows none.
struct RepoBrowserRoot {
  /// The folder to browse; empty when refused.
  QString root;
  /// True when the root is this machine's mirror of a sandbox folder and paths are to be
  /// handed out in their sandbox form.
  bool sandboxPaths = false;
  /// Why the project's folder is not browsed (for the user); empty when it is.
  QString refusal;

  bool operator==(const RepoBrowserRoot&) const = default;
};

/// The sandbox path that this machine mirrors in its "halvenor-files" folder.
inline constexpr const char* kSandboxFilesPath = "/halvenor-files";

/// The root of the repository browser for `project`, from its host path H and sandbox
/// path S, with the selected repository (none: -1, which is all the panel ever has):
/// - H not empty and outside "/halvenor-files": H itself (a folder the user linked); it
///   must be absolute and an existing folder.
/// - H inside "/halvenor-files": the same sub-folders inside `mirror`.
/// - No H: `mirror` followed by S without its leading "/halvenor-files/"; paths are then
///   handed out in their sandbox form.
/// A selected repository adds its name as a last folder (and its sandbox path stands in
/// for S). Because H and S come from the service, the mirror cases refuse "." and ".."
/// pieces and a folder whose real place (links resolved) is outside the mirror, and a
/// repository name must be one plain folder name.
[[nodiscard]] RepoBrowserRoot repoBrowserRoot(const Project& project, const CodeRepo* selectedRepo,
                                              const QString& mirror);

/// The same with this machine's mirror folder (DockerSandboxManager::hostFilesPath()).
[[nodiscard]] RepoBrowserRoot repoBrowserRoot(const Project& project, const CodeRepo* selectedRepo = nullptr);

}  // namespace hv
