#pragma once

#include "models/project.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace hv {

/// The backend client of projects. The projects feature fills it in; the local
/// engine only lists projects (for the bridge's project search).
namespace ProjectApi {

/// GET /api/v1/project: the user's projects in the service's order. A non-2xx answer
/// throws ApiException (operation "listProjects"); transport failures pass as they come.
QCoro::Task<QList<Project>> listProjects();

}  // namespace ProjectApi
}  // namespace hv
