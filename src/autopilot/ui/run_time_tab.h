#pragma once

#include "autopilot/ui/canvas_report_poll.h"

#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

class CanvasReportPoll;

/// What the run-time tab is given besides its project.
struct RunTimeTabOptions {
  /// The clock of the poll; the system clock when none.
  Clock* clock = nullptr;
  /// AutopilotCanvasApi::runTime when empty.
  CanvasReportFetch fetch;
};

/// The "Run time" tab of the autopilot canvas, for administrators: where the wall-clock
/// time of the project's run went (the header, time per step kind, the longest steps,
/// unattributed gaps and blind spots). It fetches the report every 15 s while shown; a
/// failed fetch shows the admin-only note until a later one brings a report.
class RunTimeTab : public QWidget {
  Q_OBJECT
 public:
  RunTimeTab(QString projectId, bool isDark, QWidget* parent = nullptr, RunTimeTabOptions options = {});
  ~RunTimeTab() override;

  /// What the tab shows.
  enum class Shown { loading, denied, noSteps, report };
  [[nodiscard]] Shown shown() const { return shown_; }
  /// Another project: its report replaces this one's, with the spinner until it comes.
  void setProjectId(const QString& projectId);
  [[nodiscard]] bool isPolling() const;
  /// The scrolling report (valid while it shows).
  [[nodiscard]] QWidget* reportBody() const { return body_; }

  static constexpr qint64 kPollMs = 15'000;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onReply(const std::optional<Json>& report);
  void render();
  void buildReport(QVBoxLayout* column, const Json& report);
  [[nodiscard]] QColor text() const;
  [[nodiscard]] QColor muted() const;
  [[nodiscard]] QColor amber() const;

  bool isDark_;
  CanvasReportPoll* poll_;
  std::optional<Json> report_;
  bool loading_ = true;
  bool denied_ = false;
  Shown shown_ = Shown::loading;
  std::optional<Json> rendered_;
  QStackedWidget* pages_;
  QWidget* spinner_;
  QWidget* note_ = nullptr;
  QScrollArea* scroll_;
  QWidget* body_ = nullptr;
};

}  // namespace hv
