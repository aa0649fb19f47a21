#pragma once

#include "core/cubit.h"
#include "models/vision_models.h"
#include "projects/workspace_slot.h"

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
struct VisionLoaded {
  std::optional<ProjectVision> vision;
  std::optional<ProjectScope> scope;
  std::optional<ProjectTechStack> techStack;
  QList<ProjectMilestone> milestones;
  bool operator==(const VisionLoaded&) const = default;
};
struct VisionError {
  QString message;
  bool operator==(const VisionError&) const = default;
};
using VisionState = std::variant<VisionInitial, VisionLoading, VisionLoaded, VisionError>;

/// The vision of one project: its statement, scope, tech stack and milestones, read
/// together. The workspace makes one per open project and asks it to read again while
/// work runs.
class VisionCubit : public Cubit<VisionState>, public WorkspaceContainer {
  Q_OBJECT
 public:
  /// Reads the four parts; ProjectApi when empty.
  using Fetch = std::function<QCoro::Task<VisionLoaded>(QString projectId)>;

  explicit VisionCubit(QString projectId, Fetch fetch = {}, QObject* parent = nullptr);
  ~VisionCubit() override;

  /// Publishes loading (only the first time), then the parts or the error's text. A read
  /// that a newer one overtook is dropped.
  QCoro::Task<void> loadAll();
  void load() override;

  [[nodiscard]] const QString& projectId() const { return projectId_; }

 private:
  QString projectId_;
  Fetch fetch_;
  int generation_ = 0;
};

}  // namespace hv
