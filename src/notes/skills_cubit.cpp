#include "notes/skills_cubit.h"

#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_skills.h"
#include "core/error_text.h"
#include "core/log.h"
#include "models/project_models.h"

#include <QPointer>

namespace hv {

namespace {

constexpr const char* kSkillsCubitTag = "SkillsCubit";

QList<SkillRecord> withoutSkill(QList<SkillRecord> list, const QString& name) {
  list.removeIf([&name](const SkillRecord& s) { return s.name == name; });
  return list;
}

bool listsSkill(const QList<SkillRecord>& list, const QString& name) {
  return std::any_of(list.begin(), list.end(), [&name](const SkillRecord& s) { return s.name == name; });
}

}  // namespace

SkillsCubit::SkillsCubit(QObject* parent)
    : Cubit<SkillsState>(SkillsInitial{}, parent), projectId_(QString::fromLatin1(kDefaultProjectId)) {}

QCoro::Task<QList<SkillRecord>> SkillsCubit::fetchUserSkills() {
  QCoro::Task<QList<SkillRecord>> fetch = ViRoZedi::fetchSkills(projectId_);
  QList<SkillRecord> all = co_await std::move(fetch);
  all.removeIf([](const SkillRecord& s) { return s.builtin; });
  co_return all;
}

QCoro::Task<void> SkillsCubit::loadSkills(std::optional<QString> projectId) {
  if (projectId && !projectId->isEmpty()) projectId_ = *projectId;
  if (isClosed()) co_return;
  QPointer<SkillsCubit> self(this);
  if (!ViRoZedi::currentToken()) {
    ViRoZedi::onceTokenReady([self] {
      if (self && !self->isClosed()) QCoro::connect(self->loadSkills(), self.data(), [] {});
    });
    co_return;
  }
  const quint64 generation = ++loadGeneration_;
  publish(SkillsLoading{});
  try {
    QList<SkillRecord> skills = co_await fetchUserSkills();
    if (!self || isClosed() || generation != loadGeneration_) co_return;
    SkillsLoaded next;
    next.filteredSkills = skills;
    next.skills = std::move(skills);
    next.isProcessing = busy_ > 0;
    publish(std::move(next));
  } catch (...) {
    const QString message = errorText(std::current_exception());
    if (!self || isClosed() || generation != loadGeneration_) co_return;
    hvWarn(kSkillsCubitTag) << "loadSkills error: " << message;
    publish(SkillsError{message});
  }
}

void SkillsCubit::selectCategory(std::optional<QString> category) {
  if (const SkillsLoaded* current = loaded()) publish(current->withCategory(std::move(category)));
}

void SkillsCubit::beginWork() {
  ++busy_;
  if (const SkillsLoaded* current = loaded()) {
    SkillsLoaded next = *current;
    next.isProcessing = true;
    publish(std::move(next));
  }
}

void SkillsCubit::finishWork(const std::function<void(SkillsLoaded&)>& change) {
  busy_ = std::max(0, busy_ - 1);
  if (const SkillsLoaded* current = loaded()) {
    SkillsLoaded next = *current;
    change(next);
    next.isProcessing = busy_ > 0;
    publish(std::move(next));
  }
}

QCoro::Task<std::optional<QString>> SkillsCubit::uploadSkill(QString markdown) {
  if (!loaded()) co_return std::nullopt;
  QPointer<SkillsCubit> self(this);
  beginWork();
  Json reply;
  try {
    QCoro::Task<Json> upload = ViRoZedi::uploadSkill(markdown, projectId_);
    reply = co_await std::move(upload);
  } catch (...) {
    if (self) {
      hvWarn(kSkillsCubitTag) << "uploadSkill error: " << errorText(std::current_exception());
      finishWork([](SkillsLoaded&) {});
    }
    throw;
  }
  std::optional<QString> name;
  try {
    name = json::optText(reply, "skillName");
  } catch (const std::exception& e) {
    hvWarn(kSkillsCubitTag) << "uploadSkill: the reply's skillName is not text: " << e.what();
  }
  if (!self) co_return name;
  try {
    QList<SkillRecord> fresh = co_await fetchUserSkills();
    if (self) finishWork([&fresh](SkillsLoaded& s) { s = s.withSkills(std::move(fresh)); });
  } catch (...) {
    const QString why = errorText(std::current_exception());
    if (self) {
      hvWarn(kSkillsCubitTag) << "uploadSkill: refreshing the list failed: " << why;
      finishWork([&why](SkillsLoaded& s) {
        s = s.withNotice(tr("The skill was created, but the list could not be refreshed: %1").arg(why));
      });
    }
  }
  co_return name;
}

QCoro::Task<void> SkillsCubit::updateSkill(QString name, QString markdown) {
  if (!loaded()) co_return;
  QPointer<SkillsCubit> self(this);
  beginWork();
  try {
    QCoro::Task<Json> update = ViRoZedi::updateSkill(name, markdown, projectId_);
    const Json reply = co_await std::move(update);
    Q_UNUSED(reply);
  } catch (...) {
    if (self) {
      hvWarn(kSkillsCubitTag) << "updateSkill error: " << errorText(std::current_exception());
      finishWork([](SkillsLoaded&) {});
    }
    throw;
  }
  if (!self) co_return;
  try {
    QList<SkillRecord> fresh = co_await fetchUserSkills();
    if (self) finishWork([&fresh](SkillsLoaded& s) { s = s.withSkills(std::move(fresh)); });
  } catch (...) {
    const QString why = errorText(std::current_exception());
    if (self) {
      hvWarn(kSkillsCubitTag) << "updateSkill: refreshing the list failed: " << why;
      finishWork([&why](SkillsLoaded& s) {
        s = s.withNotice(tr("The skill was saved, but the list could not be refreshed: %1").arg(why));
      });
    }
  }
}

QCoro::Task<bool> SkillsCubit::deleteSkill(QString name) {
  const SkillsLoaded* current = loaded();
  if (!current) co_return false;
  QPointer<SkillsCubit> self(this);
  qsizetype at = -1;
  for (qsizetype i = 0; i < current->skills.size(); ++i)
    if (current->skills.at(i).name == name) {
      at = i;
      break;
    }
  if (at < 0) co_return false;
  const SkillRecord gone = current->skills.at(at);
  publish(current->withSkills(withoutSkill(current->skills, name)));
  bool deleted = false;
  try {
    QCoro::Task<bool> call = ViRoZedi::deleteSkill(name, projectId_);
    deleted = co_await std::move(call);
  } catch (...) {
    hvWarn(kSkillsCubitTag) << "deleteSkill error: " << errorText(std::current_exception());
  }
  if (!self || deleted) co_return deleted;
  hvWarn(kSkillsCubitTag) << "deleteSkill: the service did not delete the skill; it is shown again";
  if (const SkillsLoaded* now = loaded()) {
    QList<SkillRecord> back = now->skills;
    if (!listsSkill(back, name)) back.insert(std::min(at, back.size()), gone);
    publish(now->withSkills(std::move(back))
                .withNotice(tr("Could not delete the skill \"%1\"; it is back in the list.").arg(name)));
  }
  co_return false;
}

}  // namespace hv
