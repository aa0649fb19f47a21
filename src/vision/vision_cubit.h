#pragma once

#include "core/cubit.h"
#include "models/vision_models.h"
#include "projects/workspace_slot.h"

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace hv {

struct VisionInitial {
  bool operator==(const VisionInitial&) const = default;
};
struct VisionLoading {
  bool operator==(const VisionLoading&) const = default;
};

/// The reads of a load that failed with anything but 404 ("none yet"), each with the
/// error's text. A failed part holds nothing, and nothing may be saved over it: a record
/// built from a read that failed would erase what the service holds.
struct VisionReadFailures {
  std::optional<QString> vision;
  std::optional<QString> scope;
  std::optional<QString> techStack;
  std::optional<QString> milestones;

  [[nodiscard]] bool any() const { return vision || scope || techStack || milestones; }
  bool operator==(const VisionReadFailures&) const = default;
};

struct VisionLoaded {
  std::optional<ProjectVision> vision;
  std::optional<ProjectScope> scope;
  std::optional<ProjectTechStack> techStack;
  /// In the order served; empty when there are none or the read failed.
  QList<ProjectMilestone> milestones;
  VisionReadFailures failures;

  /// The same state with another milestone list: the only change short of a reload.
  [[nodiscard]] VisionLoaded copyWith(QList<ProjectMilestone> next) const {
    VisionLoaded out = *this;
    out.milestones = std::move(next);
    return out;
  }
  bool operator==(const VisionLoaded&) const = default;
};
struct VisionError {
  QString message;
  bool operator==(const VisionError&) const = default;
};
using VisionState = std::variant<VisionInitial, VisionLoading, VisionLoaded, VisionError>;

/// The vision of one project: its statement, scope, tech stack and milestones, read
/// together, plus the two milestone edits of the vision view. The workspace makes one
/// per open project; it reads again whenever the chat reports a project change.
class VisionCubit : public Cubit<VisionState>, public WorkspaceContainer {
  Q_OBJECT
 public:
  /// Reads the four parts; when empty, the four ProjectApi reads in parallel.
  using Fetch = std::function<QCoro::Task<VisionLoaded>(QString projectId)>;

  explicit VisionCubit(QString projectId, Fetch fetch = {}, QObject* parent = nullptr);
  ~VisionCubit() override;

  /// Publishes loading, then the parts (a part whose read failed is marked in
  /// `failures`) or VisionError. Only the latest of overlapping loads lands.
  QCoro::Task<void> loadAll();
  void load() override;

  /// Sets one checklist item's flag at once, then saves the milestone's whole
  /// checklist; a failed save reloads. Never throws.
  QCoro::Task<void> toggleChecklist(QString milestoneId, QString itemId, bool done);
  /// Marks a milestone completed and reloads; a failure changes nothing. Never throws.
  QCoro::Task<void> completeMilestone(QString milestoneId);

  /// Stops following project changes; nothing is published afterwards.
  void close() override;

  [[nodiscard]] const QString& projectId() const { return projectId_; }

 private:
  QString projectId_;
  Fetch fetch_;
  int generation_ = 0;
  QMetaObject::Connection changeSub_;
};

}  // namespace hv
