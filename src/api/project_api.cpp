#include "api/project_api.h"

#include <stdexcept>

namespace hv::ProjectApi {

// Placeholder until the projects client lands: the listing fails, so callers answer
// their failure form instead of an empty list that would look like "no projects".
QCoro::Task<QList<Project>> listProjects() {
  throw std::runtime_error("Project listing is not available in this build");
  co_return {};
}

}  // namespace hv::ProjectApi
