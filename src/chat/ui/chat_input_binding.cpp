#include "chat/ui/chat_input_binding.h"

#include "chat/chat_cubit.h"
#include "chat/folder_drop.h"
#include "chat/ui/composer_text_box.h"

namespace hv {

ComposerChatView ChatInputBinding::viewOf(const ChatRepository& repo, const AgentsState& agents,
                                          const std::optional<QString>& pinnedHostPath) {
  ComposerChatView view;
  view.activeStreamId = repo.activeStreamId;
  view.sending = repo.displayIndicator;
  view.planMode = repo.planMode;
  view.learnMode = repo.learnMode;
  view.thinkingEnabled = repo.thinkingEnabled;
  view.selectedAgentName = repo.selectedAgentName;
  if (const auto* loaded = std::get_if<AgentsLoaded>(&agents); loaded && loaded->selected)
    view.agentsSelectedName = loaded->selected->agentName;
  view.sessionId = repo.sessionId;
  view.attachments = repo.attachments;
  view.contextRefs = repo.contextRefs;
  view.pinnedHostPath = pinnedHostPath;
  return view;
}

bool ChatInputBinding::awaitingStreamId(const ChatRepository& repo) {
  return repo.displayIndicator && (!repo.activeStreamId || repo.activeStreamId->isEmpty());
}

ChatInputBinding::ChatInputBinding(ChatInputField& field, ChatCubit& chat, AgentsCubit& agents, Options options)
    : QObject(&field), field_(&field), chat_(&chat), agents_(&agents) {
  connect(&chat, &CubitBase::changed, this, &ChatInputBinding::render);
  connect(&agents, &CubitBase::changed, this, &ChatInputBinding::render);
  connect(&chat.pinnedHostPathNotifier, &ObservableBase::changed, this, &ChatInputBinding::render);

  // Intents. The chat may be closed before the composer goes: every call checks.
  connect(&field, &ChatInputField::sendRequested, this, [this](const QString& text, const QString&) {
    if (chat_) (void)chat_->sendMessageToCloud(text);
  });
  connect(&field, &ChatInputField::stopRequested, this, [this] {
    if (chat_) (void)chat_->stopCurrentStream();
  });
  connect(&field, &ChatInputField::attachmentAdded, this, [this](const AttachmentDraft& draft) {
    if (chat_) chat_->addAttachment(draft);
  });
  connect(&field, &ChatInputField::contextRefAdded, this, [this](const ProjectContextRef& ref) {
    if (chat_) chat_->addContextRef(ref);
  });
  connect(&field, &ChatInputField::removeAttachmentRequested, this, [this](int index) {
    if (chat_) chat_->removeAttachment(index);
  });
  connect(&field, &ChatInputField::removeContextRefRequested, this, [this](int index) {
    if (chat_) chat_->removeContextRef(index);
  });
  connect(&field, &ChatInputField::modeSelected, this, [this](const QString& mode) {
    if (chat_) chat_->setMode(mode);
  });
  connect(&field, &ChatInputField::thinkingToggleRequested, this, [this] {
    if (chat_) chat_->toggleThinking();
  });
  connect(&field, &ChatInputField::unpinRequested, this, [this] {
    if (chat_) chat_->setPinnedHostPath(std::nullopt);
  });

  if (options.projects != nullptr) {
    QPointer<ChatCubit> chatRef(&chat);
    QPointer<ChatInputField> fieldRef(&field);
    const FolderDropTargets targets{
        .projects = options.projects,
        .indexing = options.indexing,
        .pin =
            [chatRef](const QString& path) {
              if (chatRef) chatRef->setPinnedHostPath(path);
            },
        .stillShown = [fieldRef] { return fieldRef && fieldRef->isVisible(); },
    };
    field.setFolderDropHandler([targets](QString path) { return linkDroppedFolder(std::move(path), targets); });
  }

  if (options.takesPrefill) {
    connect(&chat.composerPrefill, &ObservableBase::changed, this, &ChatInputBinding::takePrefill);
    takePrefill();
  }
  render();
}

void ChatInputBinding::render() {
  if (!field_ || !chat_ || !agents_) return;
  const ChatRepository& repo = chat_->getStateRepo();
  field_->setChat(viewOf(repo, agents_->state(), chat_->pinnedHostPath()));
  // Only the text box waits for the stream id; Stop stays within reach.
  field_->textBox()->setAttribute(Qt::WA_TransparentForMouseEvents, awaitingStreamId(repo));
}

void ChatInputBinding::takePrefill() {
  if (!field_ || !chat_) return;
  // A composer put away (the docked one in floating-input mode) leaves the text to the
  // one the user sees.
  if (field_->isHidden() && field_->testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
  const std::optional<QString> text = chat_->composerPrefill.value();
  if (!text || text->isEmpty()) return;
  ComposerTextBox* box = field_->textBox();
  box->setPlainText(*text);
  box->moveCursor(QTextCursor::End);
  chat_->composerPrefill.set(std::nullopt);
  if (field_->isVisible()) box->setFocus();
}

}  // namespace hv
