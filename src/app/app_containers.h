#pragma once

#include "app/root_services.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace hv {

class AgentsCubit;
class AuthCubit;
class AuthRepository;
class CanvasCubit;
class ChatCubit;
class ChatHistoryCubit;
class HomeCubit;
class NotificationsCubit;
class SettingsCubit;
class ThemeCubit;

/// The app-wide state containers that the whole window shares. Each is created the
/// first time something reads it, after the containers it reads itself, and is kept
/// until this object goes, which closes them all (the newest first).
///
/// Creating the sign-in container also wires it, once, into the process: the token
/// source of every backend call and of the callback server, and the callback server's
/// bridge-status reports into the bridge supervisor.
class AppContainers : public QObject {
  Q_OBJECT
 public:
  explicit AppContainers(RootServices services, QObject* parent = nullptr);
  ~AppContainers() override;

  AuthCubit& auth();
  SettingsCubit& settings();
  AgentsCubit& agents();
  HomeCubit& home();
  ChatHistoryCubit& chatHistory();
  CanvasCubit& canvas();
  ChatCubit& chat();
  ThemeCubit& theme();
  NotificationsCubit& notifications();

  /// After sign-out: the chat, home and history created so far start empty, so the next
  /// account sees nothing of the previous one's.
  void resetAccountState();

  [[nodiscard]] const RootServices& services() const { return services_; }
  /// The class names of the containers created so far, in creation order.
  [[nodiscard]] const QStringList& created() const { return created_; }

 signals:
  /// A container was created (its class name).
  void containerCreated(const QString& name);

 private:
  void noteCreated(const char* name);
  /// Deleting the open session from the history starts a new chat.
  void linkHistoryToChat();

  RootServices services_;
  QStringList created_;
  // Declared in the order the window provides them; destroyed in reverse.
  std::unique_ptr<AuthRepository> authRepository_;
  std::unique_ptr<AuthCubit> auth_;
  std::unique_ptr<SettingsCubit> settings_;
  std::unique_ptr<AgentsCubit> agents_;
  std::unique_ptr<HomeCubit> home_;
  std::unique_ptr<ChatHistoryCubit> chatHistory_;
  std::unique_ptr<CanvasCubit> canvas_;
  std::unique_ptr<ChatCubit> chat_;
  std::unique_ptr<ThemeCubit> theme_;
  std::unique_ptr<NotificationsCubit> notifications_;
};

}  // namespace hv
