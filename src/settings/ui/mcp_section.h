#pragma once

#include "settings/mcp_server_entry.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/card_dialog.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {
class SettingsCubit;
class SwitchButton;
class McpVoicePanel;
}  // namespace hv

namespace hv::settings_views {

/// The fixed description of an IDE card.
struct _IdeSpec {
  QString id;
  QString title;
  QString subtitle;
  QString emoji;
  QColor accent;
  QString urlHint;
  QStringList steps;
};
/// IntelliJ IDEA, then VS Code.
[[nodiscard]] const std::vector<_IdeSpec>& _ideSpecs();

/// Adds the servers of a pasted "mcpServers" block, each member with a "url" starting
/// with "http" under its key as name. None on success, else what the user is told.
/// Servers added before a failure stay added.
[[nodiscard]] std::optional<QString> _importFromJson(SettingsCubit& settings, const QString& text);

/// The add form's verdict on a name and URL: none when they may be saved, else the error.
[[nodiscard]] std::optional<QString> _validateNewServer(const QString& name, const QString& url);

/// An IDE's MCP endpoint: status chip and switch, the URL field with Connect or Update, and
/// the setup steps under "How to set up". The field is the section's view state: filled
/// once from the stored URL and not refilled when it changes.
class _IdeCard : public _SettingsCard {
  Q_OBJECT
 public:
  _IdeCard(_IdeSpec spec, SettingsCubit* settings, const QString& initialUrl, QWidget* parent = nullptr);
  void setEntry(std::optional<McpServerEntry> entry);

  [[nodiscard]] const _IdeSpec& spec() const { return spec_; }
  [[nodiscard]] QLineEdit* urlField() const { return url_; }
  [[nodiscard]] QPushButton* connectButton() const { return connect_; }
  [[nodiscard]] SwitchButton* toggle() const { return switch_; }
  [[nodiscard]] QAbstractButton* howToButton() const { return howTo_; }
  [[nodiscard]] QString chipText() const;
  [[nodiscard]] bool connected() const;
  [[nodiscard]] bool expanded() const { return expanded_; }
  [[nodiscard]] bool connecting() const { return connecting_; }
  [[nodiscard]] QWidget* stepsView() const { return steps_; }

  /// Stores the trimmed field text as the endpoint's URL and turns the endpoint on; a text
  /// that does not start with "http" does nothing.
  QCoro::Task<void> _connect();
  void toggleExpanded();

 private:
  void render();
  _IdeSpec spec_;
  QPointer<SettingsCubit> settings_;
  std::optional<McpServerEntry> entry_;
  bool expanded_ = false;
  bool connecting_ = false;
  _StatusChip* chip_ = nullptr;
  SwitchButton* switch_ = nullptr;
  QLineEdit* url_ = nullptr;
  QPushButton* connect_ = nullptr;
  QAbstractButton* howTo_ = nullptr;
  QWidget* steps_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
};

/// A custom or built-in server: icon, name, URL (or what the built-in tools do), switch and,
/// for a custom server, "Remove".
class _ServerRow : public QWidget {
  Q_OBJECT
 public:
  _ServerRow(McpServerEntry entry, SettingsCubit* settings, QWidget* parent = nullptr);
  void setEntry(McpServerEntry entry);
  [[nodiscard]] const McpServerEntry& entry() const { return entry_; }
  [[nodiscard]] SwitchButton* toggle() const { return switch_; }
  /// "Remove"; none for entries that cannot be removed.
  [[nodiscard]] QToolButton* removeButton() const { return remove_; }
  [[nodiscard]] QString subtitle() const;

 private:
  void render();
  McpServerEntry entry_;
  QPointer<SettingsCubit> settings_;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  SwitchButton* switch_ = nullptr;
  QToolButton* remove_ = nullptr;
};

/// The form that adds a custom server: name, SSE URL, the error, Cancel and Save.
class _AddServerForm : public QWidget {
  Q_OBJECT
 public:
  explicit _AddServerForm(QWidget* parent = nullptr);
  [[nodiscard]] QLineEdit* nameField() const { return name_; }
  [[nodiscard]] QLineEdit* urlField() const { return url_; }
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  /// The error on show; empty when none.
  [[nodiscard]] QString errorText() const;
  void setError(const std::optional<QString>& error);
  void clear();

 signals:
  void saveRequested();
  void cancelRequested();

