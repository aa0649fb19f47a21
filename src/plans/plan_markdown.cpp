#include "plans/plan_markdown.h"

#include <array>

namespace hv {

namespace {

/// What models write into a list when they have nothing to put there.
constexpr std::array<const char*, 11> kFillers{"[]",   "[ ]",    "none",           "n/a", "na", "null", "nil", "-",
                                               "todo", "[none]", "no dependencies"};

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

QString cleanEntry(const QString& raw) {
  QString s = raw.trimmed();
  if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.size() >= 2)
    s = s.mid(1, s.size() - 2).trimmed();
  qsizetype start = 0;
  qsizetype end = s.size();
  while (start < end && isQuote(s.at(start))) ++start;
  while (end > start && isQuote(s.at(end - 1))) --end;
  return s.mid(start, end - start).trimmed();
}

bool isFiller(const QString& entry) {
  const QString lower = entry.toLower();
  for (const char* f : kFillers)
    if (lower == QLatin1String(f)) return true;
  return false;
}

void addSection(QString& out, const char* heading) {
  out += QStringLiteral("### ") + QLatin1String(heading) + QStringLiteral("\n\n");
}

}  // namespace

QStringList _cleanPlanList(const QStringList& list) {
  QStringList out;
  for (const QString& raw : list) {
    const QString entry = cleanEntry(raw);
    if (entry.isEmpty() || isFiller(entry)) continue;
    out << entry;
  }
  return out;
}

QString composePlanMarkdown(const ProjectPlan& plan) {
  QString out;
  const QString title = plan.title.trimmed();
  if (!title.isEmpty()) out += QStringLiteral("## ") + title + QStringLiteral("\n\n");
  const QString description = plan.description.value_or(QString()).trimmed();
  if (!description.isEmpty()) out += description + QStringLiteral("\n\n");

  const QStringList steps = _cleanPlanList(plan.objectives);
  if (!steps.isEmpty()) {
    addSection(out, "Steps");
    for (qsizetype i = 0; i < steps.size(); ++i)
      out += QString::number(i + 1) + QStringLiteral(". ") + steps[i] + QLatin1Char('\n');
    out += QLatin1Char('\n');
  }
  const QStringList files = _cleanPlanList(plan.files);
  if (!files.isEmpty()) {
    addSection(out, "Files");
    for (const QString& f : files) out += QStringLiteral("- `") + f + QStringLiteral("`\n");
    out += QLatin1Char('\n');
  }
  const QString done = plan.definitionOfDone.value_or(QString()).trimmed();
  if (!done.isEmpty()) {
    addSection(out, "Definition of Done");
    out += done + QStringLiteral("\n\n");
  }
  const auto bullets = [&out](const char* heading, const QStringList& entries) {
    if (entries.isEmpty()) return;
    addSection(out, heading);
    for (const QString& e : entries) out += QStringLiteral("- ") + e + QLatin1Char('\n');
    out += QLatin1Char('\n');
  };
  bullets("Acceptance criteria", _cleanPlanList(plan.acceptanceCriteria));
  bullets("Builds on", _cleanPlanList(plan.dependsOn));

  out = out.trimmed();
  return out.isEmpty() ? QStringLiteral("_No details yet._") : out;
}

}  // namespace hv
