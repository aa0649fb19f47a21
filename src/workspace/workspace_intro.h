#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace hv {

/// The first-run welcome of the workspace: what the app is for, three features and
/// "Get Started", which calls `onStart`.
class _WelcomeIntroScreen : public QWidget {
  Q_OBJECT
 public:
  _WelcomeIntroScreen(bool isDark, std::function<void()> onStart, QWidget* parent = nullptr);
  [[nodiscard]] QPushButton* startButton() const { return start_; }

 private:
  QPushButton* start_;
};

/// A centred thin progress ring.
[[nodiscard]] QWidget* makeWorkspaceSpinner(bool isDark, QWidget* parent);

struct WorkspaceErrorOptions {
  QString message;
  bool isDark = false;
  std::function<void()> onRetry;
  /// No "Close" button when empty.
  std::function<void()> onClose;
};

/// The error view and the controls a caller or test reaches.
struct WorkspaceErrorView {
  QWidget* view = nullptr;
  QLabel* message = nullptr;
  QPushButton* retry = nullptr;
  QPushButton* close = nullptr;
};

/// Centred: an error icon, the message, "Retry" and (when given) "Close".
[[nodiscard]] WorkspaceErrorView makeWorkspaceErrorView(WorkspaceErrorOptions options, QWidget* parent);

}  // namespace hv