 private:
  QLineEdit* name_;
  QLineEdit* url_;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* save_;
};

/// One capability of the desktop access: icon, label, badge, description and switch (no
/// switch without a change action).
class _CapRow : public QWidget {
  Q_OBJECT
 public:
  _CapRow(GlyphIcon icon, const QString& label, const QString& badge, const QString& description,
          QWidget* parent = nullptr);
  void setValue(bool on, bool changeable);
  [[nodiscard]] SwitchButton* toggle() const { return switch_; }
  [[nodiscard]] QString label() const { return label_; }

 signals:
  void changed(bool on);

 private:
  GlyphIcon glyph_;
  QString label_;
  QLabel* icon_;
  QLabel* title_;
  SwitchButton* switch_;
};

/// What the bridge may do on this machine: Read, Write and Execute, with a warning while
/// Write or Execute is on. A change goes to the settings, which restart the bridge.
class _DesktopAccessCard : public _SettingsCard {
  Q_OBJECT
 public:
  _DesktopAccessCard(SettingsCubit* settings, QWidget* parent = nullptr);
  void setEntry(std::optional<McpServerEntry> entry);
  [[nodiscard]] bool active() const;
  [[nodiscard]] QString pillText() const;
  [[nodiscard]] _CapRow* row(DesktopCapability capability) const;
  [[nodiscard]] bool warningShown() const;

  /// The flags that turning `capability` to `on` asks for.
  [[nodiscard]] static std::array<bool, 3> flagsAfter(const DesktopCapabilities& current, DesktopCapability capability,
                                                      bool on);

 private:
  void render();
  QPointer<SettingsCubit> settings_;
  std::optional<McpServerEntry> entry_;
  QLabel* pill_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* icon_ = nullptr;
  std::map<DesktopCapability, _CapRow*> rows_;
  QWidget* warning_ = nullptr;
};

/// The paste-JSON dialog: the example, a seven-line field and the last import message as
/// its error. "Import" closes it only when the import succeeded.
class _PasteJsonDialog : public CardDialog {
  Q_OBJECT
 public:
  using Importer = std::function<std::optional<QString>(const QString& text)>;
  _PasteJsonDialog(Importer importer, QWidget* parent = nullptr);
  [[nodiscard]] QPlainTextEdit* field() const { return field_; }
  [[nodiscard]] QPushButton* importButton() const { return import_; }
  [[nodiscard]] QString errorText() const;
  void runImport();

 private:
  Importer importer_;
  QPlainTextEdit* field_;
  QLabel* error_;
  QPushButton* import_ = nullptr;
};

/// "MCP servers & IDEs": the two IDE endpoints, the user's own servers with their voice
/// panels, the add form and the JSON import, the built-in tools and the desktop access.
/// All of it is entries of the settings' server list; the section follows every new state.
class _McpSection : public QWidget {
  Q_OBJECT
 public:
  explicit _McpSection(SettingsCubit* settings, QWidget* parent = nullptr);

  [[nodiscard]] _IdeCard* ideCard(const QString& id) const;
  /// The custom rows, then the built-in ones, in list order.
  [[nodiscard]] QList<_ServerRow*> customRows() const;
  [[nodiscard]] QList<_ServerRow*> builtInRows() const;
  [[nodiscard]] McpVoicePanel* voicePanel(const QString& id) const;
  [[nodiscard]] bool emptyLineShown() const;
  [[nodiscard]] _AddServerForm* addForm() const { return form_; }
  [[nodiscard]] bool addFormShown() const { return formShown_; }
  [[nodiscard]] QPushButton* addServerButton() const { return addButton_; }
  [[nodiscard]] QPushButton* pasteJsonButton() const { return pasteButton_; }
  [[nodiscard]] _DesktopAccessCard* desktopCard() const { return desktop_; }

  void _submitAddCustom();
  void _cancelAdd();
  /// Opens the import dialog (window-modal over the section) and returns it.
  _PasteJsonDialog* _showPasteJsonDialog();

 private:
  void render();
  void showForm(bool shown);
  QPointer<SettingsCubit> settings_;
  std::vector<_IdeCard*> ideCards_;
  QVBoxLayout* customList_ = nullptr;
  QVBoxLayout* builtInList_ = nullptr;
  QLabel* empty_ = nullptr;
  std::map<QString, QWidget*> customCards_;
  std::map<QString, _ServerRow*> rowById_;
  std::map<QString, QString> urlById_;
  std::map<QString, QWidget*> builtInCards_;
  _AddServerForm* form_ = nullptr;
  QWidget* buttons_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* pasteButton_ = nullptr;
  _DesktopAccessCard* desktop_ = nullptr;
  bool formShown_ = false;
};

}  // namespace hv::settings_views
