#pragma once

#include "autopilot/ui/canvas_report_poll.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

/// What the product tab is given besides its project.
struct ProductTabOptions {
  /// The clock of the poll; the system clock when none.
  Clock* clock = nullptr;
  /// AutopilotCanvasApi::capabilities when empty.
  CanvasReportFetch fetch;
};

/// The "Product" tab of the autopilot canvas: how much of what the project set out to
/// build has been shown to work. It fetches the service's capability report every 20 s
/// while shown and lays out the headline with its proof bar, the modules, the vision's
/// scope coverage, the features (one per milestone, opened to show their criteria) and
/// the legend. A failed fetch keeps the last report on screen.
class ProductTab : public QWidget {
  Q_OBJECT
 public:
  ProductTab(QString projectId, bool isDark, QWidget* parent = nullptr, ProductTabOptions options = {});
  ~ProductTab() override;

  enum class Shown { loading, failed, empty, report };
  [[nodiscard]] Shown shown() const { return shown_; }
  /// Another project: the open features close, the spinner shows until its report comes,
  /// and replies still due for the earlier project are dropped.
  void setProjectId(const QString& projectId);
  [[nodiscard]] bool isPolling() const;
  /// The milestone ids of the open features.
  [[nodiscard]] const QSet<QString>& expanded() const { return expanded_; }
  /// Opens or closes the features with this milestone id.
  void toggleFeature(const QString& milestoneId);
  /// The scrolling report (valid while it shows).
  [[nodiscard]] QWidget* reportBody() const { return body_; }

  static constexpr qint64 kPollMs = 20'000;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onReply(const std::optional<Json>& report);
  void render(bool force = false);
  void buildReport(QVBoxLayout* column, const Json& report);
  QWidget* headline(const Json& report, QWidget* parent);
  void modules(QVBoxLayout* column, const Json& report);
  void vision(QVBoxLayout* column, const Json& report);
  QWidget* feature(const Json& feature, int index, QWidget* parent);
  QWidget* capability(const Json& criterion, QWidget* parent);
  QWidget* legend(QWidget* parent);
  [[nodiscard]] QColor tone(int canvasTone) const;

  bool isDark_;
  CanvasReportPoll* poll_;
  std::optional<Json> report_;
  bool loading_ = true;
  bool failed_ = false;
  Shown shown_ = Shown::loading;
  std::optional<Json> rendered_;
  QSet<QString> expanded_;
  /// The index of the feature header to give the keyboard after a rebuild; -1 for none.
  int focusFeature_ = -1;
  QStackedWidget* pages_;
  QWidget* spinner_;
  QScrollArea* scroll_;
  QWidget* body_ = nullptr;
};

}  // namespace hv
