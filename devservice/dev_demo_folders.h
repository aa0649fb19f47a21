#pragma once

#include <QString>

namespace hv::dev {

/// The folders of the demo projects on this machine, made when missing (nothing that is
/// there already is overwritten): a folder the web shop is linked to
/// ("$HOME/halvenor-devservice/web-shop"), and two folders in
/// the sandbox mirror "$HOME/halvenor-files" (one named by a host path under
/// "/halvenor-files", one by a sandbox path alone). Each has nested folders, dot files and
/// a link leading out of it, so the files rail has something real to browse.
struct DemoFolders {
  /// The web shop's linked folder (absolute, on this machine).
  QString linkedShop;
  /// Host path of the field notes, inside the mirror: "/halvenor-files/demo/field-notes".
  QString notesHostPath;
  /// Sandbox path of the budget: "/halvenor-files/demo/budget".
  QString budgetSandboxPath;
};

/// Makes the folders (once per process) and returns their paths.
const DemoFolders& demoFolders();

}  // namespace hv::dev
