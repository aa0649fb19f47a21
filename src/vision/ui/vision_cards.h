#pragma once

#include "models/project_context_ref.h"
#include "models/vision_models.h"

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

/// The references that vision items carry when dragged into the chat.
[[nodiscard]] ProjectContextRef visionContextRef(const QString& projectId, const ProjectVision& vision);
[[nodiscard]] ProjectContextRef scopeContextRef(const QString& projectId, const ScopeItem& item);
[[nodiscard]] ProjectContextRef milestoneContextRef(const ProjectMilestone& milestone);

/// Drags `ref` from `source`: a raised box with the reference's title follows the
/// pointer, held where the item was grabbed.
void startContextRefDrag(QWidget* source, const ProjectContextRef& ref, QPoint grabbedAt);
/// The raised pill a dragged reference shows under the pointer: its icon and title (one
/// line, at most 260 wide), with corners of `radius`.
[[nodiscard]] QPixmap contextRefDragPixmap(QWidget* source, const ProjectContextRef& ref, double radius = 8);

/// Asks the window for the planner agent; nothing is typed into the chat.
void _openVisionAgent();

/// A card of the vision view: a rounded box in the panel colour with a header line
/// (title, optional muted subtitle, trailing controls) over its body.
class _SectionCard : public QFrame {
  Q_OBJECT
 public:
  _SectionCard(const QString& title, bool isDark, QWidget* parent = nullptr);
  void setSubtitle(const QString& subtitle);
  void addTrailing(QWidget* control);
  [[nodiscard]] QVBoxLayout* body() const { return body_; }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  QLabel* title_;
  QLabel* subtitle_;
  QHBoxLayout* trailing_;
  QVBoxLayout* body_;
};

/// The small sparkle button of a card header that asks the planner agent.
[[nodiscard]] QToolButton* _askButton(const QString& tooltip, bool isDark, QWidget* parent);
/// The "Edit" text button of a card header.
[[nodiscard]] QPushButton* _editButton(QWidget* parent);

/// What a card shows when it has nothing: icon, title, message and a button that asks
/// the planner agent.
class _AgentEmptyState : public QWidget {
  Q_OBJECT
 public:
  _AgentEmptyState(const QString& icon, const QString& title, const QString& message, const QString& action,
                   bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] QString title() const;
  [[nodiscard]] QPushButton* actionButton() const { return action_; }

 private:
  QLabel* title_;
  QPushButton* action_;
};

/// A card's part that could not be read: the error and "Retry". Shown in place of the
/// empty state, which would claim that nothing is stored.
class _ReadFailure : public QWidget {
  Q_OBJECT
 public:
  _ReadFailure(const QString& message, bool isDark, std::function<void()> onRetry, QWidget* parent = nullptr);
  [[nodiscard]] QString message() const;
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }

 private:
  QLabel* message_;
  QPushButton* retry_;
};

/// A line that can be dragged into the chat: a drag handle, an optional lead (a bullet,
/// an icon) and its text.
class _DraggableLine : public QWidget {
  Q_OBJECT
 public:
  _DraggableLine(ProjectContextRef ref, const QString& text, bool isDark, QWidget* parent = nullptr);
  /// Puts `lead` in `color` between the handle and the text.
  void setLead(const QString& lead, const QColor& color);
  /// Draws the line as a chip (the vision statement).
  void setChip(bool chip);
  [[nodiscard]] const ProjectContextRef& ref() const { return ref_; }
  [[nodiscard]] QString text() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ProjectContextRef ref_;
  bool isDark_;
  bool chip_ = false;
  QLabel* lead_;
  QLabel* text_;
  QPoint pressedAt_{-1, -1};
};

/// What the cards ask of the view that holds them.
struct VisionCardActions {
  std::function<void()> edit;
  std::function<void()> retry;
};

/// "🎯 Vision": the statement as a draggable chip and the problem, users, success and
/// constraints rows; or the empty state; or the read's failure.
[[nodiscard]] _SectionCard* _buildVisionCard(const QString& projectId, const std::optional<ProjectVision>& vision,
                                             const std::optional<QString>& failure, bool isDark,
                                             const VisionCardActions& actions, QWidget* parent);
/// "🗺️ Scope": in and out of scope (five items each at most) and open questions.
[[nodiscard]] _SectionCard* _buildScopeCard(const QString& projectId, const std::optional<ProjectScope>& scope,
                                            const std::optional<QString>& failure, bool isDark,
                                            const VisionCardActions& actions, QWidget* parent);
/// "⚙️ Tech Stack": one tag per entry.
[[nodiscard]] _SectionCard* _buildTechStackCard(const std::optional<ProjectTechStack>& stack,
                                                const std::optional<QString>& failure, bool isDark,
                                                const VisionCardActions& actions, QWidget* parent);

}  // namespace hv
