#pragma once

#include "chat_window/chat_view_deps.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QStackedLayout;

namespace hv {

class AgentsCubit;
class ChatCubit;
class ChatInputField;
class ChatLists;
class ContextIndicatorWidget;
class FloatingInputSwitch;
class ProjectIndexingTracker;
class ProjectLinker;
class SettingsCubit;
class TranscriptModel;

/// Rings `area` of `widget` in the theme's focus look (areas without a control of their own).
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRect& area);

/// The signed-in user's names, for the greeting.
struct ChatUserNames {
  QString displayName;
  QString email;
};

/// The name the greeting uses: the first word of the display name, else the part of the
/// e-mail address before the at sign, else nothing.
[[nodiscard]] QString greetingName(const std::optional<ChatUserNames>& user);
/// "Hi, Ada 👋", or "Hi there 👋" without a name.
[[nodiscard]] QString greetingTitle(const QString& name);

/// What the chat window reads.
struct ChatWidgetContainers {
  ChatCubit& chat;
  AgentsCubit& agents;
  /// "showContextIndicator" and, when given, "floatingInputMode" (the composer floats).
  SettingsCubit* settings = nullptr;
  /// The signed-in user's uid ("" when signed out): their messages are the user's.
  std::function<QString()> userId;
  /// The signed-in user's names; none when signed out.
  std::function<std::optional<ChatUserNames>()> userNames;
  /// Folders dropped on the composer are linked here and followed by `indexing`.
  ProjectLinker* projects = nullptr;
  ProjectIndexingTracker* indexing = nullptr;
};

/// The greeting of an empty chat: "Hi, <name> 👋" and "How can I help you today?".
class ChatIntro : public QWidget {
  Q_OBJECT
 public:
  explicit ChatIntro(const QString& name, QWidget* parent = nullptr);
  void setName(const QString& name);
  [[nodiscard]] QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QLabel* title_;
};

/// The chat window: the transcript of the current conversation (a loading screen while a
/// past chat loads, the greeting for an empty chat, else the message list) and, when
/// docked, the context gauge and the composer under it. Floating (the focused chat of a
/// workspace), the list draws answers full width and the composer floats elsewhere.
class ChatWidget : public QWidget {
  Q_OBJECT
 public:
  ChatWidget(ChatWidgetContainers containers, bool floating, ChatViewDeps deps = {}, QWidget* parent = nullptr);
  ~ChatWidget() override;

  /// None when floating.
  [[nodiscard]] ChatInputField* composer() const { return composer_; }
  /// Follows "floatingInputMode"; none without settings or when floating.
  [[nodiscard]] FloatingInputSwitch* floatingSwitch() const { return floatingSwitch_; }
  /// The area over which the transcript shows (the floating composer lies over it).
  [[nodiscard]] QWidget* transcript() const { return body_; }
  /// Every message of the chat, in order (the list shows a choice of them).
  [[nodiscard]] TranscriptModel* transcriptModel() const { return model_; }
  [[nodiscard]] ContextIndicatorWidget* contextIndicator() const { return context_; }
  /// The message list (shown while the chat has messages).
  [[nodiscard]] ChatLists* list() const { return list_; }
  [[nodiscard]] ChatIntro* intro() const { return intro_; }
  /// "loading", "intro" or "list".
  [[nodiscard]] QString shownPage() const;

  /// Puts a waiting prefill into the composer (see ChatCubit::composerPrefill).
  void _applyPrefill();

 private:
  void chatWindow();
  void openSettings(const QString& section);

  ChatWidgetContainers c_;
  bool floating_;
  ChatViewDeps deps_;
  TranscriptModel* model_;
  QWidget* body_;
  QStackedLayout* pages_;
  QWidget* loading_;
  ChatIntro* intro_;
  ChatLists* list_;
  QWidget* contextRow_ = nullptr;
  ContextIndicatorWidget* context_;
  ChatInputField* composer_ = nullptr;
  FloatingInputSwitch* floatingSwitch_ = nullptr;
};

}  // namespace hv
