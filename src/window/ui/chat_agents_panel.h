#pragma once

#include "window/ui/chat_surface_panel.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace hv {

class ChatHistoryCubit;
class ChatHistorySurface;

/// One tile of the side panel's rail: an icon with its label as tool tip, tinted while
/// its surface shows.
class RailIcon : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Glyph { Chat, History };
  RailIcon(Glyph glyph, const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  [[nodiscard]] bool isSelected() const { return selected_; }
  [[nodiscard]] QSize sizeHint() const override { return {44, 42}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  bool selected_ = false;
};

/// The right-hand column of the window: the chat surface or the history surface beside
/// a narrow rail of two icons. Tapping the shown surface's icon collapses the panel;
/// bringing the history forward reloads its first page. A meeting that starts or waits
/// for its topic, and the planner signal, bring the chat forward (the signal also
/// switches the chat to the planner).
class ChatAgentsPanel : public QWidget {
  Q_OBJECT
 public:
  ChatAgentsPanel(ChatPanelContainers containers, ChatHistoryCubit& history, std::function<void()> onCollapse,
                  QWidget* parent = nullptr);

  /// 0: chat, 1: history.
  [[nodiscard]] int mode() const { return mode_; }
  [[nodiscard]] bool built(int surface) const { return built_.contains(surface); }
  [[nodiscard]] ChatSurfacePanel* chatSurface() const { return chat_; }
  /// None until the history was first shown.
  [[nodiscard]] ChatHistorySurface* historySurface() const;
  [[nodiscard]] RailIcon* railIcon(int index) const { return index == 0 ? chatIcon_ : historyIcon_; }

  /// What a tap on the rail's icon `index` does.
  void switchTo(int index);

 private:
  void showSurface(int index);
  void onMeeting();
  void onPlanner();

  ChatPanelContainers c_;
  ChatHistoryCubit& history_;
  std::function<void()> onCollapse_;
  int mode_ = 0;
  QSet<int> built_{0};
  QStackedWidget* stack_;
  ChatSurfacePanel* chat_;
  QWidget* filler_;
  QPointer<ChatHistorySurface> historySurface_;
  RailIcon* chatIcon_;
  RailIcon* historyIcon_;
};

}  // namespace hv
