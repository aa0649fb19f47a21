#include "api/vi_ro_zedi.h"
#include "app/shell_window.h"
#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "auth/auth_widget.h"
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

// Hands the signed-in user's token to the backend client, which releases the work
// waiting for the first token.
QCoro::Task<void> setApiToken(hv::AuthCubit& authCubit) {
  try {
    hv::ViRoZedi::setToken(co_await authCubit.getIdToken());
  } catch (const std::exception& e) {
    hv::hvLog("main") << "Error setting API token: " << hv::authErrorText(e);
  }
}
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

  // The sign-in gate: every backend call takes its token from the sign-in state.
  hv::AuthRepository authRepository;
  hv::AuthCubit authCubit(authRepository);
  hv::ViRoZedi::setTokenProvider([&authCubit] { return authCubit.getIdToken(); });
  QObject::connect(&authCubit, &hv::CubitBase::changed, &authCubit, [&authCubit] {
    if (authCubit.currentUser()) setApiToken(authCubit);
  });

  auto home = [] {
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
    return placeholder;
  };
  window.setContent(new hv::AuthWidget(authCubit, home, hv::AuthWidget::loginScreenBuilder(authCubit, &themeCubit)));
  window.show();
  window.raise();
  window.activateWindow();
  return app.exec();
}
