#include "theme/theme_cubit.h"

#include "core/log.h"
#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "theme/app_theme.h"

#include <QHashFunctions>

#include <exception>

namespace hv {

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Light:
      return QStringLiteral("light");
    case ThemeMode::System:
      return QStringLiteral("system");
    case ThemeMode::Dark:
      break;
  }
  return QStringLiteral("dark");
}

ThemeState ThemeState::copyWith(std::optional<ThemeMode> newMode, std::optional<bool> newIsProjectMode,
                                std::optional<QString> newVariant) const {
  ThemeState next = *this;
  if (newMode) next.mode = *newMode;
  if (newIsProjectMode) next.isProjectMode = *newIsProjectMode;
  if (newVariant && !newVariant->isNull()) next.variant = *newVariant;
  return next;
}

QString ThemeState::toString() const {
  return QStringLiteral("ThemeState(mode: %1, isProjectMode: %2, variant: %3)")
      .arg(themeModeName(mode), isProjectMode ? QStringLiteral("true") : QStringLiteral("false"), variant);
}

size_t qHash(const ThemeState& state, size_t seed) noexcept {
  return qHashMulti(seed, static_cast<int>(state.mode), state.isProjectMode, state.variant);
}

ThemeCubit::ThemeCubit(PreferencesStore& store, PlatformIsDark platformIsDark, QObject* parent)
    : Cubit(ThemeState{}, parent), store_(store), platformIsDark_(std::move(platformIsDark)) {
  if (!platformIsDark_) platformIsDark_ = [] { return SystemColorScheme::instance().isDark(); };
  // The store answers synchronously, so the stored look takes over before the first
  // window is styled rather than one frame after it.
  load();
}

void ThemeCubit::load() {
  try {
    const std::optional<QString> mode = store_.getString(kModeKey);
    const ThemeMode loadedMode = mode == QStringLiteral("light")    ? ThemeMode::Light
                                 : mode == QStringLiteral("system") ? ThemeMode::System
                                                                    : ThemeMode::Dark;
    const bool projectMode = store_.getBool(kProjectModeKey).value_or(false);
    const QString id = AppTheme::byId(store_.getString(kVariantKey).value_or(QString())).id;
    AppTheme::applyVariant(id);
    publish(ThemeState{loadedMode, projectMode, id});
  } catch (const std::exception& e) {
    hvLog("ThemeCubit") << "could not read the stored theme: " << e.what();
  }
}

void ThemeCubit::setTheme(ThemeMode mode) {
  publish(state().copyWith(mode));
  store_.setString(kModeKey, themeModeName(mode));
}

bool ThemeCubit::showsDark() const {
  switch (state().mode) {
    case ThemeMode::Light:
      return false;
    case ThemeMode::Dark:
      return true;
    case ThemeMode::System:
      break;
  }
  return platformIsDark_();
}

void ThemeCubit::toggleTheme() { setTheme(showsDark() ? ThemeMode::Light : ThemeMode::Dark); }

void ThemeCubit::setProjectMode(bool isProjectMode) {
  publish(state().copyWith({}, isProjectMode));
  store_.setBool(kProjectModeKey, isProjectMode);
}

void ThemeCubit::setVariant(const QString& id) {
  // Activate first: the restyle that the new state causes builds from the new palettes.
  AppTheme::applyVariant(id);
  publish(state().copyWith({}, {}, id));
  store_.setString(kVariantKey, id);
}

}  // namespace hv
