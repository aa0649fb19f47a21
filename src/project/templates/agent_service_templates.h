#pragma once

#include "models/project_models.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// Whether the signed-in user may create agent-service template projects: true only
/// when the service answers "canCreate" true. Every failure is logged and answers false.
QCoro::Task<bool> canUseAgentServiceTemplates();

/// The template flow over `context`: the user picks a template and names the service,
/// the service creates the project. Yields the created project, or none when the user
/// cancelled or the creation failed (the flow tells the user itself).
///
/// Until the template gallery exists this offers nothing and yields none.
QCoro::Task<std::optional<Project>> startProjectFromTemplate(QPointer<QWidget> context);

}  // namespace hv
