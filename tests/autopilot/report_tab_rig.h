#pragma once

// A fake service for the canvas's report tabs: one report route whose answer the test
// chooses per request (a report, a status, or held until the test releases it), and the
// drivable clock of the tabs' polls.
#include "fake_backend.h"
#include "platform/clock.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

namespace hv::test {

class ReportTabRig {
 public:
  /// `route` is the part after the project, e.g. "/ceo/time".
  explicit ReportTabRig(const QString& route) : backend_(QStringLiteral("tok-report")) {
    backend_.route("GET", QStringLiteral("/api/v1/projects/{p}") + route, [this](const FakeRequest& r) {
      ++requests_;
      const QString project = r.params.value(QStringLiteral("p"));
      if (hold_)
        return FakeResponse::deferred([this, project](std::shared_ptr<DeferredReply> d) {
          held_.push_back({project, std::move(d)});
        });
      return answer_ ? answer_(project) : FakeResponse::json(404, Json{{"message", "none"}});
    });
  }

  /// What the next requests answer.
  void answer(std::function<FakeResponse(const QString& project)> answer) {
    hold_ = false;
    answer_ = std::move(answer);
  }
  void answerReport(const Json& report) {
    answer([report](const QString&) { return FakeResponse::json(200, report); });
  }
  void answerStatus(int status) {
    answer([status](const QString&) { return FakeResponse::json(status, Json{{"message", "no"}}); });
  }
  /// The next requests wait until released.
  void hold() { hold_ = true; }
  /// Answers the held request of `project` (the first one held for it).
  bool release(const QString& project, const FakeResponse& response) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->first != project || !it->second) continue;
      auto reply = it->second;
      held_.erase(it);
      reply->send(response);
      return true;
    }
    return false;
  }
  [[nodiscard]] int heldCount() const { return static_cast<int>(held_.size()); }
  [[nodiscard]] int requests() const { return requests_; }
  [[nodiscard]] ManualClock& clock() { return clock_; }

 private:
  FakeBackend backend_;
  ManualClock clock_;
  bool hold_ = false;
  std::function<FakeResponse(const QString&)> answer_;
  std::vector<std::pair<QString, std::shared_ptr<DeferredReply>>> held_;
  int requests_ = 0;
};

/// The label of `root` with this object name (the first), or null.
inline QLabel* reportLabelNamed(QWidget* root, const QString& name) {
  return root ? root->findChild<QLabel*>(name) : nullptr;
}

/// The text colour a label paints with.
inline QColor reportLabelColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

/// Every label text under `root`, in creation order.
inline QStringList reportTexts(QWidget* root) {
  QStringList out;
  if (!root) return out;
  for (const QLabel* l : root->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

}  // namespace hv::test
