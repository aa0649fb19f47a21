#include "models/agent_display_name.h"

#include <QHash>
#include <QStringList>

namespace hv {

QString agentDisplayName(const QString& agentName) {
  static const QHash<QString, QString> kFixed = {
      {QStringLiteral("project-planner"), QStringLiteral("Project Planner")},
      {QStringLiteral("software-expert"), QStringLiteral("Software Expert")},
      {QStringLiteral("search-specialist"), QStringLiteral("Search Specialist")},
      {QStringLiteral("note-agent"), QStringLiteral("Note Agent")},
      {QStringLiteral("code-agent"), QStringLiteral("Halvenor Code Assistant")},
  };
  if (const auto it = kFixed.constFind(agentName); it != kFixed.cend()) return *it;
  QStringList pieces = agentName.split(QLatin1Char('-'));
  for (QString& piece : pieces)
    if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
  return pieces.join(QLatin1Char(' '));
}

}  // namespace hv
