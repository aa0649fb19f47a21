#pragma once

#include "settings/settings_state.h"
#include "settings/ui/settings_views.h"
#include "theme/hv_palette.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace hv {
class SettingsCubit;
class ThemeCubit;
}  // namespace hv

namespace hv::settings_views {

/// "Sign out?" in a dialog over `parent`: true only when the user chose "Sign out".
[[nodiscard]] QCoro::Task<bool> _confirmSignOut(QWidget* parent);

/// A row of the theme mode: icon, label and, when selected, a check-circle at the end.
class _ThemeOption : public QAbstractButton {
  Q_OBJECT
 public:
  _ThemeOption(const QString& label, GlyphIcon icon, bool selected, QWidget* parent = nullptr);
  [[nodiscard]] bool selected() const { return selected_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GlyphIcon icon_;
  bool selected_;
};

/// A miniature chat drawn only with one palette's colours.
class _ThemePreview : public QWidget {
  Q_OBJECT
 public:
  explicit _ThemePreview(HvPalette palette, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {128, 112}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HvPalette palette_;
};

/// A super theme's swatch: its light and dark previews side by side, its icon, label and,
/// when selected, a check-circle.
class _SuperThemeSwatch : public QAbstractButton {
  Q_OBJECT
 public:
  _SuperThemeSwatch(const HvSuperTheme& theme, bool selected, QWidget* parent = nullptr);
  [[nodiscard]] bool selected() const { return selected_; }
  [[nodiscard]] QString themeId() const { return id_; }
  [[nodiscard]] QSize sizeHint() const override { return {264, 150}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString id_;
  bool selected_;
};

/// Theme mode and colour theme over the theme container; rebuilt on each of its states.
class _AppearanceSection : public QWidget {
  Q_OBJECT
 public:
  explicit _AppearanceSection(ThemeCubit* theme, QWidget* parent = nullptr);
  [[nodiscard]] QList<_ThemeOption*> options() const { return findChildren<_ThemeOption*>(); }
  [[nodiscard]] QList<_SuperThemeSwatch*> swatches() const { return findChildren<_SuperThemeSwatch*>(); }

 private:
  void render();
  QPointer<ThemeCubit> theme_;
  QWidget* body_ = nullptr;
};

/// One header and switch row over a flag of the settings container.
struct _SwitchSpec {
  GlyphIcon headerIcon;
  QString headerTitle;
  QString headerSubtitle;
  QString title;
  QString subtitle;
  bool SettingsState::*value;
  void (SettingsCubit::*flip)();
};

/// A section of switch rows over the settings container, each under its header; the rows
/// keep their switches when the container changes (only their states follow).
class _SwitchesSection : public QWidget {
  Q_OBJECT
 protected:
  _SwitchesSection(SettingsCubit* settings, std::vector<_SwitchSpec> specs, QWidget* parent);

 private:
  void render();
  QPointer<SettingsCubit> settings_;
  std::vector<_SwitchSpec> specs_;
  QWidget* body_ = nullptr;
};

/// The chat's switches over the settings container.
class _ChatSection : public _SwitchesSection {
  Q_OBJECT
 public:
  explicit _ChatSection(SettingsCubit* settings, QWidget* parent = nullptr);
};

/// The default workspace's switches over the settings container.
class _WorkspaceSection : public _SwitchesSection {
  Q_OBJECT
 public:
  explicit _WorkspaceSection(SettingsCubit* settings, QWidget* parent = nullptr);
};

/// Who is signed in, with "Sign in" or "Sign out".
class _AccountSection : public QWidget {
  Q_OBJECT
 public:
  explicit _AccountSection(SettingsAccount account, QWidget* parent = nullptr);
  [[nodiscard]] QPushButton* signOutButton() const { return signOut_; }
  [[nodiscard]] QPushButton* signInButton() const { return signIn_; }
  [[nodiscard]] QString title() const;

 private:
  QCoro::Task<> confirmAndSignOut();
  SettingsAccount account_;
  QLabel* title_ = nullptr;
  QPushButton* signOut_ = nullptr;
  QPushButton* signIn_ = nullptr;
};

/// A section still to come: its header over a short line saying so.
class _PendingSection : public QWidget {
  Q_OBJECT
 public:
  _PendingSection(GlyphIcon icon, const QString& title, QWidget* parent = nullptr);
};

}  // namespace hv::settings_views
