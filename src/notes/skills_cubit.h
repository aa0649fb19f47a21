#pragma once

#include "core/cubit.h"
#include "notes/skills_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// The user's own skills of one project (or of the home workspace): loads them once the
/// user is signed in, keeps a category filter, and creates (from a description or a
/// whole SKILL.md), replaces and deletes skills through the backend client.
///
/// Each operation reads the loaded state when it ends, so a filter chosen or another
/// change made meanwhile is kept. Failures are told, never shown as an empty list or
/// as success: a failed load is SkillsError; a refetch that fails after an upload or
/// update keeps the list shown and sets a notice; a delete the service refuses puts
/// the skill back and sets a notice.
class SkillsCubit : public Cubit<SkillsState> {
  Q_OBJECT
 public:
  explicit SkillsCubit(QObject* parent = nullptr);

  /// "__default__" until a load names a project.
  [[nodiscard]] const QString& projectId() const { return projectId_; }

  /// Loads the list; a non-empty `projectId` becomes the container's project. Without
  /// a token the load waits for the first one (and does nothing if the container has
  /// been closed by then). A new load clears the category filter.
  QCoro::Task<void> loadSkills(std::optional<QString> projectId = std::nullopt);

  /// Sets or (none) clears the category filter; only while loaded.
  void selectCategory(std::optional<QString> category);

  /// Creates a skill from the text as typed, then fetches the list again. Answers the
  /// new skill's name (none when the reply names none, or when not loaded). A failure
  /// of the upload itself is rethrown unchanged.
  QCoro::Task<std::optional<QString>> uploadSkill(QString markdown);

  /// Replaces a skill's SKILL.md, then fetches the list again; rethrows a failure.
  QCoro::Task<void> updateSkill(QString name, QString markdown);

  /// Takes the skill off the list at once and deletes it. When the service does not
  /// confirm, the skill comes back where it was and a notice says so. True when deleted.
  QCoro::Task<bool> deleteSkill(QString name);

 private:
  [[nodiscard]] const SkillsLoaded* loaded() const { return std::get_if<SkillsLoaded>(&state()); }
  /// The list without built-in skills; throws on failure.
  QCoro::Task<QList<SkillRecord>> fetchUserSkills();
  void beginWork();
  /// Ends an upload or update: applies `change` to the loaded state current now.
  void finishWork(const std::function<void(SkillsLoaded&)>& change);

  QString projectId_;
  quint64 loadGeneration_ = 0;
  int busy_ = 0;
};

}  // namespace hv
