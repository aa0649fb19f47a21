#pragma once

#include "shared/ui/glyph_icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace hv {

/// The settings page's sections, in the order of the navigation.
enum class _Section {
  aboutYou,
  appearance,
  chat,
  notifications,
  providers,
  models,
  agentInstructions,
  workspace,
  mcps,
  sandbox,
  localDisk,
  updates,
  account,
};

/// The navigation's groups, in display order.
enum class _Group { personalize, ai, projects, integrations, thisComputer, app };

/// One entry of the navigation.
struct _NavEntryInfo {
  _Group group;
  _Section section;
  QString label;
  GlyphIcon icon;
};

/// The navigation table, in display order.
[[nodiscard]] const std::vector<_NavEntryInfo>& settingsNavigation();
/// A group's caption as written ("Personalize"); the navigation shows it in upper case.
[[nodiscard]] QString groupCaption(_Group group);
/// The sections of a group, in display order.
[[nodiscard]] std::vector<_Section> groupSections(_Group group);
/// The entry label of a section ("LLM providers").
[[nodiscard]] QString sectionLabel(_Section section);
/// The section a page opens on for its requested name: compared exactly; anything but
/// "providers", "updates", "notifications", "aboutYou" and "agentInstructions" (or none)
/// opens Appearance.
[[nodiscard]] _Section initialSectionFor(const QString& name);

/// The signed-in user as the Account section shows it.
struct SettingsUser {
  QString email;
  QString displayName;
};

/// What the Account section reads and calls.
struct SettingsAccount {
  /// The signed-in user; none when nobody is signed in.
  std::function<std::optional<SettingsUser>()> user;
  std::function<void()> signIn;
  /// Signs out (called only after the user confirmed).
  std::function<void()> signOut;
  /// Asks "Sign out?"; true only for "Sign out". Empty: the app's dialog.
  std::function<QCoro::Task<bool>(QWidget* parent)> confirm;
};

}  // namespace hv
