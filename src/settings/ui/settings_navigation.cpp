#include "settings/ui/settings_navigation.h"

namespace hv {

const std::vector<_NavEntryInfo>& settingsNavigation() {
  static const std::vector<_NavEntryInfo> table{
      {_Group::personalize, _Section::aboutYou, QStringLiteral("About you"), GlyphIcon::Person},
      {_Group::personalize, _Section::appearance, QStringLiteral("Appearance"), GlyphIcon::Palette},
      {_Group::personalize, _Section::chat, QStringLiteral("Chat"), GlyphIcon::ChatBubbleOutline},
      {_Group::personalize, _Section::notifications, QStringLiteral("Notifications"), GlyphIcon::Bell},
      {_Group::ai, _Section::providers, QStringLiteral("LLM providers"), GlyphIcon::Key},
      {_Group::ai, _Section::models, QStringLiteral("Models"), GlyphIcon::SmartToy},
      {_Group::ai, _Section::agentInstructions, QStringLiteral("Agent instructions"), GlyphIcon::Tune},
      {_Group::projects, _Section::workspace, QStringLiteral("Workspace"), GlyphIcon::Dashboard},
      {_Group::integrations, _Section::mcps, QStringLiteral("MCP servers & IDEs"), GlyphIcon::Plug},
      {_Group::thisComputer, _Section::sandbox, QStringLiteral("Sandbox"), GlyphIcon::Terminal},
      {_Group::thisComputer, _Section::localDisk, QStringLiteral("Local disk"), GlyphIcon::Storage},
      {_Group::app, _Section::updates, QStringLiteral("Updates"), GlyphIcon::SystemUpdate},
      {_Group::app, _Section::account, QStringLiteral("Account"), GlyphIcon::AccountCircle},
  };
  return table;
}

QString groupCaption(_Group group) {
  switch (group) {
    case _Group::personalize:
      return QStringLiteral("Personalize");
    case _Group::ai:
      return QStringLiteral("AI");
    case _Group::projects:
      return QStringLiteral("Projects");
    case _Group::integrations:
      return QStringLiteral("Integrations");
    case _Group::thisComputer:
      return QStringLiteral("This computer");
    case _Group::app:
      return QStringLiteral("App");
  }
  return {};
}

std::vector<_Section> groupSections(_Group group) {
  std::vector<_Section> out;
  for (const _NavEntryInfo& e : settingsNavigation())
    if (e.group == group) out.push_back(e.section);
  return out;
}

QString sectionLabel(_Section section) {
  for (const _NavEntryInfo& e : settingsNavigation())
    if (e.section == section) return e.label;
  return {};
}

_Section initialSectionFor(const QString& name) {
  if (name == QLatin1String("providers")) return _Section::providers;
  if (name == QLatin1String("updates")) return _Section::updates;
  if (name == QLatin1String("notifications")) return _Section::notifications;
  if (name == QLatin1String("aboutYou")) return _Section::aboutYou;
  if (name == QLatin1String("agentInstructions")) return _Section::agentInstructions;
  return _Section::appearance;
}

}  // namespace hv
