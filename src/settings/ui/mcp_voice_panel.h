#pragma once

#include "core/json.h"
#include "services/legacy_mcp/mcp_voice_client.h"
#include "settings/mcp_server_entry.h"
#include "settings/ui/voice_player.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class Clock;
class SettingsCubit;

struct McpVoicePanelOptions {
  /// Time-outs of the calls; the real clock when none.
  Clock* clock = nullptr;
  qint64 boundMs = McpVoiceClient::kBoundMs;
  /// The audio player; the real one when none.
  VoicePlayerFactory makePlayer;
};

/// The "Voice & config" block under a custom server's row: once opened it discovers the
/// server's speech tool, languages, speakers and extra settings; the user picks a voice,
/// types a sample, hears it, and saves the choice into the entry's voice settings. A
/// playground: what is saved only comes back into this panel.
class McpVoicePanel : public QWidget {
  Q_OBJECT
 public:
  McpVoicePanel(McpServerEntry entry, SettingsCubit* settings, McpVoicePanelOptions options = {},
                QWidget* parent = nullptr);
  ~McpVoicePanel() override;

  [[nodiscard]] QToolButton* header() const { return header_; }
  [[nodiscard]] bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

  // What the panel shows, for tests and screen readers.
  [[nodiscard]] bool discovered() const { return discovered_; }
  [[nodiscard]] bool discovering() const { return discovering_; }
  [[nodiscard]] bool freeText() const { return freeText_; }
  [[nodiscard]] std::optional<QString> blockingMessage() const { return blocking_; }
  [[nodiscard]] std::optional<QString> statusText() const { return status_; }
  [[nodiscard]] std::optional<QString> speechTool() const { return tool_; }
  [[nodiscard]] const QStringList& languages() const { return languages_; }
  [[nodiscard]] const QStringList& speakers() const { return speakers_; }
  [[nodiscard]] std::optional<QString> chosenLanguage() const { return language_; }
  [[nodiscard]] std::optional<QString> chosenSpeaker() const { return speaker_; }
  [[nodiscard]] bool testing() const { return testing_; }
  /// The names of the settings offered, in the schema's order.
  [[nodiscard]] QStringList _configParams() const;
  [[nodiscard]] Json _collectConfig() const;

  [[nodiscard]] QComboBox* languageBox() const { return languageBox_; }
  [[nodiscard]] QComboBox* speakerBox() const { return speakerBox_; }
  [[nodiscard]] QLineEdit* languageField() const { return languageField_; }
  [[nodiscard]] QLineEdit* speakerField() const { return speakerField_; }
  [[nodiscard]] QLineEdit* sampleField() const { return sample_; }
  /// The control of an offered setting (a QComboBox or a QLineEdit), or none.
  [[nodiscard]] QWidget* configControl(const QString& name) const;
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QPushButton* testButton() const { return test_; }

  void _onLang(const QString& language);
  void _save();

 signals:
  /// Discovery, a language's speakers or a test has ended.
  void settled();

 private:
  QCoro::Task<void> _discover();
  QCoro::Task<void> _loadSpeakers(QString language);
  QCoro::Task<void> _test();
  void _initConfigFromSaved();
  void _applySampleForLang();
  [[nodiscard]] bool _isEnglish() const;
  [[nodiscard]] McpVoiceClient client() const;
  void render();
  void buildControls();
  void fillSpeakers();
  void setStatus(std::optional<QString> text);
  void restyle();

  McpServerEntry entry_;
  QPointer<SettingsCubit> settings_;
  McpVoicePanelOptions options_;
  std::unique_ptr<VoicePlayer> player_;

  bool expanded_ = false;
  bool discovered_ = false;
  bool discovering_ = false;
  bool saving_ = false;
  bool testing_ = false;
  bool freeText_ = false;
  bool autoSample_ = true;
  std::optional<QString> blocking_;
  std::optional<QString> status_;
  std::optional<QString> tool_;
  QStringList languages_;
  QStringList speakers_;
  std::optional<QString> language_;
  std::optional<QString> speaker_;
  Json schema_ = Json::object();
  std::map<QString, std::optional<QString>> choices_;
  std::map<QString, QString> texts_;
  QString sampleText_;
  int speakersGeneration_ = 0;

  QToolButton* header_ = nullptr;
  QWidget* body_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* blockingLabel_ = nullptr;
  QWidget* controls_ = nullptr;
  QComboBox* languageBox_ = nullptr;
  QComboBox* speakerBox_ = nullptr;
  QLineEdit* languageField_ = nullptr;
  QLineEdit* speakerField_ = nullptr;
  QLineEdit* sample_ = nullptr;
  std::map<QString, QWidget*> configControls_;
  QPushButton* save_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* subtitle_ = nullptr;
};

}  // namespace hv
