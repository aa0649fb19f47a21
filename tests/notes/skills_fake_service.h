#pragma once

// A small skills service for the skills tests: keeps skills in memory, answers the six
// skill calls, fails a call on request, and can hold one answer back until released.

#include "fake_backend.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace hv::test {

inline constexpr const char* kSkillsToken = "tok-skills";

/// {"name", "category", "description", "persisted", "instruction", "files", "builtin"}.
inline Json skillJson(const QString& name, const QString& category = QStringLiteral("general"),
                      const QStringList& files = {}, bool builtin = false, bool persisted = true) {
  Json fileList = Json::array();
  for (const QString& f : files) fileList.push_back(f.toStdString());
  return Json{{"name", name.toStdString()},
              {"category", category.toStdString()},
              {"description", ("About " + name).toStdString()},
              {"persisted", persisted},
              {"instruction", ("Do " + name + " well.").toStdString()},
              {"files", fileList},
              {"builtin", builtin}};
}

class SkillsFakeService {
 public:
  /// The calls that can be made to fail: "list", "detail", "file", "update", "delete", "upload".
  QSet<QString> failing;
  /// A call whose answer waits for release() (one at a time).
  QString holdNext;
  Json skills = Json::array();
  /// File contents by path (any skill).
  QHash<QString, QString> files;
  /// The text "skillMd" of a dry run's answer; none: the reply has no "skillMd".
  std::optional<QString> dryRunAnswer = QStringLiteral("---\nname: rewritten\n---\nBetter.");
  /// The detail answer's "persisted" after an update.
  bool persistOnUpdate = true;
  FakeBackend server;

  explicit SkillsFakeService(const std::optional<QString>& token = QString::fromLatin1(kSkillsToken)) : server(token) {
    server.route("GET", "/api/v1/skills", [this](const FakeRequest&) {
      return answer("list", [this] { return FakeResponse::json(200, skills); });
    });
    server.route("GET", "/api/v1/skills/{name}", [this](const FakeRequest& r) {
      return answer("detail", [this, r] {
        Json* s = find(r.params.value("name"));
        return s ? FakeResponse::json(200, *s) : FakeResponse::json(404, Json{{"error", "Skill not found"}});
      });
    });
    server.route("GET", "/api/v1/skills/{name}/file-content", [this](const FakeRequest& r) {
      return answer("file", [this, r] {
        const QString path = r.queryValue(QStringLiteral("path"));
        if (!files.contains(path)) return FakeResponse::json(404, Json{{"error", "No such file"}});
        return FakeResponse::json(200, Json{{"content", files.value(path).toStdString()}});
      });
    });
    server.route("PUT", "/api/v1/skills/{name}", [this](const FakeRequest& r) {
      return answer("update", [this, r] {
        Json* s = find(r.params.value("name"));
        if (!s) return FakeResponse::json(404, Json{{"error", "Skill not found"}});
        (*s)["instruction"] = r.json()["markdown"];
        (*s)["persisted"] = persistOnUpdate;
        return FakeResponse::json(200, Json{{"skillName", (*s)["name"]}});
      });
    });
    server.route("DELETE", "/api/v1/skills/{name}", [this](const FakeRequest& r) {
      return answer("delete", [this, r] {
        const std::string name = r.params.value("name").toStdString();
        for (auto it = skills.begin(); it != skills.end(); ++it)
          if ((*it)["name"] == name) {
            skills.erase(it);
            return FakeResponse::json(200, Json::object());
          }
        return FakeResponse::json(404, Json{{"error", "Skill not found"}});
      });
    });
    server.route("POST", "/api/v1/skills", [this](const FakeRequest& r) {
      return answer("upload", [this, r] {
        const Json body = r.json();
        if (body.value("dryRun", false)) {
          if (!dryRunAnswer) return FakeResponse::json(200, Json::object());
          return FakeResponse::json(200, Json{{"skillMd", dryRunAnswer->toStdString()}});
        }
        const QString name = QStringLiteral("made%1").arg(++created_);
        skills.push_back(skillJson(name, QStringLiteral("made")));
        return FakeResponse::json(201, Json{{"skillName", name.toStdString()}});
      });
    });
  }

  Json* find(const QString& name) {
    for (Json& s : skills)
      if (s["name"] == name.toStdString()) return &s;
    return nullptr;
  }

  /// How many requests went to `path` (decoded) with `method`.
  [[nodiscard]] int count(const QByteArray& method, const QString& path) const {
    int n = 0;
    for (const FakeRequest& r : server.requests())
      if (r.method == method && r.path == path) ++n;
    return n;
  }

  /// The JSON body of the last `method` request to `path`; null when there is none.
  [[nodiscard]] Json lastBody(const QByteArray& method, const QString& path) const {
    const QList<FakeRequest>& all = server.requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->method == method && it->path == path) return it->json();
    return Json();
  }

  [[nodiscard]] bool holding() const { return bool(held_); }
  void release() {
    if (!held_) return;
    auto reply = std::move(held_);
    reply->send(heldResponse_);
  }

 private:
  FakeResponse answer(const QString& call, const std::function<FakeResponse()>& make) {
    FakeResponse response =
        failing.contains(call) ? FakeResponse::json(503, Json{{"error", "Service unavailable"}}) : make();
    if (holdNext == call) {
      holdNext.clear();
      heldResponse_ = response;
      return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> r) { held_ = std::move(r); });
    }
    return response;
  }

  int created_ = 0;
  std::shared_ptr<DeferredReply> held_;
  FakeResponse heldResponse_;
};

}  // namespace hv::test
