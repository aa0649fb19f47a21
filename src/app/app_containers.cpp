#include "app/app_containers.h"

#include "agents/agents_cubit.h"
#include "answer/sandbox_file_card.h"
#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "chat/canvas_cubit.h"
#include "chat/chat_cubit.h"
#include "chat_history/chat_history_cubit.h"
#include "notifications/notifications_cubit.h"
#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "projects/home_cubit.h"
#include "settings/settings_cubit.h"
#include "theme/theme_cubit.h"

#include <QPointer>

#include <stdexcept>

namespace hv {

namespace {

// Free coroutines: a capturing lambda that is itself a coroutine would read its captures
// from a closure that the holder of the function may have dropped meanwhile.
QCoro::Task<QString> idTokenOf(QPointer<AuthCubit> auth) {
  if (!auth) throw std::runtime_error("Not signed in.");
  co_return co_await auth->getIdToken();
}

// Nobody signed in is "no token" here, not a failure: the bridge asks before sign-in too.
QCoro::Task<std::optional<QString>> optionalIdTokenOf(QPointer<AuthCubit> auth) {
  if (!auth || !auth->currentUser()) co_return std::nullopt;
  QString token = co_await idTokenOf(auth);
  co_return std::optional<QString>(std::move(token));
}

}  // namespace

AppContainers::AppContainers(RootServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (!services_.preferences) services_.preferences = &PreferencesStore::instance();
  if (!services_.makeAuthRepository) services_.makeAuthRepository = [] { return std::make_unique<AuthRepository>(); };
}

AppContainers::~AppContainers() {
  // Closed newest first, so no container hears from one already closed.
  for (CubitBase* cubit : std::initializer_list<CubitBase*>{notifications_.get(), theme_.get(), chat_.get(),
                                                            canvas_.get(), chatHistory_.get(), home_.get(),
                                                            agents_.get(), settings_.get(), auth_.get()}) {
    if (cubit) cubit->close();
  }
}

void AppContainers::noteCreated(const char* name) {
  created_ << QString::fromLatin1(name);
  emit containerCreated(created_.last());
}

AuthCubit& AppContainers::auth() {
  if (!auth_) {
    authRepository_ = services_.makeAuthRepository();
    auth_ = std::make_unique<AuthCubit>(*authRepository_);  // starts restoring the session
    const QPointer<AuthCubit> auth(auth_.get());
    if (services_.installApiTokenProvider) services_.installApiTokenProvider([auth] { return idTokenOf(auth); });
    if (services_.installCallbackTokenProvider)
      services_.installCallbackTokenProvider([auth] { return optionalIdTokenOf(auth); });
    if (services_.connectBridgeStatus) services_.connectBridgeStatus();
    noteCreated("AuthCubit");
  }
  return *auth_;
}

SettingsCubit& AppContainers::settings() {
  if (!settings_) {
    if (!services_.bridgeControl) throw std::logic_error("the settings need the bridge supervisor");
    settings_ = std::make_unique<SettingsCubit>(*services_.preferences, *services_.bridgeControl);  // loads at once
    // The answers' file cards save where the settings say.
    const QPointer<SettingsCubit> settings(settings_.get());
    setSandboxDownloadFolderSetting([settings]() -> std::optional<QString> {
      if (!settings) return std::nullopt;
      return settings->state().sandboxDownloadPath;
    });
    noteCreated("SettingsCubit");
  }
  return *settings_;
}

AgentsCubit& AppContainers::agents() {
  if (!agents_) {
    const QPointer<AuthCubit> auth(&this->auth());
    agents_ = std::make_unique<AgentsCubit>([auth] { return idTokenOf(auth); });
    noteCreated("AgentsCubit");
  }
  return *agents_;
}

HomeCubit& AppContainers::home() {
  if (!home_) {
    (void)auth();  // the sign-in container exists before the home one
    home_ = std::make_unique<HomeCubit>(
        std::make_shared<const HomeRepository>(HomeRepository{.config = HomeStateConfig::HOME}));
    noteCreated("HomeCubit");
  }
  return *home_;
}

ChatHistoryCubit& AppContainers::chatHistory() {
  if (!chatHistory_) {
    const QPointer<AuthCubit> auth(&this->auth());
    HomeCubit& homeCubit = home();
    chatHistory_ = std::make_unique<ChatHistoryCubit>(
        homeCubit, ChatHistoryBackend{.idToken = [auth] { return idTokenOf(auth); }});
    linkHistoryToChat();
    noteCreated("ChatHistoryCubit");
  }
  return *chatHistory_;
}

CanvasCubit& AppContainers::canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<CanvasCubit>();
    noteCreated("CanvasCubit");
  }
  return *canvas_;
}

