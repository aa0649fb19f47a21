#include "app/shell_window.h"
#include "config/env.h"
#include "core/log.h"
#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/app_theme_binding.h"
#include "theme/theme_cubit.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// How long start-up waits for the desktop's colour scheme, so that a dark desktop in
// "system" mode never flashes a light first frame.
constexpr int kColorSchemeWaitMs = 300;
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Halvenor"));
  QApplication::setOrganizationName(QStringLiteral("halvenor"));
  QApplication::setApplicationVersion(hv::AppConfig::displayVersion());

  hv::hvLog("main") << "Halvenor " << hv::AppConfig::displayVersion() << " against " << hv::Env::baseUrl();

  // The platform's palette is the fallback of "system" mode: note it before the theme
  // replaces it.
  hv::SystemColorScheme::notePlatformPalette(QApplication::palette());
  hv::SystemColorScheme& colorScheme = hv::SystemColorScheme::instance();
  colorScheme.readNow(kColorSchemeWaitMs);
  hv::AppFonts::load();

  hv::ShellWindow window;
  hv::AppTheme::setFirstView(&window);
  hv::ThemeCubit themeCubit(hv::PreferencesStore::instance());
  hv::AppThemeBinding themeBinding(themeCubit, &colorScheme);

  auto* placeholder = new QWidget;
  auto* layout = new QVBoxLayout(placeholder);
  auto* title = new QLabel(QStringLiteral("Halvenor"), placeholder);
  title->setProperty("hvText", QStringLiteral("displayMedium"));
  title->setAlignment(Qt::AlignCenter);
  auto* sub = new QLabel(QStringLiteral("Your AI workspace is getting ready."), placeholder);
  sub->setProperty("hvText", QStringLiteral("bodyLarge"));
  sub->setProperty("hvTone", QStringLiteral("muted"));
  sub->setAlignment(Qt::AlignCenter);
  layout->addStretch(1);
  layout->addWidget(title);
  layout->addWidget(sub);
  layout->addStretch(1);
  window.setContent(placeholder);
  window.show();
  window.raise();
  window.activateWindow();
  return app.exec();
}
