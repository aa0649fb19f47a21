#include "agents/agents_cubit.h"
#include "api/vi_ro_zedi.h"
#include "app/shell_window.h"
#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "auth/auth_widget.h"
#include "chat/chat_cubit.h"
#include "home/canvas_cubit.h"
#include "home/home_cubit.h"
#include "home/ui/interim_home_widget.h"
#include "services/client_context_service.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"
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

// Until the bridge supervisor is started here, the settings hand their sandbox mode and
// desktop capabilities to nobody.
class NoBridgeControl final : public hv::McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};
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

  // App-wide containers of the signed-in window.
  NoBridgeControl bridgeControl;
  hv::SettingsCubit settingsCubit(hv::PreferencesStore::instance(), bridgeControl);
  hv::HomeCubit homeCubit(std::make_shared<hv::HomeRepository>());
  hv::CanvasCubit canvasCubit;
  hv::AgentsCubit agentsCubit([&authCubit] { return authCubit.getIdToken(); });
  hv::ChatCubit::Collaborators chatDeps;
  chatDeps.settings = &settingsCubit;
  chatDeps.canvas = &canvasCubit;
  chatDeps.home = &homeCubit;
  chatDeps.getIdToken = [&authCubit] { return authCubit.getIdToken(); };
  chatDeps.userId = [&authCubit]() -> std::optional<QString> {
    if (auto user = authCubit.currentUser()) return user->uid;
    return std::nullopt;
  };
  chatDeps.selectedAgentName = [&agentsCubit]() -> std::optional<QString> {
    if (const auto* loaded = std::get_if<hv::AgentsLoaded>(&agentsCubit.state()))
      if (loaded->selected) return loaded->selected->agentName;
    return std::nullopt;
  };
  chatDeps.refreshAgents = [&agentsCubit](std::optional<QString> projectId) {
    if (!agentsCubit.isClosed()) (void)agentsCubit.init(projectId.value_or(QString()));
  };
  chatDeps.sandboxHealthy = [] { return false; };
  chatDeps.cachedClientContext = [] { return hv::ClientContextService::instance().cachedContext(); };
  hv::ChatCubit chatCubit(std::make_shared<hv::ChatRepository>(), chatDeps);

  auto home = [&chatCubit] { return new hv::InterimHomeWidget(chatCubit); };
  window.setContent(new hv::AuthWidget(authCubit, home, hv::AuthWidget::loginScreenBuilder(authCubit, &themeCubit)));
  window.show();
  window.raise();
  window.activateWindow();
  return app.exec();
}
