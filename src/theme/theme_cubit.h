#pragma once

#include "core/cubit.h"

#include <QString>

#include <functional>
#include <optional>

namespace hv {

class PreferencesStore;

/// Light, dark, or following the desktop's colour scheme.
enum class ThemeMode { Light, Dark, System };

/// "light", "dark" or "system", as stored under "theme_mode".
[[nodiscard]] QString themeModeName(ThemeMode mode);

/// The look the user chose: brightness mode, whether a project is open, and the super theme.
struct ThemeState {
  ThemeMode mode = ThemeMode::Dark;
  bool isProjectMode = false;
  QString variant = QStringLiteral("studio");

  bool operator==(const ThemeState&) const = default;

  /// This state with the given fields replaced; absent ones keep their value.
  [[nodiscard]] ThemeState copyWith(std::optional<ThemeMode> mode = {}, std::optional<bool> isProjectMode = {},
                                    std::optional<QString> variant = {}) const;
  /// "ThemeState(mode: dark, isProjectMode: false, variant: studio)".
  [[nodiscard]] QString toString() const;
};

[[nodiscard]] size_t qHash(const ThemeState& state, size_t seed = 0) noexcept;

/// The app-wide container of the look. It reads the stored choice when constructed, keeps
/// every change in the preferences store ("theme_mode", "project_mode", "theme_variant")
/// and makes the chosen super theme active in AppTheme. Each operation publishes first
/// and then writes, so the window restyles before the disk is touched.
class ThemeCubit : public Cubit<ThemeState> {
  Q_OBJECT
 public:
  /// Tells whether the desktop currently prefers dark (for toggling out of system mode).
  using PlatformIsDark = std::function<bool()>;

  /// `store` must outlive the container; `platformIsDark` defaults to the desktop's colour
  /// scheme (SystemColorScheme).
  explicit ThemeCubit(PreferencesStore& store, PlatformIsDark platformIsDark = {}, QObject* parent = nullptr);

  static inline const QString kModeKey = QStringLiteral("theme_mode");
  static inline const QString kProjectModeKey = QStringLiteral("project_mode");
  static inline const QString kVariantKey = QStringLiteral("theme_variant");

  void setTheme(ThemeMode mode);
  /// Light when the shown brightness is dark, else dark (system mode asks the desktop).
  void toggleTheme();
  void setProjectMode(bool isProjectMode);
  /// Activates the super theme `id` (retired ids map to current ones) and stores `id` as given.
  void setVariant(const QString& id);

  /// Whether the state's mode shows dark now (system mode asks the desktop).
  [[nodiscard]] bool showsDark() const;

 private:
  void load();

  PreferencesStore& store_;
  PlatformIsDark platformIsDark_;
};

}  // namespace hv
