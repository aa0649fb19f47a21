#include "courses/lesson_generation.h"

#include "core/error_text.h"
#include "core/log.h"
#include "courses/course_outline.h"
#include "courses/tovrin_api.h"
#include "courses/tovrin_cubit.h"
#include "models/wire_values.h"
#include "platform/clock.h"

#include <QPointer>

namespace hv {

namespace {

QString numberText(const Json& n) {
  if (n.is_number_integer()) return wire::textOf(n);
  const double d = n.get<double>();
  if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
  return QString::number(d);
}

bool someCompleteWithSlug(const TovrinCubit& lists, const QString& slug) {
  const auto* loaded = std::get_if<TovrinLoaded>(&lists.state());
  if (!loaded) return false;
  for (const TovrinTopic& t : loaded->topics)
    if (course_outline::slugOf(t) == slug && t.isComplete()) return true;
  return false;
}

/// One poll of the job; none for a 404 or any failure of the call.
QCoro::Task<std::optional<JobPoll>> pollJob(QString jobId) {
  try {
    const std::optional<Json> job = co_await TovrinApi::jobStatus(jobId);
    if (!job) co_return std::nullopt;
    co_return readJob(*job);
  } catch (...) {
    hvLog("TovrinPanel") << "job poll failed:" << errorText(std::current_exception());
    co_return std::nullopt;
  }
}

/// The loop of one generation. A free coroutine: it holds the generation object only
/// through a guarded pointer and checks it after every wait.
QCoro::Task<void> runGeneration(QPointer<LessonGeneration> self, TovrinCubit* lists, Clock* clock,
                                QCoro::Task<Json> started, QString slug, LessonGeneration::Messenger messenger,
                                std::function<void(const QString&, bool)> setGenerating,
                                std::function<void(const QString&, const QString&)> setProgress) {
  std::optional<QString> jobId;
  try {
    const Json reply = co_await std::move(started);
    if (const auto it = reply.find("jobId"); it != reply.end() && !it->is_null()) jobId = wire::textOf(*it);
  } catch (...) {
    const QString text = errorText(std::current_exception());
    hvLog("TovrinPanel") << "generate failed:" << text;
    if (self) setGenerating(slug, false);
    messenger(QStringLiteral("Generation failed: ") + text, 4000);
    co_return;
  }
  messenger(QStringLiteral("Generating lesson…"), 2000);

  const qint64 deadline = clock->nowMs() + LessonGeneration::kDeadlineMs;
  bool timedOut = false;
  for (;;) {
    if (clock->nowMs() >= deadline) {
      timedOut = true;
      break;
    }
    co_await clock->sleep(LessonGeneration::kPassMs);
    if (!self) co_return;
    co_await lists->_fetch();
    if (!self) co_return;
    if (someCompleteWithSlug(*lists, slug)) break;
    if (!jobId) continue;
    const std::optional<JobPoll> poll = co_await pollJob(*jobId);
    if (!self) co_return;
    if (poll && poll->progress) setProgress(slug, *poll->progress);
    if (!poll || !poll->failure) continue;
    setGenerating(slug, false);
    messenger(*poll->failure, 10000);
    co_return;
  }
  if (!self) co_return;
  setGenerating(slug, false);
  if (timedOut) {
    messenger(QStringLiteral("Still generating — this is taking longer than usual. Refresh in a moment to see the "
                             "lesson."),
              8000);
  }
}

}  // namespace

JobPoll readJob(const Json& job) {
  JobPoll out;
  if (!job.is_object()) return out;
  const auto done = job.find("facetsDone");
  const auto total = job.find("facetsTotal");
  if (done != job.end() && total != job.end() && done->is_number() && total->is_number() && total->get<double>() > 0)
    out.progress = numberText(*done) + QLatin1Char('/') + numberText(*total);
  const auto status = job.find("status");
  const QString s = status != job.end() && !status->is_null() ? wire::textOf(*status) : QString();
  if (s != QLatin1String("failed") && s != QLatin1String("partial")) return out;
  const auto error = job.find("error");
  QString failure = error != job.end() && !error->is_null() ? wire::textOf(*error) : QString();
  if (failure.isEmpty()) {
    failure = s == QLatin1String("partial") ? QStringLiteral("Some parts of this lesson could not be generated.")
                                            : QStringLiteral("Lesson generation failed.");
  }
  out.failure = failure;
  return out;
}

LessonGeneration::LessonGeneration(TovrinCubit& lists, Clock& clock, QObject* parent)
    : Cubit(LessonGenerationState{}, parent), lists_(lists), clock_(clock) {}

void LessonGeneration::generate(const TovrinCourse& course, const QString& title, Messenger messenger) {
  const QString slug = course_outline::_slug(title);
  if (state().generating.contains(slug)) return;
  setGenerating(slug, true);
  TovrinApi::GenerateRequest request{.projectId = lists_.projectId(),
                                     .courseId = course.courseId,
                                     .title = title,
                                     .description = title,
                                     .courseSummary = course.summary};
  QPointer<LessonGeneration> self(this);
  auto setGen = [self](const QString& s, bool on) {
    if (self) self->setGenerating(s, on);
  };
  auto setProg = [self](const QString& s, const QString& p) {
    if (self) self->setProgress(s, p);
  };
  // The request is sent here, so the loop's frame holds only finished values.
  [[maybe_unused]] auto task = runGeneration(self, &lists_, &clock_, TovrinApi::generateTopic(std::move(request)), slug,
                                             std::move(messenger), std::move(setGen), std::move(setProg));
}

void LessonGeneration::setGenerating(const QString& slug, bool on) {
  LessonGenerationState next = state();
  if (on) {
    next.generating.insert(slug);
  } else {
    next.generating.remove(slug);
    next.progress.remove(slug);
  }
  publish(std::move(next));
}

void LessonGeneration::setProgress(const QString& slug, const QString& progress) {
  LessonGenerationState next = state();
  next.progress.insert(slug, progress);
  publish(std::move(next));
}

}  // namespace hv
