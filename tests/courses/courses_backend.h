#pragma once

// A scripted course generator service on the fake backend: courses, topics and one job
// whose answers the test changes between passes.

#include "core/json.h"
#include "fake_backend.h"

namespace hv::test {

struct CoursesBackend {
  FakeBackend server{QStringLiteral("tok-learn")};
  Json courses = Json::array();
  Json topics = Json::array();
  Json job = Json{{"status", "running"}};
  int jobStatusCode = 200;
  int listStatus = 200;
  int generateStatus = 200;
  Json generateReply = Json{{"jobId", "j1"}};

  CoursesBackend() {
    server.route("GET", "/api/v1/tovrin/courses", [this](const FakeRequest&) {
      return listStatus == 200 ? FakeResponse::json(200, courses) : FakeResponse::json(listStatus, Json::object());
    });
    server.route("GET", "/api/v1/tovrin/topics", [this](const FakeRequest&) {
      return listStatus == 200 ? FakeResponse::json(200, topics) : FakeResponse::json(listStatus, Json::object());
    });
    server.route("GET", "/api/v1/tovrin/courses/{id}", [this](const FakeRequest& r) {
      for (const Json& c : courses)
        if (c.value("courseId", "") == r.params.value("id").toStdString()) return FakeResponse::json(200, c);
      return FakeResponse::json(404, Json::object());
    });
    server.route("GET", "/api/v1/tovrin/topics/{id}", [this](const FakeRequest& r) {
      for (const Json& t : topics)
        if (t.value("topicId", "") == r.params.value("id").toStdString()) return FakeResponse::json(200, t);
      return FakeResponse::json(404, Json::object());
    });
    server.route("GET", "/api/v1/tovrin/topics/jobs/{id}",
                 [this](const FakeRequest&) { return FakeResponse::json(jobStatusCode, job); });
    server.route("POST", "/api/v1/tovrin/topics/generate",
                 [this](const FakeRequest&) { return FakeResponse::json(generateStatus, generateReply); });
  }

  [[nodiscard]] int count(const QString& path) const { return static_cast<int>(server.requestsTo(path).size()); }
};

}  // namespace hv::test
