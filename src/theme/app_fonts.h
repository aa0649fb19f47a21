#pragma once

#include <QString>
#include <QStringList>

namespace hv {

/// The app's three font families, shipped inside the executable (Qt resource ":/fonts")
/// and registered with QFontDatabase at start. Nothing is fetched at run time; a family
/// whose files are missing falls back to the system's generic family of its kind.
class AppFonts {
 public:
  AppFonts() = delete;

  /// Registers the bundled font files once; later calls do nothing. Returns the
  /// families that could not be registered (empty when all three are there). After
  /// startLoading() it waits for that registration instead.
  static QStringList load();

  /// Starts registering the bundled font files on a worker thread, so start-up goes on
  /// meanwhile: the interface family first, then the code and reading families. The
  /// family names are known at once (bundled families by their names). Before text in a
  /// family is first measured or drawn, wait for it: waitForInterface() before the first
  /// window is laid out, waitForAll() before anything else is built.
  static void startLoading();
  static void waitForInterface();
  static void waitForAll();

  /// "Geist" (interface text), "JetBrains Mono" (code), "Source Serif 4" (display and
  /// reading), or their fallbacks when not registered.
  [[nodiscard]] static QString uiFamily();
  [[nodiscard]] static QString monoFamily();
  [[nodiscard]] static QString serifFamily();

  /// Whether `family` is known to the font database (bundled or installed).
  [[nodiscard]] static bool hasFamily(const QString& family);
};

}  // namespace hv
