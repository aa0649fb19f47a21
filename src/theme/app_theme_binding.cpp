#include "theme/app_theme_binding.h"

#include "platform/system_color_scheme.h"
#include "theme/app_theme.h"

namespace hv {

AppThemeBinding::AppThemeBinding(ThemeCubit& cubit, SystemColorScheme* system, QObject* parent)
    : QObject(parent), cubit_(&cubit), system_(system) {
  connect(&cubit, &CubitBase::changed, this, &AppThemeBinding::reapply);
  if (system) {
    connect(system, &SystemColorScheme::changed, this, [this] {
      if (cubit_ && cubit_->state().mode == ThemeMode::System) reapply();
    });
  }
  // Start-up applies the stored look before the first window shows; applying the same
  // look again would restyle every widget for nothing.
  const ThemeData initial = cubit.showsDark() ? AppTheme::dark() : AppTheme::light();
  if (!AppTheme::isApplied(initial)) AppTheme::apply(initial);
}

void AppThemeBinding::reapply() {
  if (!cubit_) return;
  // The cubit activated the super theme before publishing, so both builds see it.
  AppTheme::apply(cubit_->showsDark() ? AppTheme::dark() : AppTheme::light());
}

}  // namespace hv
