#pragma once

// A project container over a fake service that lists `listed` and opens any project by id
// (no plans, no logs, no CEO loop), with its own preferences and recent store.
#include "fake_backend.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"

#include <memory>

namespace hv::test {

/// A project record as the service sends it; the home project carries the default flag.
inline Json projectJson(const QString& id, const QString& name, const QString& description = {}) {
  Json p = {{"projectId", id.toStdString()}, {"name", name.toStdString()}};
  if (!description.isEmpty()) p["description"] = description.toStdString();
  if (id == QLatin1String(kDefaultProjectId)) p["isDefault"] = true;
  return p;
}

struct ProjectServiceRig {
  FakeBackend server{QStringLiteral("tok")};
  MemoryPreferences prefs;
  ProjectRecentStore recent{&prefs};
  QList<Json> listed;
  std::unique_ptr<ProjectCubit> cubit;

  ProjectServiceRig() {
    server.route("GET", "/api/v1/project",
                 [this](const FakeRequest&) { return FakeResponse::json(200, Json(listed)); });
    server.route("GET", "/api/v1/project/{id}", [](const FakeRequest& r) {
      const QString id = r.params.value("id");
      return FakeResponse::json(200, projectJson(id, id == QLatin1String(kDefaultProjectId) ? "Home" : id.toUpper()));
    });
    for (const char* path : {"/api/v1/project/{id}/plans", "/api/v1/project/{id}/logs"})
      server.route("GET", path, [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server.route("GET", "/api/v1/projects/{id}/ceo/status",
                 [](const FakeRequest&) { return FakeResponse::json(404, Json::object()); });
    cubit = std::make_unique<ProjectCubit>(&recent);
  }
};

}  // namespace hv::test
