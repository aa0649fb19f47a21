#pragma once

#include "meetings/agent_group_models.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace hv {

class BoardMeetingCubit;
class ComposerDropArea;
class ProgressRing;

/// One context reference on its way into a meeting: its icon and title in a pill, and a
/// close button that removes it.
class _ContextRefChip : public QWidget {
  Q_OBJECT
 public:
  _ContextRefChip(ProjectContextRef ref, std::function<void()> onRemove, QWidget* parent = nullptr);
  [[nodiscard]] const ProjectContextRef& ref() const { return ref_; }
  [[nodiscard]] QToolButton* removeButton() const { return remove_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProjectContextRef ref_;
  QToolButton* remove_;
};

/// A picked agent group waiting for its topic: the group and its members, and a composer
/// that takes the topic, the names of files dropped from the desktop (nothing is read or
/// uploaded) and project items dragged inside the window as context references. Enter or
/// the start button hands topic and references to the meeting container once.
class GroupPendingView : public QWidget {
  Q_OBJECT
 public:
  GroupPendingView(AgentGroup group, BoardMeetingCubit& meeting, std::function<void()> onBack,
                   QWidget* parent = nullptr);
  ~GroupPendingView() override;

  [[nodiscard]] QLineEdit* topicField() const { return topic_; }
  [[nodiscard]] QPushButton* startButton() const { return start_; }
  [[nodiscard]] QToolButton* backButton() const { return back_; }
  /// The composer, which takes the drops.
  [[nodiscard]] QWidget* composer() const;
  [[nodiscard]] const QList<ProjectContextRef>& contextRefs() const { return contextRefs_; }
  [[nodiscard]] QList<_ContextRefChip*> chips() const;
  [[nodiscard]] bool submitting() const { return submitting_; }
  /// The hint under the chips while something is dragged over the composer; empty otherwise.
  [[nodiscard]] QString dropHint() const;
  /// The member line ("✨ … · …") as the header shows it.
  [[nodiscard]] QString memberLineText() const;

  void _addContextRef(const ProjectContextRef& ref);
  void _removeContextRef(const ProjectContextRef& ref);
  void _submit();

 private:
  friend class ComposerDropArea;
  void renderChips();
  void renderDrag();
  void chainTabs();

  AgentGroup group_;
  BoardMeetingCubit& meeting_;
  std::function<void()> onBack_;
  bool submitting_ = false;
  bool dragging_ = false;
  bool refHover_ = false;
  QList<ProjectContextRef> contextRefs_;
  QToolButton* back_;
  QLabel* headerMembers_;
  ComposerDropArea* composer_;
  QScrollArea* chipScroll_;
  QWidget* chipRow_;
  QLabel* hint_;
  QLineEdit* topic_;
  QPushButton* start_;
  ProgressRing* spinner_;
};

}  // namespace hv
