#pragma once

#include "services/engine_setup_service.h"
#include "settings/ui/settings_views.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace hv {
class Clock;
class SettingsCubit;
class SwitchButton;
}  // namespace hv

namespace hv::settings_views {

/// What the sandbox section talks to; empty fields take the real ones.
struct SandboxSectionDeps {
  /// The process-wide engine service when none.
  EngineSetupService* engine = nullptr;
  /// The real clock when none (the pause between health probes).
  Clock* clock = nullptr;
  /// Asks whether to restart the machine now; the restart dialog when empty.
  std::function<QCoro::Task<bool>(QWidget* parent)> askReboot;
  /// Opens the tool tester on the local sandbox; over the settings page when empty.
  std::function<void(QWidget* context, const QString& sseUrl)> openTester;
};

/// The engine card's contents for a state (none: a check is running).
struct _EngineCardText {
  QString title;
  QString text;
  /// The action's label; empty when the state has none.
  QString action;
};
[[nodiscard]] _EngineCardText _engineCardText(std::optional<EngineState> state);

/// Whether the placement warning shows: local mode and a known state that is neither
/// ready nor unsupported.
[[nodiscard]] bool _placementWarningShown(const QString& mode, std::optional<EngineState> state);

/// A tappable row of the tools card: icon, label, muted subtitle and a chevron.
class _DebugButton : public QAbstractButton {
  Q_OBJECT
 public:
  _DebugButton(GlyphIcon icon, const QString& label, const QString& subtitle, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GlyphIcon icon_;
  QString subtitle_;
};

/// "Sandbox": where the agent's sandbox runs, whether this machine's container engine and
/// sandbox are installed and answering, and their set-up through the engine service, with
/// its progress while it runs. The work is the service's and goes on when the section is
/// closed; what would touch the section afterwards is skipped.
class _SandboxSection : public QWidget {
  Q_OBJECT
 public:
  _SandboxSection(SettingsCubit* settings, SandboxSectionDeps deps = {}, QWidget* parent = nullptr);

  [[nodiscard]] std::optional<EngineState> engineState() const { return state_; }
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] std::optional<QString> busyLabel() const { return busyLabel_; }
  [[nodiscard]] SwitchButton* placementSwitch() const { return placement_; }
  [[nodiscard]] QString placementSubtitle() const;
  [[nodiscard]] bool warningShown() const;
  [[nodiscard]] QString engineTitle() const;
  [[nodiscard]] QString engineText() const;
  /// The service's error under the text; empty when not shown.
  [[nodiscard]] QString engineError() const;
  /// The action button; none when the state has no action.
  [[nodiscard]] QPushButton* actionButton() const { return action_; }
  [[nodiscard]] QPushButton* recheckButton() const { return recheck_; }
  [[nodiscard]] bool progressShown() const;
  [[nodiscard]] QString progressTitle() const;
  [[nodiscard]] QString progressNote() const;
  [[nodiscard]] QProgressBar* progressBar() const { return bar_; }
  [[nodiscard]] _DebugButton* testerButton() const { return tester_; }

  QCoro::Task<void> _refresh();
  QCoro::Task<void> _install();
  QCoro::Task<void> _provision();
  QCoro::Task<void> _settle();
  QCoro::Task<void> _askRebootNow();

  /// The most probes of the sandbox's health after a start, and the pause between them.
  static constexpr int kSettleProbes = 10;
  static constexpr qint64 kSettlePauseMs = 2000;
  static constexpr int kSnackMs = 6000;

 private:
  QCoro::Task<void> _run(QString label, std::function<QCoro::Task<void>()> body);
  void render();
  void renderEngine();

  QPointer<SettingsCubit> settings_;
  QPointer<EngineSetupService> engine_;
  Clock* clock_;
  std::function<QCoro::Task<bool>(QWidget*)> askReboot_;
  std::function<void(QWidget*, const QString&)> openTester_;
  std::optional<EngineState> state_;
  std::optional<EngineProgress> progress_;
  bool busy_ = false;
  std::optional<QString> busyLabel_;

  SwitchButton* placement_ = nullptr;
  QLabel* placementTitle_ = nullptr;
  QLabel* placementSubtitle_ = nullptr;
  QWidget* warning_ = nullptr;
  QWidget* progressCard_ = nullptr;
  QLabel* progressTitle_ = nullptr;
  QLabel* progressNote_ = nullptr;
  QLabel* progressHint_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QWidget* engineBody_ = nullptr;
  QLabel* engineTitle_ = nullptr;
  QLabel* engineText_ = nullptr;
  QLabel* engineError_ = nullptr;
  QPushButton* action_ = nullptr;
  QPushButton* recheck_ = nullptr;
  _DebugButton* tester_ = nullptr;
};

/// The question after an engine install that needs a restart: true for "Restart now".
[[nodiscard]] QCoro::Task<bool> _confirmReboot(QWidget* parent);

}  // namespace hv::settings_views
