#pragma once

#include "core/notifier.h"
#include "core/observable.h"

#include <QObject>
#include <QString>

#include <optional>

namespace hv {

/// The process-wide switchboard between the chat, the history pane and the controls
/// elsewhere in the window. Controls ask for a pane ("chat" or "history") and for the
/// chat's inline agent picker; the panes report back what they show.
///
/// The listeners act as follows: the chat surface, on each change of agentPickerRequest
/// to true or false, resets it to none, opens or closes its picker and writes
/// agentPickerOpen (false again when it goes away with the picker open); the workspace
/// toggles its history pane on "history", shows the chat on any other target, and
/// writes historyPaneActive.
class FocusNav : public QObject {
  Q_OBJECT
 public:
  /// The one instance of the process, created on first use.
  [[nodiscard]] static FocusNav& instance();

  /// A private switchboard (tests); the app uses instance().
  explicit FocusNav(QObject* parent = nullptr);

  /// Puts `target` on the navigation stream; with no listener it is dropped.
  void go(const QString& target);
  /// The navigation stream: names of panes to show.
  [[nodiscard]] Broadcast<QString>& onNav() { return nav_; }

  /// go("chat"), then asks the chat surface to open its agent picker.
  void requestAgentPicker();
  /// Closes the picker when it is open, else requestAgentPicker().
  void toggleAgentPicker();

  /// One-shot request: true opens the chat's agent picker, false closes it; the surface
  /// resets it to none after acting.
  Observable<std::optional<bool>> agentPickerRequest;
  /// Whether the inline agent picker is open; written by the chat surface.
  Observable<bool> agentPickerOpen{false};
  /// Whether the workspace shows the history pane; written by the workspace.
  Observable<bool> historyPaneActive{false};

 private:
  Broadcast<QString> nav_;
};

}  // namespace hv
