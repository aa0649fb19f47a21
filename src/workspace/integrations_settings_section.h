#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

namespace hv {

/// The integrations container of one project. For now it only remembers the project and
/// how often it was asked to load: the integrations client fills it in.
class IntegrationCubit : public QObject {
  Q_OBJECT
 public:
  explicit IntegrationCubit(QString projectId, QObject* parent = nullptr);

  /// Loads the providers and the project's connected integrations.
  void loadAll();
  [[nodiscard]] const QString& projectId() const { return projectId_; }
  [[nodiscard]] int loads() const { return loads_; }

 private:
  QString projectId_;
  int loads_ = 0;
};

/// The project's integrations in the settings tab, over the container made for it. The
/// chat session id goes to the connect sheet.
class IntegrationsSettingsSection : public QWidget {
  Q_OBJECT
 public:
  IntegrationsSettingsSection(QString projectId, bool isDark, std::optional<QString> chatSessionId,
                              IntegrationCubit* integrations, QWidget* parent = nullptr);

  [[nodiscard]] const std::optional<QString>& chatSessionId() const { return chatSessionId_; }

 private:
  QString projectId_;
  std::optional<QString> chatSessionId_;
};

}  // namespace hv
