// A fake session list for the history tests: sessions served 20 per page, newest first,
// filtered by project, with the delete routes.
#pragma once

#include "fake_http_server.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace hv::test {

struct FakeSessionService {
  std::vector<Json> sessions;  // newest first
  int deleteOneStatus = 204;
  int deleteManyStatus = 200;

  /// `count` sessions "s0", "s1", … ending one minute apart, newest first, from `newest`.
  static std::shared_ptr<FakeSessionService> make(int count, const QDateTime& newest) {
    auto service = std::make_shared<FakeSessionService>();
    for (int i = 0; i < count; ++i) {
      service->sessions.push_back(Json{{"id", QStringLiteral("s%1").arg(i).toStdString()},
                                       {"title", QStringLiteral("Session %1").arg(i).toStdString()},
                                       {"userId", "u"},
                                       {"agentName", i % 2 ? "writer" : "coder"},
                                       {"startTime", newest.addSecs(-60LL * i - 30).toMSecsSinceEpoch()},
                                       {"endTime", newest.addSecs(-60LL * i).toMSecsSinceEpoch()}});
    }
    return service;
  }

  static void install(FakeHttpServer& server, std::shared_ptr<FakeSessionService> service) {
    server.route("GET", "/api/v1/chat/session", [service](const FakeRequest& r) {
      const int page = r.queryValue(QStringLiteral("page")).toInt();
      const int size = r.queryValue(QStringLiteral("size")).toInt();
      const std::string project = r.queryValue(QStringLiteral("projectId")).toStdString();
      std::vector<Json> matching;
      for (const Json& s : service->sessions)
        if (project.empty() || s.value("projectId", std::string()) == project) matching.push_back(s);
      const int total = static_cast<int>(matching.size());
      Json content = Json::array();
      for (int i = page * size; i < std::min(total, (page + 1) * size); ++i) content.push_back(matching[i]);
      const int pages = size > 0 ? (total + size - 1) / size : 1;
      return FakeResponse::json(200, Json{{"content", content}, {"last", page + 1 >= pages}, {"totalPages", pages}});
    });
    server.route("DELETE", "/api/v1/chat/session/{id}", [service](const FakeRequest& r) {
      if (service->deleteOneStatus == 204) {
        const std::string id = r.params.value(QStringLiteral("id")).toStdString();
        std::erase_if(service->sessions, [&](const Json& s) { return s["id"] == id; });
      }
      return FakeResponse::empty(service->deleteOneStatus);
    });
    server.route("DELETE", "/api/v1/chat/sessions",
                 [service](const FakeRequest& r) { return FakeResponse::empty(service->deleteManyStatus); });
  }
};

}  // namespace hv::test
