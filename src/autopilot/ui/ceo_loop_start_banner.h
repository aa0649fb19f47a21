#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace hv {

class ApiException;
class ProgressRing;
class ProjectCubit;
struct ProjectDetailLoaded;

/// The reasons a refused start lists: the "issues" list of the reply's JSON object body,
/// each element written as text (a number as its digits), in order. None when the body
/// is not a JSON object or its "issues" is not a list.
[[nodiscard]] std::optional<QStringList> notReadyIssues(const QString& body);

/// Whether a failed start is the service saying the project is not ready yet: a 4xx reply
/// other than 401, 403 and 404 whose body holds an "issues" list. Every other failure
/// (sign-in, a missing project, a service fault, the network) is reported as it is.
[[nodiscard]] bool isNotReadyRefusal(const ApiException& error);

/// A one-line invitation to start the project's autopilot, shown above the timeline and
/// the plans while the autopilot is idle. "Start Autopilot" posts the start through the
/// app-wide project container, which then refreshes the project: a status other than
/// idle takes the banner away. A refusal because the project is not ready lists the
/// service's reasons in a "Project Not Ready" dialog; other failures show in a snack bar.
class _CeoLoopStartBanner : public QWidget {
  Q_OBJECT
 public:
  /// `projects` is the app-wide project container.
  _CeoLoopStartBanner(QString projectId, bool isDark, ProjectCubit* projects, QWidget* parent = nullptr);

  /// Whether a banner belongs above this project's detail: a project other than the home
  /// project whose autopilot has no status or is idle.
  [[nodiscard]] static bool shownFor(const ProjectDetailLoaded& loaded);

  /// Starts the autopilot, as the button does; a second call while one runs does nothing.
  QCoro::Task<void> startAutopilot();

  void setDark(bool isDark);
  [[nodiscard]] const QString& projectId() const { return projectId_; }
  [[nodiscard]] bool isStarting() const { return starting_; }
  [[nodiscard]] QPushButton* startButton() const { return start_; }

 signals:
  /// A snack-bar message was shown.
  void messageShown(const QString& text);
  /// The "Project Not Ready" dialog opened with these issues.
  void notReadyShown(const QStringList& issues);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void showNotReadyDialog(const QStringList& issues);
  void showMessage(const QString& text);

  QString projectId_;
  bool isDark_ = false;
  QPointer<ProjectCubit> projects_;
  bool starting_ = false;
  QLabel* icon_;
  QLabel* text_;
  QPushButton* start_;
  ProgressRing* spinner_;
};

}  // namespace hv
