#pragma once

#include "settings/llm_profile_actions.h"
#include "settings/ui/models_section.h"
#include "settings/ui/sandbox_section.h"
#include "settings/ui/settings_navigation.h"
#include "settings/ui/updates_section.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace hv {

class SettingsCubit;
class ThemeCubit;
namespace settings_views {
class _NavEntry;
}

/// How the settings page opens, and the app-wide containers its sections show.
struct SettingsPageOptions {
  /// Called by the back arrow. Without one, the back arrow closes the page (closed()).
  std::function<void()> onBack;
  /// The section shown first (see initialSectionFor).
  QString initialSection;
  /// Signs out, after the Account section's confirmation. With it and no account user
  /// getter, the page counts someone as signed in.
  std::function<void()> onSignOut;
  ThemeCubit* theme = nullptr;
  SettingsCubit* settings = nullptr;
  /// The Account section's user and sign-in; its sign-out is onSignOut.
  SettingsAccount account;
  /// Sections made by the window over containers this library does not know (the
  /// notifications section); a section without a maker shows that it is still to come.
  std::function<QWidget*(_Section section, QWidget* parent)> makeSection;
  /// The stores and service calls of the LLM providers section; empty fields take the
  /// real ones.
  LlmProfilesDeps llm;
  /// The stores and clients of the Models section; empty fields take the real ones.
  settings_views::ModelsSectionDeps models;
  /// The engine service, clock and dialogs of the Sandbox section; empty fields take the
  /// real ones.
  settings_views::SandboxSectionDeps sandbox;
  /// The updater and quit path of the Updates section; empty fields take the real ones.
  settings_views::UpdatesSectionDeps updates;
};

/// The settings screen: a title bar with the back arrow and "Settings", the navigation of
/// the sections under their group captions on the left and the selected section on the
/// right. Escape does what the back arrow does. Whoever shows it without a back callback
/// takes it away on closed().
class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPage(SettingsPageOptions options = {}, QWidget* parent = nullptr);

  /// The section on show.
  [[nodiscard]] _Section current() const { return section_; }
  /// The section as it was asked for.
  [[nodiscard]] QString section() const { return requested_; }
  /// The title of a section name: "providers" → "LLM providers"; unknown names as they are.
  [[nodiscard]] static QString sectionTitle(const QString& name);
  /// The section's view on show.
  [[nodiscard]] QWidget* content() const { return content_; }
  /// The navigation's entries, in order.
  [[nodiscard]] QList<settings_views::_NavEntry*> entries() const { return entries_; }
  /// "Sign out" of the Account section; opens that section first. None when nobody is
  /// signed in.
  [[nodiscard]] QPushButton* signOutButton();

  /// Selects a section (replacing the one on show; the one already on show stays).
  void _select(_Section section);
  /// Selects LLM providers in the settings page holding `context`; outside a settings
  /// page it does nothing.
  static void jumpTo(QWidget* context);

  /// What the back arrow does.
  void goBack();

  /// Shows the sandbox tool tester on `sseUrl` over the settings page holding `context`,
  /// until its back arrow closes it; outside a settings page it does nothing.
  static void openSandboxTester(QWidget* context, const QString& sseUrl);
  /// The page shown over the settings, if any.
  [[nodiscard]] QWidget* subpage() const { return subpage_; }

 signals:
  /// The back arrow closed the page (only without a back callback).
  void closed();
  /// Another section is on show.
  void sectionChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  /// The page given the focus hands it to the selected entry, where Tab and the arrows
  /// go on from.
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();
  [[nodiscard]] QWidget* makeContent(_Section section);

  SettingsPageOptions options_;
  QString requested_;
  _Section section_;
  QToolButton* back_;
  QWidget* nav_ = nullptr;
  QWidget* contentHost_ = nullptr;
  QList<QLabel*> captions_;
  QList<QFrame*> rules_;
  QList<settings_views::_NavEntry*> entries_;
  QPointer<QWidget> content_;
  QWidget* bar_ = nullptr;
  QWidget* body_ = nullptr;
  QPointer<QWidget> subpage_;
};

}  // namespace hv
