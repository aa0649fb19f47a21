#pragma once

#include "settings/llm_profile_actions.h"
#include "settings/llm_provider_catalogue.h"
#include "settings/ui/llm_config_sheet.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace hv::settings_views {

enum class _Pane { list, pick, edit };
enum class _TagTone { neutral, warning };

/// A small rounded pill of text on a profile card.
class _Tag : public QWidget {
  Q_OBJECT
 public:
  _Tag(const QString& text, _TagTone tone, QWidget* parent = nullptr);
  [[nodiscard]] QString text() const { return text_; }
  [[nodiscard]] _TagTone tone() const { return tone_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  _TagTone tone_;
};

/// One profile: its name ("IN USE" when active), URL, the active model and its tags, with
/// "Use this" and a menu of Edit and Remove. Clicking the card, Enter or Space activates it.
class _ProfileCard : public QFrame {
  Q_OBJECT
 public:
  _ProfileCard(const LlmProfileEntry& profile, bool active, const QString& activeModel, QWidget* parent = nullptr);
  [[nodiscard]] const LlmProfileEntry& profile() const { return profile_; }
  [[nodiscard]] bool active() const { return active_; }
  [[nodiscard]] QStringList tags() const;
  [[nodiscard]] QPushButton* useButton() const { return use_; }
  [[nodiscard]] QToolButton* menuButton() const { return menu_; }
  [[nodiscard]] QString urlText() const;
  [[nodiscard]] QString modelText() const;

 signals:
  void activateRequested();
  void editRequested();
  void removeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restyle();
  LlmProfileEntry profile_;
  bool active_;
  QLabel* name_;
  QLabel* badge_ = nullptr;
  QLabel* url_;
  QLabel* model_ = nullptr;
  QPushButton* use_ = nullptr;
  QToolButton* menu_;
};

/// A catalogue entry in the provider picker: name and blurb, dimmed with a check when a
/// profile of it exists already.
class _ProviderTile : public QAbstractButton {
  Q_OBJECT
 public:
  _ProviderTile(const _ProviderDef& def, bool configured, QWidget* parent = nullptr);
  [[nodiscard]] const _ProviderDef& def() const { return def_; }
  [[nodiscard]] bool configured() const { return configured_; }
  [[nodiscard]] QSize sizeHint() const override { return {250, 96}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  _ProviderDef def_;
  bool configured_;
};

/// The catalogue as a grid of two columns; every tile, configured or not, can be picked.
class _ProviderPickerSheet : public QWidget {
  Q_OBJECT
 public:
  _ProviderPickerSheet(const QSet<QString>& existingKeys, QWidget* parent = nullptr);
  [[nodiscard]] QList<_ProviderTile*> tiles() const { return tiles_; }

 signals:
  void picked(const hv::_ProviderDef& def);

 private:
  QList<_ProviderTile*> tiles_;
};

/// What the list shows without any profile, with "Add Provider".
class _EmptyState : public QWidget {
  Q_OBJECT
 public:
  explicit _EmptyState(QWidget* parent = nullptr);
  [[nodiscard]] QPushButton* addButton() const { return add_; }

 signals:
  void addRequested();

 private:
  QPushButton* add_;
};

}  // namespace hv::settings_views

namespace hv {

/// How the LLM providers section is made.
struct LlmSettingsPageOptions {
  /// Set by the settings page that hosts it; the page looks the same either way.
  bool embedded = true;
  LlmProfilesDeps deps;
};

/// The user's LLM provider profiles: which one is in use, activating and removing them,
/// and the form that adds or edits one. The active profile is mirrored on this computer
/// (see LlmProfilesDeps) for the composer and the autopilot calls.
class LlmSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit LlmSettingsPage(LlmSettingsPageOptions options = {}, QWidget* parent = nullptr);

  [[nodiscard]] settings_views::_Pane pane() const { return pane_; }
  [[nodiscard]] bool loading() const { return loading_; }
  [[nodiscard]] const QList<LlmProfileEntry>& profiles() const { return profiles_; }
  [[nodiscard]] std::optional<QString> activeProvider() const { return activeProvider_; }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
  /// Why the list may be out of date; empty when it is not.
  [[nodiscard]] QString notice() const;
  [[nodiscard]] QList<settings_views::_ProfileCard*> cards() const;
  [[nodiscard]] settings_views::_ConfigSheet* sheet() const { return sheet_; }
  [[nodiscard]] settings_views::_ProviderPickerSheet* picker() const;
  [[nodiscard]] settings_views::_EmptyState* emptyState() const;
  [[nodiscard]] QPushButton* addButton() const { return add_; }
  [[nodiscard]] QToolButton* backButton() const { return back_; }

  QCoro::Task<void> _load();
  QCoro::Task<void> _activate(LlmProfileEntry profile);
  QCoro::Task<void> _delete(LlmProfileEntry profile);
  void _openAdd();
  void _openEdit(const _ProviderDef& def, std::optional<LlmProfileEntry> profile);
  void _showList();

 signals:
  /// A load ended (its results are on show).
  void loaded();

 private:
  void render();
  void restyle();
  [[nodiscard]] QSet<QString> existingKeys() const;
  [[nodiscard]] QWidget* makeListBody();

  LlmSettingsPageOptions options_;
  QList<LlmProfileEntry> profiles_;
  std::optional<QString> activeProvider_;
  std::optional<QString> activeModel_;
  bool loading_ = true;
  bool refreshed_ = true;
  int loadGeneration_ = 0;
  settings_views::_Pane pane_ = settings_views::_Pane::list;
  std::optional<_ProviderDef> pickedDef_;
  std::optional<LlmProfileEntry> editing_;

  QToolButton* back_;
  QLabel* title_;
  QLabel* subtitle_;
  QToolButton* refresh_;
  QPushButton* add_;
  QLabel* notice_;
  QPointer<QWidget> body_;
  QPointer<settings_views::_ConfigSheet> sheet_;
};

}  // namespace hv
