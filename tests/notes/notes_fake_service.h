#pragma once

// A small notes service for the notes tests: keeps notes in memory, answers the six
// note calls, fails a call on request and can hold one answer back until released.

#include "fake_backend.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace hv::test {

inline constexpr const char* kNotesToken = "tok-notes-board";

/// {"noteId", "title", "items": [{"value"}], "tags", "createdAt"}.
inline Json noteJson(const QString& id, const QStringList& tags = {}, const QString& title = {}) {
  Json tagList = Json::array();
  for (const QString& t : tags) tagList.push_back(t.toStdString());
  return Json{{"noteId", id.toStdString()},
              {"title", (title.isEmpty() ? QStringLiteral("Note ") + id : title).toStdString()},
              {"items", Json::array({Json{{"label", "Host"}, {"value", "db.local"}}})},
              {"tags", tagList},
              {"createdAt", 1'750'000'000'000LL}};
}

class NotesFakeService {
 public:
  /// The calls that can be made to fail: "list", "pin", "update", "save", "summarise", "delete".
  QSet<QString> failing;
  /// A call whose answer waits for release() (one at a time).
  QString holdNext;
  Json notes = Json::array();
  FakeBackend server;

  explicit NotesFakeService(const std::optional<QString>& token = QString::fromLatin1(kNotesToken)) : server(token) {
    server.route("GET", "/api/v1/note", [this](const FakeRequest&) {
      return answer("list", [this] { return FakeResponse::json(200, notes); });
    });
    server.route("POST", "/api/v1/note", [this](const FakeRequest& r) {
      return answer("pin", [this, r] {
        Json note = noteJson(QStringLiteral("new%1").arg(++created_), {}, QString::fromStdString(r.json()["content"]));
        notes.insert(notes.begin(), note);
        return FakeResponse::json(200, Json{{"note", note}});
      });
    });
    server.route("PUT", "/api/v1/note/{id}", [this](const FakeRequest& r) {
      return answer("update", [this, r] {
        Json* note = find(r.params.value("id"));
        if (!note) return FakeResponse::json(404, Json{{"error", "Note not found"}});
        (*note)["title"] = (*note)["title"].get<std::string>() + " (AI)";
        return FakeResponse::json(200, Json{{"note", *note}});
      });
    });
    server.route("PATCH", "/api/v1/note/{id}", [this](const FakeRequest& r) {
      return answer("save", [this, r] {
        Json* note = find(r.params.value("id"));
        if (!note) return FakeResponse::json(404, Json{{"error", "Note not found"}});
        const Json body = r.json();
        for (const char* key : {"title", "items", "tags"}) (*note)[key] = body[key];
        return FakeResponse::json(200, Json{{"note", *note}});
      });
    });
    server.route("POST", "/api/v1/note/{id}/summarise", [this](const FakeRequest& r) {
      return answer("summarise", [this, r] {
        Json* note = find(r.params.value("id"));
        if (!note) return FakeResponse::json(404, Json{{"error", "Note not found"}});
        (*note)["summarised"] = true;
        return FakeResponse::json(200, Json{{"note", *note}});
      });
    });
    server.route("DELETE", "/api/v1/note/{id}", [this](const FakeRequest& r) {
      return answer("delete", [this, r] {
        const std::string id = r.params.value("id").toStdString();
        for (auto it = notes.begin(); it != notes.end(); ++it)
          if ((*it)["noteId"] == id) {
            notes.erase(it);
            return FakeResponse::empty(204);
          }
        return FakeResponse::empty(404);
      });
    });
  }

  Json* find(const QString& id) {
    for (Json& n : notes)
      if (n["noteId"] == id.toStdString()) return &n;
    return nullptr;
  }

  /// Whether an answer is held back now.
  [[nodiscard]] bool holding() const { return bool(held_); }
  /// Sends the held answer.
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
