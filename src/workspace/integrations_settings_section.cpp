#include "workspace/integrations_settings_section.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hv {

IntegrationCubit::IntegrationCubit(QString projectId, QObject* parent)
    : QObject(parent), projectId_(std::move(projectId)) {}

void IntegrationCubit::loadAll() { ++loads_; }

IntegrationsSettingsSection::IntegrationsSettingsSection(QString projectId, bool isDark,
                                                         std::optional<QString> chatSessionId,
                                                         IntegrationCubit* integrations, QWidget* parent)
    : QWidget(parent), projectId_(std::move(projectId)), chatSessionId_(std::move(chatSessionId)) {
  Q_UNUSED(isDark);
  Q_UNUSED(integrations);
  setObjectName(QStringLiteral("IntegrationsSettingsSection"));
  setAccessibleName(tr("Integrations"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* title = new QLabel(tr("Integrations"), this);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  auto* note = new QLabel(tr("Services connected to this project show here."), this);
  note->setWordWrap(true);
  note->setProperty("hvText", QStringLiteral("bodySmall"));
  note->setProperty("hvTone", QStringLiteral("muted"));
  column->addWidget(title);
  column->addWidget(note);
}

}  // namespace hv