ChatCubit& AppContainers::chat() {
  if (!chat_) {
    const QPointer<AuthCubit> auth(&this->auth());
    SettingsCubit& settingsCubit = settings();
    const QPointer<AgentsCubit> agentsCubit(&agents());
    CanvasCubit& canvasCubit = canvas();
    HomeCubit& homeCubit = home();

    ChatCubit::Collaborators c;
    c.settings = &settingsCubit;
    c.canvas = &canvasCubit;
    c.home = &homeCubit;
    c.bridge = services_.chatBridge;
    c.preferences = services_.preferences;
    c.clock = services_.clock;
    c.getIdToken = [auth] { return idTokenOf(auth); };
    c.userId = [auth]() -> std::optional<QString> {
      if (!auth) return std::nullopt;
      if (auto user = auth->currentUser()) return user->uid;
      return std::nullopt;
    };
    c.selectedAgentName = [agentsCubit]() -> std::optional<QString> {
      if (!agentsCubit) return std::nullopt;
      if (const auto* loaded = std::get_if<AgentsLoaded>(&agentsCubit->state()); loaded && loaded->selected)
        return loaded->selected->agentName;
      return std::nullopt;
    };
    c.refreshAgents = [agentsCubit](std::optional<QString> projectId) {
      if (agentsCubit && !agentsCubit->isClosed()) (void)agentsCubit->init(projectId.value_or(QString()));
    };
    c.sandboxHealthy = services_.sandboxHealthy;
    c.cachedClientContext = services_.cachedClientContext;
    c.notifyOpenProject = services_.notifyOpenProject;
    c.notifyOpenPlanner = services_.notifyOpenPlanner;
    c.notifyProjectChanged = services_.notifyProjectChanged;
    chat_ = std::make_unique<ChatCubit>(std::make_shared<ChatRepository>(), std::move(c));
    linkHistoryToChat();
    noteCreated("ChatCubit");
  }
  return *chat_;
}

void AppContainers::linkHistoryToChat() {
  if (!chat_ || !chatHistory_) return;
  connect(chatHistory_.get(), &ChatHistoryCubit::sessionsDeleted, chat_.get(),
          [chat = chat_.get()](const QStringList& ids) {
            for (const QString& id : ids) chat->onSessionDeleted(id);
          });
}

void AppContainers::resetAccountState() {
  if (chat_) chat_->reset();
  if (chatHistory_) chatHistory_->reset();
  if (home_) home_->reset();
}

ThemeCubit& AppContainers::theme() {
  if (!theme_) {
    SystemColorScheme* scheme = services_.colorScheme;
    ThemeCubit::PlatformIsDark platformIsDark = [scheme] { return scheme != nullptr && scheme->isDark(); };
    theme_ = std::make_unique<ThemeCubit>(*services_.preferences, std::move(platformIsDark));  // loads at once
    noteCreated("ThemeCubit");
  }
  return *theme_;
}

NotificationsCubit& AppContainers::notifications() {
  if (!notifications_) {
    // Polls at once and every 45 s, and turns the updater's offers into events.
    notifications_ = std::make_unique<NotificationsCubit>(NotificationsDeps{.liveRuns = services_.liveRuns,
                                                                            .updates = services_.updates,
                                                                            .clock = services_.clock,
                                                                            .preferences = services_.preferences,
                                                                            .currentVersion = {}});
    noteCreated("NotificationsCubit");
  }
  return *notifications_;
}

}  // namespace hv
