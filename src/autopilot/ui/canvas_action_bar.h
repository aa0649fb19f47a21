#pragma once

#include "autopilot/ui/canvas_gate_rules.h"

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace hv {

class SwitchButton;

/// The bar at the canvas's bottom edge: the action bar while the run needs the user
/// (what it waits for, the reason, a proposed setup or the spine to freeze, and the
/// buttons), the delivered bar once the run is completed, nothing otherwise. It draws
/// what the gate rules say and emits the button the user chose; the panel acts on it.
///
/// A button is disabled while its own action runs (track()), so a double click on
/// "Approve" cannot answer the next gate as well.
class CanvasActionBar : public QWidget {
  Q_OBJECT
 public:
  CanvasActionBar(bool isDark, QWidget* parent = nullptr);

  /// Draws the bar for the run; widgets are made again only when what shows changes.
  void setRun(const RunState& run, const QList<Json>& milestones, bool minimised);
  /// The control the bar's own come after in the Tab order (the widgets of the bar are
  /// made anew as the run changes and would otherwise land at the end of the window's).
  void setTabAnchor(QWidget* anchor) { tabAnchor_ = anchor; }
  /// Keeps the buttons of `action` disabled until `task` ends.
  void track(GateAction action, QCoro::Task<void> task);
  [[nodiscard]] bool isBusy(GateAction action) const { return busy_.contains(action); }

  [[nodiscard]] CanvasBar kind() const { return kind_; }
  [[nodiscard]] QString title() const;
  /// The shown button labelled `label`; null when none.
  [[nodiscard]] QPushButton* button(const QString& label) const;
  /// The minimise (or restore) toggle of the action bar; null otherwise.
  [[nodiscard]] QToolButton* minimiseButton() const { return minimise_; }
  /// Labels of the shown buttons, in order.
  [[nodiscard]] QStringList buttonLabels() const;
  /// All the text the bar shows, for tests and screen readers.
  [[nodiscard]] QString shownText() const;

 signals:
  void actionRequested(const hv::GateButton& button);
  /// The minimise toggle was clicked.
  void minimiseToggled();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown {
    CanvasBar kind = CanvasBar::none;
    CanvasTone tone = CanvasTone::muted;
    QString title;
    bool minimised = false;
    std::optional<QString> reason;
    std::optional<QString> note;
    std::optional<EnvSetupLines> setup;
    std::optional<SpineGateView> spine;
    QList<GateButton> buttons;
    bool operator==(const Shown&) const = default;
  };
  void rebuild();
  void applyBusy();
  void orderTabs();

  bool isDark_;
  Shown shown_;
  bool built_ = false;
  CanvasBar kind_ = CanvasBar::none;
  QList<GateAction> busy_;
  QList<QPair<GateButton, QPointer<QPushButton>>> buttons_;
  QPointer<QLabel> title_;
  QPointer<QWidget> content_;
  QPointer<QToolButton> minimise_;
  QPointer<QWidget> tabAnchor_;
  /// The label of the busy button whose focus the bar holds until it is enabled again.
  QString heldFocus_;
};

/// The header's control of unattended mode: a robot and "Unattended" (with the number
/// of decisions taken while on) that open the decisions log, and a switch that turns
/// the mode on or off.
class UnattendedToggle : public QWidget {
  Q_OBJECT
 public:
  UnattendedToggle(bool isDark, QWidget* parent = nullptr);
  void setRun(const RunState& run);
  [[nodiscard]] QPushButton* label() const { return label_; }
  [[nodiscard]] SwitchButton* toggle() const { return switch_; }

 signals:
  void decisionsRequested();
  void switched(bool on);

 private:
  bool isDark_;
  QPushButton* label_;
  SwitchButton* switch_;
  std::optional<RunState> shown_;
};

}  // namespace hv
