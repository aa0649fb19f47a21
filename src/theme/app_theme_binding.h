#pragma once

#include "theme/theme_cubit.h"

#include <QObject>
#include <QPointer>

namespace hv {

class SystemColorScheme;

/// Keeps the whole application styled after a ThemeCubit: on every new theme state, and
/// when the desktop's colour scheme changes while the mode is "system", it builds
/// AppTheme::light() or AppTheme::dark() and applies it app-wide, restyling every open
/// window at once.
class AppThemeBinding : public QObject {
  Q_OBJECT
 public:
  /// Applies the current state at once. `system` may be null (no desktop following).
  AppThemeBinding(ThemeCubit& cubit, SystemColorScheme* system, QObject* parent = nullptr);

  /// Rebuilds and applies the theme the state selects now.
  void reapply();

 private:
  QPointer<ThemeCubit> cubit_;
  QPointer<SystemColorScheme> system_;
};

}  // namespace hv
