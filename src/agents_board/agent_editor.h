#pragma once

#include "models/agent_draft_record.h"
#include "models/available_tool.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace hv {

class ProgressRing;
class _ChoiceChip;
class _ErrorBanner;
class _FooterBtn;
class _IconBtn;
class _SectionHeader;

/// What the agents board hands its editor.
struct AgentEditorArgs {
  /// The agent being edited; none for a new agent.
  std::optional<QString> agentName;
  /// The agent's record as the board loaded it.
  std::optional<AgentDraftRecord> draft;
  /// The board's project id, sent with a new agent.
  QString projectId;
  /// Set when the board could not load the agent and `draft` is its stand-in: the editor
  /// shows it, and a save leaves the stored sources and tools alone unless changed here.
  std::optional<QString> loadError;
  std::function<void()> onClose;
  std::function<void()> onSaved;
  std::function<void(const QString& agentName)> onDelete;
};

/// The agent editor: creates a user agent from a short description (the describe step),
/// or edits an agent's description, instruction, context sources and tools (the edit
/// step, with an AI bar that rewrites the draft from a one-line request). Shown full size
/// in place of the agents board; answers that arrive after it closed are dropped.
class _AgentEditor : public QWidget {
  Q_OBJECT
 public:
  enum class _EditorStep { describe, edit };

  /// The context sources the editor offers, in order: key, label.
  [[nodiscard]] static const QList<std::pair<QString, QString>>& _scopeLabels();

  explicit _AgentEditor(AgentEditorArgs args, QWidget* parent = nullptr);

  /// The owner hands a different agent or draft without closing the editor: nothing is
  /// read again and every field is kept; without an agent name the edit step becomes the
  /// form of a new draft.
  void setAgent(std::optional<QString> agentName, std::optional<AgentDraftRecord> draft);

  [[nodiscard]] _EditorStep step() const { return step_; }
  [[nodiscard]] bool isDirty() const { return dirty_; }
  [[nodiscard]] const QStringList& selectedSources() const { return selectedSources_; }
  [[nodiscard]] const QStringList& selectedTools() const { return selectedTools_; }
  [[nodiscard]] const QList<AvailableTool>& availableTools() const { return availableTools_; }
  /// The error banner's text of the step on show; empty when none.
  [[nodiscard]] QString errorText() const;

  // The editor's own operations (also what its buttons do).
  void _generate();
  void _save();
  void _sendAiInstruction();
  /// Asks before deleting the agent, then hands it to the owner.
  void requestDelete();
  void setAiBarShown(bool shown);

 signals:
  /// The visible state changed (step, flags, errors, selections).
  void stateChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _loadAvailableTools();
  QWidget* _buildDescribeStep();
  QWidget* _buildEditStep();
  QWidget* _buildContextScopesSection(bool inDescribe);
  QWidget* _buildToolsSection(bool inDescribe);
  void rebuildTools();
  void render();
  void setDirty();
  void toggleSource(const QString& key);
  void toggleTool(const QString& key);
  void fitInstruction();
  void close(std::function<void()> then);

  AgentEditorArgs args_;
  _EditorStep step_ = _EditorStep::describe;
  bool generating_ = false;
  std::optional<QString> describeError_;
  bool dirty_ = false;
  bool saving_ = false;
  std::optional<QString> editError_;
  bool aiBarShown_ = false;
  bool aiBusy_ = false;
  QList<AvailableTool> availableTools_;
  QStringList selectedTools_;
  QStringList selectedSources_;
  bool toolsOpen_ = true;
  bool sourcesOpen_ = true;
  bool sourcesChanged_ = false;
  bool toolsChanged_ = false;
  /// The texts the draft came with, so that a field the user emptied is sent as "".
  QString loadedDescription_;
  QString loadedInstruction_;
  /// Set once the editor handed itself back to its owner: later answers are dropped.
  bool closed_ = false;

  QStackedLayout* steps_ = nullptr;
  // Describe step.
  QWidget* describePage_ = nullptr;
  QPlainTextEdit* prompt_ = nullptr;
  _ErrorBanner* describeBanner_ = nullptr;
  QPushButton* describeCancel_ = nullptr;
  QPushButton* create_ = nullptr;
  ProgressRing* createSpinner_ = nullptr;
  // Edit step.
  QWidget* editPage_ = nullptr;
  _IconBtn* editBack_ = nullptr;
  QLabel* editTitle_ = nullptr;
  QLabel* draftTag_ = nullptr;
  _ErrorBanner* editBanner_ = nullptr;
  QLineEdit* name_ = nullptr;
  QWidget* lock_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QPlainTextEdit* instruction_ = nullptr;
  QWidget* aiBar_ = nullptr;
  QVariantAnimation* aiSlide_ = nullptr;
  QLineEdit* aiRequest_ = nullptr;
  _IconBtn* aiSend_ = nullptr;
  ProgressRing* aiSpinner_ = nullptr;
  _IconBtn* trash_ = nullptr;
  _FooterBtn* copy_ = nullptr;
  _FooterBtn* aiToggle_ = nullptr;
  _FooterBtn* save_ = nullptr;
  ProgressRing* saveSpinner_ = nullptr;
  // The sections, one set per step.
  QList<_SectionHeader*> sourceHeaders_;
  QList<_SectionHeader*> toolHeaders_;
  QList<QWidget*> sourceBodies_;
  QList<QWidget*> toolBodies_;
  QList<QList<_ChoiceChip*>> sourceChips_;
  QList<QVBoxLayout*> toolBodyLayouts_;
  QList<std::pair<QString, _ChoiceChip*>> toolChips_;
  bool promptFocused_ = false;
};

}  // namespace hv
