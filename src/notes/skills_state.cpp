#include "notes/skills_state.h"

#include <algorithm>

namespace hv {

QList<SkillRecord> skillsInCategory(const QList<SkillRecord>& list, const std::optional<QString>& category) {
  if (!category) return list;
  QList<SkillRecord> out;
  for (const SkillRecord& s : list)
    if (s.category == *category) out << s;
  return out;
}

QStringList SkillsLoaded::allCategories() const {
  QStringList out;
  for (const SkillRecord& s : skills)
    if (!s.category.isEmpty() && !out.contains(s.category)) out << s.category;
  // QString's operator< compares UTF-16 code units, whatever the locale.
  std::sort(out.begin(), out.end());
  return out;
}

SkillsLoaded SkillsLoaded::withSkills(QList<SkillRecord> next) const {
  SkillsLoaded out = *this;
  out.filteredSkills = skillsInCategory(next, selectedCategory);
  out.skills = std::move(next);
  return out;
}

SkillsLoaded SkillsLoaded::withCategory(std::optional<QString> category) const {
  SkillsLoaded out = *this;
  out.filteredSkills = skillsInCategory(skills, category);
  out.selectedCategory = std::move(category);
  return out;
}

SkillsLoaded SkillsLoaded::withNotice(QString text) const {
  SkillsLoaded out = *this;
  out.notice = std::move(text);
  ++out.noticeSerial;
  return out;
}

}  // namespace hv
