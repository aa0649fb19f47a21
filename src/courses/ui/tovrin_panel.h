#pragma once

#include "courses/lesson_generation.h"
#include "courses/tovrin_cubit.h"
#include "courses/ui/topic_content_viewer.h"

#include <QMap>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hv {

class Clock;
class CourseListModel;
class CourseListView;
class TimerHandle;

/// The course tab of a project: its courses with their outlines, its standalone topics,
/// "Generate" for planned topics that have no lesson yet, and the open lesson. While the
/// tab is shown it refreshes every 5 s as long as something is generating.
class TovrinPanel : public QWidget {
  Q_OBJECT
 public:
  /// `lists` becomes a child of the panel; the panel starts no load of its own. The lesson
  /// viewer reaches the chat, the project folder and the desktop through `viewer`.
  TovrinPanel(TovrinCubit* lists, bool isDark, bool active, Clock& clock, TopicViewerServices viewer = {},
              QWidget* parent = nullptr);
  ~TovrinPanel() override;

  /// Whether the course tab is the visible tab; becoming visible refreshes once.
  void setActive(bool active);

  [[nodiscard]] TovrinCubit& lists() const { return *lists_; }
  [[nodiscard]] LessonGeneration& generations() const { return *generations_; }
  [[nodiscard]] CourseListView* listView() const { return list_; }
  [[nodiscard]] CourseListModel* listModel() const { return model_; }
  /// The topic shown instead of the list; none while the list shows.
  [[nodiscard]] std::optional<QString> openTopicId() const;
  /// The lesson viewer of the open topic, else null.
  [[nodiscard]] TopicContentViewer* viewer() const { return viewer_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restyle();
  void render();
  void renderList();
  void renderTopic();
  /// How a row was acted on: Return/Enter/Space, a click on the row, or its text button.
  enum class RowAction { Keyboard, Click, Button };
  void actOn(const QModelIndex& index, RowAction how);
  void openTopic(const QString& topicId);
  void closeTopic();
  void loadCourseDetail(const QString& courseId);
  void refresh();
  void _maybePoll();

  TovrinCubit* lists_;
  LessonGeneration* generations_;
  bool isDark_;
  bool active_;
  Clock& clock_;
  std::unique_ptr<TimerHandle> poll_;
  std::optional<TovrinTopic> openTopic_;
  QMap<QString, TovrinCourse> details_;
  QSet<QString> detailsLoading_;
  QSet<QString> expanded_;

  QLabel* school_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QLabel* emptyIcon_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* spinnerPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  CourseListView* list_ = nullptr;
  CourseListModel* model_ = nullptr;
  QWidget* topicPage_ = nullptr;
  QPushButton* back_ = nullptr;
  QVBoxLayout* topicBody_ = nullptr;
  TopicContentViewer* viewer_ = nullptr;
  TopicViewerServices viewerServices_;
};

}  // namespace hv
