#pragma once

#include "meetings/agent_group_models.h"
#include "models/agent_info.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class AgentGroupCubit;
class AgentsCubit;
class FlowLayout;
class ProgressRing;
class SwitchButton;

/// What the group builder is given.
struct GroupBuilderArgs {
  /// The group to edit; none creates a new one.
  std::optional<AgentGroup> group;
  /// Leaves without saving.
  std::function<void()> onBack;
  /// Called with the group as the service returned it after a save.
  std::function<void(const AgentGroup&)> onSaved;
  /// The open project; sent when a group is created.
  QString projectId;
  AgentGroupCubit* groups = nullptr;
  AgentsCubit* agents = nullptr;
};

/// The rounds stepper: a minus box, the value in bold, a plus box; each box is enabled
/// only while the value can move that way.
class _RoundsSpinner : public QWidget {
  Q_OBJECT
 public:
  _RoundsSpinner(int value, int min, int max, QWidget* parent = nullptr);
  void setValue(int value);
  [[nodiscard]] int value() const { return value_; }
  [[nodiscard]] QToolButton* minusButton() const { return minus_; }
  [[nodiscard]] QToolButton* plusButton() const { return plus_; }

 signals:
  void changed(int value);

 private:
  void render();
  int value_;
  int min_;
  int max_;
  QToolButton* minus_;
  QLabel* label_;
  QToolButton* plus_;
};

/// A rounded chip tinted with the agent's colour: its icon and label (cut at 20
/// characters). Pressing it adds the agent; dragging it carries the agent, the chip in
/// place dimmed to 30 %.
class _AgentChip : public QAbstractButton {
  Q_OBJECT
 public:
  _AgentChip(AgentInfo agent, QWidget* parent = nullptr);
  [[nodiscard]] const AgentInfo& agent() const { return agent_; }
  [[nodiscard]] bool isDragging() const { return dragging_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  AgentInfo agent_;
  QColor color_;
  QPoint pressPos_;
  bool dragging_ = false;
};

/// The form that creates or edits an agent group: name, description, rounds and
/// auto-trigger, templates (new groups only), the user's own agents to pick from by tap
/// or drag, the members in speaking order, topic templates and tags.
class GroupBuilderPanel : public QWidget {
  Q_OBJECT
 public:
  explicit GroupBuilderPanel(GroupBuilderArgs args, QWidget* parent = nullptr);
  ~GroupBuilderPanel() override;

  /// The group it is given now; whether it edits follows it. The fields keep what the
  /// user typed.
  void setGroup(std::optional<AgentGroup> group);
  [[nodiscard]] bool _isEditing() const { return args_.group.has_value(); }
  /// Validates, then saves through the group container.
  void _submit();

  // Inputs, as the user would change them.
  void applyTemplate(int index);
  /// A tap on an agent chip, or an agent dropped on the members.
  void addMember(const QString& agentName);
  void removeMember(const QString& agentName);
  void moveMember(int from, int to);
  void addTopic(const QString& text);
  void removeTopic(const QString& text);
  /// A tag as typed in the dialog: trimmed and lower-cased, added once.
  void addTag(const QString& typed);
  void removeTag(const QString& tag);

  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QLineEdit* nameField() const { return name_; }
  [[nodiscard]] QPlainTextEdit* descriptionField() const { return description_; }
  [[nodiscard]] QLineEdit* searchField() const { return search_; }
  [[nodiscard]] _RoundsSpinner* roundsSpinner() const { return rounds_; }
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QToolButton* backButton() const { return back_; }
  [[nodiscard]] int rounds() const;
  [[nodiscard]] bool autoTrigger() const;
  [[nodiscard]] const QStringList& members() const { return members_; }
  [[nodiscard]] const QStringList& savedTopics() const { return savedTopics_; }
  [[nodiscard]] const QStringList& tags() const { return tags_; }
  [[nodiscard]] bool saving() const { return saving_; }
  /// The templates offered (none when editing).
  [[nodiscard]] QStringList templateNames() const;
  /// The agents offered, by name, and the line shown when none is.
  [[nodiscard]] QStringList shownAgents() const;
  [[nodiscard]] QString noAgentsLine() const;
  [[nodiscard]] QList<_AgentChip*> agentChips() const;
  /// The members area, which accepts dropped agents.
  [[nodiscard]] QWidget* membersArea() const { return membersArea_; }
  [[nodiscard]] QAbstractButton* addTopicButton() const { return addTopic_; }
  [[nodiscard]] QAbstractButton* addTagButton() const { return addTag_; }

 signals:
  /// A validation message was shown.
  void messageShown(const QString& text);
  /// A save finished (`ok`: the container returned a group).
  void saveFinished(bool ok);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderTemplates();
  void renderAgents();
  void renderMembers();
  void renderTopics();
  void renderTags();
  void fixTabOrder();
  void askTopic();
  void askTag();
  void showMessage(const QString& text);

  GroupBuilderArgs args_;
  QStringList members_;
  QStringList savedTopics_;
  QStringList tags_;
  QString query_;
  bool saving_ = false;
  bool dropHover_ = false;

  QToolButton* back_;
  QLabel* title_;
  QPushButton* save_;
  ProgressRing* saveSpinner_;
  QLineEdit* name_;
  QPlainTextEdit* description_;
  _RoundsSpinner* rounds_;
  SwitchButton* auto_;
  QWidget* templatesBox_;
  FlowLayout* templatesFlow_;
  QLineEdit* search_;
  ProgressRing* agentsSpinner_;
  QWidget* agentsBox_;
  FlowLayout* agentsFlow_;
  QLabel* noAgents_;
  QLabel* membersCaption_;
  QWidget* membersArea_;
  QVBoxLayout* membersCol_;
  QLabel* dropBox_;
  QWidget* topicsBox_;
  FlowLayout* topicsFlow_;
  QAbstractButton* addTopic_ = nullptr;
  QWidget* tagsBox_;
  FlowLayout* tagsFlow_;
  QAbstractButton* addTag_ = nullptr;
  QList<_AgentChip*> chips_;
  QStringList shownAgents_;
};

}  // namespace hv
