#pragma once

#include "services/update_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace hv {
class AppLifecycleService;
class Clock;
class PreferencesStore;
}  // namespace hv

namespace hv::settings_views {

/// What the updates section talks to; empty fields take the real ones.
struct UpdatesSectionDeps {
  /// The process-wide updater when none.
  UpdateService* updates = nullptr;
  /// The real clock when none.
  Clock* clock = nullptr;
  /// Starts the installed version; the updater's relaunch() when empty.
  std::function<void(const QString& root)> relaunch;
  /// The quit sequence "Restart now" leaves through (bridge stopped, diagram browser shut
  /// down, window closed); the process-wide one when none.
  AppLifecycleService* lifecycle = nullptr;
  /// Written to disk before leaving; the process-wide store when none.
  PreferencesStore* preferences = nullptr;
  /// Ends the event loop with a code; QCoreApplication::exit when empty.
  std::function<void(int code)> exit;
};

/// The "Updates" section: the installed version with "Check now", and a card that follows
/// the updater's status with its next step (download, install, restart). The work is the
/// updater's and goes on when the section is closed. Opened while the updater is idle, the
/// section starts one check once it has been shown.
class _UpdatesSection : public QWidget {
  Q_OBJECT
 public:
  explicit _UpdatesSection(UpdatesSectionDeps deps = {}, QWidget* parent = nullptr);

  [[nodiscard]] QPushButton* checkButton() const { return check_; }
  /// The status card's content, rebuilt on every change of the updater.
  [[nodiscard]] QWidget* statusCard() const { return status_; }
  /// The status card's title (or its only text).
  [[nodiscard]] QString statusTitle() const;
  /// The detail under the title; empty when there is none.
  [[nodiscard]] QString statusDetail() const;
  /// The progress text of a download ("46%"); empty in other statuses.
  [[nodiscard]] QString progressText() const;
  /// The status card's button with this text, or none.
  [[nodiscard]] QPushButton* actionButton(const QString& text) const;

  /// "Restart now": starts the installed version, then, after a short grace, writes the
  /// preferences and leaves through the quit sequence.
  QCoro::Task<void> _restart();

  /// "Download size: 15.0 MB" for 15,728,640 bytes; empty below 1 byte.
  [[nodiscard]] static QString sizeDetail(qint64 bytes);
  /// "46%" for 0.456; "0%" without progress.
  [[nodiscard]] static QString percentText(std::optional<double> progress);
  /// The failure's title by what failed.
  [[nodiscard]] static QString failureTitle(std::optional<UpdateStep> step);

  static constexpr int kRelaunchGraceMs = 400;

 private:
  void render();
  QLabel* line(QVBoxLayout* into, int icon, const QString& title, const QString& detail, const QColor& color);
  QPushButton* button(QVBoxLayout* into, const QString& text, int icon, bool filled);

  QPointer<UpdateService> updates_;
  Clock* clock_;
  std::function<void(const QString&)> relaunch_;
  QPointer<AppLifecycleService> lifecycle_;
  PreferencesStore* preferences_;
  std::function<void(int)> exit_;
  QPushButton* check_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* status_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QLabel* percent_ = nullptr;
  bool restarting_ = false;
};

}  // namespace hv::settings_views
