#include "models/skill_record.h"

#include "models/wire_values.h"

namespace hv {

SkillRecord SkillRecord::fromJson(const Json& object) {
  json::requireObject(object, "skill");
  SkillRecord skill;
  skill.name = json::text(object, "name");
  skill.category = json::text(object, "category", QStringLiteral("general"));
  skill.description = json::text(object, "description");
  skill.persisted = json::boolean(object, "persisted");
  skill.instruction = json::optText(object, "instruction");
  skill.files = wire::anyTextList(object, "files");
  skill.builtin = json::boolean(object, "builtin");
  (void)json::optText(object, "skillKey");
  (void)json::optText(object, "projectId");
  return skill;
}

namespace {
// The description goes into a double-quoted YAML scalar. Written raw, a quote or a
// line break in it breaks the front matter, and the editor would upload that broken
// document back; so the characters that end or bend the scalar are escaped.
QString yamlDoubleQuoted(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      default:
        out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

bool startsWithFrontMatter(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  return QStringView(text).mid(i).startsWith(QLatin1String("---"));
}
}  // namespace

QString SkillRecord::toSkillMd() const {
  const QString body = instruction.value_or(QString());
  if (startsWithFrontMatter(body)) return body;
  QString md;
  md += QLatin1String("---\n");
  md += QLatin1String("name: ") + name + QLatin1Char('\n');
  md += QLatin1String("category: ") + category + QLatin1Char('\n');
  if (!description.isEmpty()) md += QLatin1String("description: ") + yamlDoubleQuoted(description) + QLatin1Char('\n');
  md += QLatin1String("---\n");
  md += body;
  return md;
}

}  // namespace hv
