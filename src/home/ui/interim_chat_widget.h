#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;

namespace hv {

class AgentsCubit;
class ChatCubit;
class ChatInputField;
class ContextIndicatorWidget;
class FloatingInputSwitch;
class ProjectIndexingTracker;
class ProjectLinker;
class SettingsCubit;
class TranscriptModel;

/// What the chat window reads.
struct InterimChatContainers {
  ChatCubit& chat;
  AgentsCubit& agents;
  /// When given, "floatingInputMode" floats the composer over the messages.
  SettingsCubit* settings = nullptr;
  /// The signed-in user's uid, for the floating card's last-message bar.
  std::function<QString()> userId;
  /// Folders dropped on the composer are linked here and followed by `indexing`.
  ProjectLinker* projects = nullptr;
  ProjectIndexingTracker* indexing = nullptr;
};

/// The chat window until the rich transcript exists: the chat's messages as bubbles,
/// growing as an answer streams, the status line and, unless floating, the context
/// gauge and the docked composer under them.
class InterimChatWidget : public QWidget {
  Q_OBJECT
 public:
  InterimChatWidget(InterimChatContainers containers, bool floating, QWidget* parent = nullptr);

  /// None when floating.
  [[nodiscard]] ChatInputField* composer() const { return composer_; }
  /// Follows "floatingInputMode"; none without settings or when floating.
  [[nodiscard]] FloatingInputSwitch* floatingSwitch() const { return floatingSwitch_; }
  [[nodiscard]] QListView* transcript() const { return list_; }
  [[nodiscard]] TranscriptModel* transcriptModel() const { return model_; }
  [[nodiscard]] ContextIndicatorWidget* contextIndicator() const { return context_; }

 private:
  void render();

  InterimChatContainers c_;
  TranscriptModel* model_;
  QListView* list_;
  QLabel* status_;
  ContextIndicatorWidget* context_;
  ChatInputField* composer_ = nullptr;
  FloatingInputSwitch* floatingSwitch_ = nullptr;
};

}  // namespace hv
