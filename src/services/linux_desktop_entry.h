#pragma once

#include <QString>

namespace hv {

/// Registers an installed copy of the program with the desktop: the application icon
/// and a freedesktop desktop entry under the user's data folder, so the program shows
/// in the application menu and its windows group under that entry.
///
/// Only an installed copy (one whose install root holds the launcher script) is
/// registered; a build run from its tree leaves the desktop alone.
class LinuxDesktopEntry {
 public:
  /// Where the program lives; the real values by default.
  struct Inputs {
    /// Holds "start-halvenor.sh".
    QString installRoot;
    /// Holds "data/icons/hicolor/512x512/apps/<appId>.png".
    QString executableDir;
    /// Reverse-domain application identifier, fixed at build time.
    QString appId;
  };

  /// Registers the running program. Quick, synchronous file work that never throws:
  /// every failure is logged and ignored. Files are rewritten only when their content
  /// (entry) or size (icon) differs.
  static void ensure();
  static void ensure(const Inputs& inputs);

  /// The entry file's text for these paths; every line ends with a line feed.
  [[nodiscard]] static QString entryText(const QString& launcherPath, const QString& iconPath);

  /// The launcher path in double quotes, with a backslash before every double quote,
  /// back quote, dollar sign and backslash.
  [[nodiscard]] static QString quotedExec(const QString& launcherPath);

  /// "$XDG_DATA_HOME", or "$HOME/.local/share" when it is unset or empty; empty
  /// without HOME.
  [[nodiscard]] static QString dataHome();
};

}  // namespace hv
