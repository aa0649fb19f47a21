#pragma once

#include "core/cubit.h"
#include "core/json.h"
#include "courses/tovrin_models.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace hv {

class Clock;
class TovrinCubit;

/// The generations a course panel follows: the planned slugs it started and the last
/// progress ("<done>/<total>") each job reported.
struct LessonGenerationState {
  QSet<QString> generating;
  QMap<QString, QString> progress;
  bool operator==(const LessonGenerationState&) const = default;
};

/// What one job poll found: a failure text when the job ended badly, its progress.
struct JobPoll {
  std::optional<QString> failure;
  std::optional<QString> progress;
  bool operator==(const JobPoll&) const = default;
};

/// Reads a job object: progress when "facetsDone" and "facetsTotal" are numbers and the
/// total is above 0; a failure for status "failed" or "partial" ("error", else a
/// sentence of its own).
[[nodiscard]] JobPoll readJob(const Json& job);

/// Starts lesson generations for planned topics and follows each until its lesson is
/// complete, its job fails, or 720 s pass, refreshing the project's lists every 4 s.
/// Owned by the course panel: once it is gone, every loop ends at its next check.
class LessonGeneration : public Cubit<LessonGenerationState> {
  Q_OBJECT
 public:
  /// How long a generation is followed, and the pause between passes.
  static constexpr qint64 kDeadlineMs = 720'000;
  static constexpr qint64 kPassMs = 4'000;

  /// Shows a message for a time; taken when a generation starts, so that it still
  /// reaches the window after the panel changed views or went away.
  using Messenger = std::function<void(const QString& text, int durationMs)>;

  LessonGeneration(TovrinCubit& lists, Clock& clock, QObject* parent = nullptr);

  /// Generates the planned `title` of `course` into the lists' own project (never another
  /// project for a course that names none) and follows it. A slug already followed is
  /// left alone.
  void generate(const TovrinCourse& course, const QString& title, Messenger messenger);

 private:
  void setGenerating(const QString& slug, bool on);
  void setProgress(const QString& slug, const QString& progress);

  TovrinCubit& lists_;
  Clock& clock_;
};

}  // namespace hv
