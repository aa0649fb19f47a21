#pragma once

#include "chat/attachment_draft.h"
#include "chat/attachment_intake.h"
#include "core/observable.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;

class QVBoxLayout;
class QKeyEvent;

namespace hv {

class AttachmentChipsRow;
class ComposerSetupPanel;
class ComposerTextBox;
class ModeMenuButton;
class PinnedPathBar;

/// The slice of the chat's state the composer shows.
struct ComposerChatView {
  std::optional<QString> activeStreamId;
  /// A send is running (possibly before its stream id is known): the button offers Stop.
  bool sending = false;
  bool planMode = false;
  bool learnMode = false;
  bool thinkingEnabled = true;
  /// The chat's agent; when empty, `agentsSelectedName` (the agents list's selection).
  std::optional<QString> selectedAgentName;
  std::optional<QString> agentsSelectedName;
  std::optional<QString> sessionId;
  QList<AttachmentDraft> attachments;
  QList<ProjectContextRef> contextRefs;
  std::optional<QString> pinnedHostPath;

  bool operator==(const ComposerChatView&) const = default;
};

/// How a host places the composer.
struct ChatInputOptions {
  /// In the floating card: floating control bar, pinned path bar under the setup panel.
  bool floating = false;
  /// Shown above the text row (the floating card's last-message bar).
  QWidget* headerBar = nullptr;
  /// Shown left of the text box (the floating card's "New chat" chip).
  QWidget* leadingChip = nullptr;
  /// Floating control bar only: after the microphone.
  QList<QWidget*> extraLeadingControls;
  /// Floating control bar only: before the setup toggle.
  QList<QWidget*> extraTrailingControls;
};

/// The hint of the text box for an agent: "Type a message…" for the chat agent (or none),
/// fixed hints for the built-in agents, else "Chat with " + the name in title case + "…".
[[nodiscard]] QString agentHint(const std::optional<QString>& agentName);

/// The chat composer: the growing text box with the send or stop button, the chips of
/// what goes with the next message, the pinned folder, and the control bar (attach,
/// microphone, mode, setup panel with mode and thinking). It renders a ComposerChatView
/// and reports every action as an intent; ChatInputBinding ties it to the chat.
class ChatInputField : public QWidget {
  Q_OBJECT
 public:
  /// Loads the provider and model lists for a composer and returns its effective model
  /// (installed once by the provider and model pickers).
  using ModelListLoader = std::function<QCoro::Task<std::optional<QString>>(ChatInputField&)>;

  explicit ChatInputField(ChatInputOptions options = {}, QWidget* parent = nullptr);
  ~ChatInputField() override;

  /// Bumped by the LLM settings screens after they change provider or model
  /// preferences; every live composer reloads its lists.
  [[nodiscard]] static Observable<int>& prefsChangedNotifier();
  /// The effective model of the last successful load (also set by the LLM settings).
  [[nodiscard]] static Observable<std::optional<QString>>& globalModelNotifier();
  /// Installs the loader of the provider and model lists for composers created later.
  /// Without one, a composer's first load ends at once with no lists.
  static void setModelListLoader(ModelListLoader loader);

  /// Shows this chat state.
  void setChat(const ComposerChatView& view);
  [[nodiscard]] const ComposerChatView& chat() const { return view_; }

  /// The selected model id; none before a load.
  [[nodiscard]] std::optional<QString> selectedModel() const { return selectedModel_; }
  void setSelectedModel(std::optional<QString> model) { selectedModel_ = std::move(model); }
  /// The first load of the lists is over: the control bar and setup panel may show.
  [[nodiscard]] bool modelsLoaded() const { return !loadingModels_; }
  /// Places the provider and model pickers in the setup panel (null hides a row).
  void setPickers(QWidget* providerPicker, QWidget* modelPicker);
  /// The place of the microphone button in the control bar.
  [[nodiscard]] QWidget* micSlot() const { return micSlot_; }

  /// Where dropped folders go (linked as a project and pinned); without one they are
  /// skipped with a log line.
  void setFolderDropHandler(FolderDropHandler handler) { folderDrop_ = std::move(handler); }
  /// Stands in for the background image worker (tests).
  void setImageNormalizer(ImageNormalizerRun run) { normalize_ = std::move(run); }

  // ---- Parts, for hosts and tests ---------------------------------------------------
  [[nodiscard]] ComposerTextBox* textBox() const { return textBox_; }
  [[nodiscard]] QToolButton* sendButton() const { return sendButton_; }
  [[nodiscard]] QToolButton* attachButton() const { return attachButton_; }
  [[nodiscard]] QToolButton* setupToggle() const { return setupToggle_; }
  [[nodiscard]] QWidget* controlBar() const { return controlBar_; }
  /// The docked control bar's mode badge (shown in plan and learn mode).
  [[nodiscard]] QToolButton* modeBadge() const { return modeBadge_; }
  [[nodiscard]] ModeMenuButton* modeMenu() const { return modeMenu_; }
  [[nodiscard]] ComposerSetupPanel* setupPanel() const { return setupPanel_; }
  [[nodiscard]] AttachmentChipsRow* chipsRow() const { return chipsRow_; }
  [[nodiscard]] PinnedPathBar* pinnedPathBar() const { return pinnedBar_; }
  [[nodiscard]] QLabel* dropHint() const { return dropHint_; }
  [[nodiscard]] bool isCompact() const { return compact_; }
  [[nodiscard]] bool isSetupOpen() const { return setupOpen_; }
  [[nodiscard]] bool isDragOver() const { return dragOver_; }
  [[nodiscard]] bool isStreaming() const;

  /// Ends the running open/close and drag-border animations at their end state.
  void finishAnimations();

  /// Sends the trimmed text (nothing happens when it is blank) and clears the box.
  void sendMessage();
  /// Attaches the supported files, else the image, on the clipboard (Control+V).
  QCoro::Task<void> attachFromClipboard();
  /// Opens the file picker and attaches what is picked.
  void pickFiles();
  /// Attaches dropped paths: files become drafts, folders go to the folder handler.
  QCoro::Task<void> handleFileDrop(QStringList paths);

 signals:
  /// The user sent `text` (trimmed) with the selected model ("" when none).
  void sendRequested(const QString& text, const QString& model);
  /// The stop button was pressed while an answer streams.
  void stopRequested();
  /// A draft was made by picking, dropping or pasting, or dropped from inside the window.
  void attachmentAdded(const hv::AttachmentDraft& draft);
  /// A context reference was dropped on the composer.
  void contextRefAdded(const hv::ProjectContextRef& ref);
  void removeAttachmentRequested(int index);
  void removeContextRefRequested(int index);
  /// A mode ("chat", "plan", "learn") was chosen.
  void modeSelected(const QString& mode);
  /// The thinking switch was flipped.
  void thinkingToggleRequested();
  /// The pinned folder's close icon was clicked.
  void unpinRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Hover { None, Files, Draft, Ref };
  bool handleKey(QKeyEvent* event);
  void buildLayout();
  QWidget* buildControlBar();
  void render();
  void restyle();
  void updateCompact();
  void setSetupOpen(bool open);
  void setHover(Hover hover);
  void startModelLoad();
  AttachmentSink sink();

  ChatInputOptions options_;
  ComposerChatView view_;
  std::optional<QString> selectedModel_;
  bool loadingModels_ = true;
  bool setupOpen_ = false;
  bool dragOver_ = false;
  bool compact_ = false;
  Hover hover_ = Hover::None;
  double borderProgress_ = 0;
  double setupProgress_ = 0;
  bool panelTarget_ = false;
  FolderDropHandler folderDrop_;
  ImageNormalizerRun normalize_ = startNormalizeForVision;

  PinnedPathBar* pinnedBar_ = nullptr;
  AttachmentChipsRow* chipsRow_ = nullptr;
  QLabel* dropHint_ = nullptr;
  QWidget* setupHolder_ = nullptr;
  ComposerSetupPanel* setupPanel_ = nullptr;
  QVariantAnimation* setupAnimation_ = nullptr;
  QVariantAnimation* borderAnimation_ = nullptr;
  ComposerTextBox* textBox_ = nullptr;
  QToolButton* sendButton_ = nullptr;
  QWidget* controlBar_ = nullptr;
  QToolButton* attachButton_ = nullptr;
  QWidget* micSlot_ = nullptr;
  QToolButton* modeBadge_ = nullptr;
  ModeMenuButton* modeMenu_ = nullptr;
  QToolButton* setupToggle_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace hv
