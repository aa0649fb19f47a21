#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QStackedLayout;

namespace hv {

/// Collaborators of the provider gate; empty fields take the real ones.
struct LlmProviderGateOptions {
  /// The user's LLM provider profiles (ViRoZedi::fetchLlmProfiles, which gives an empty
  /// list also when the service fails or cannot be reached).
  std::function<QCoro::Task<QList<Json>>()> fetchProfiles;
  /// Shows the settings page at `section` and ends when it is closed. By default the
  /// gate shows SettingsPage over its child (pushSettings).
  std::function<QCoro::Task<void>(QWidget* gate, QString section)> openSettings;
};

/// Shows its child unchanged and makes sure the user has an LLM provider: once per
/// process, right after the first gate appears, it fetches the profiles and, when there
/// are none (or the service could not say), offers the providers section of the settings.
class LlmProviderGate : public QWidget {
  Q_OBJECT
 public:
  /// Builds the child under a parent it will keep.
  using ChildBuilder = std::function<QWidget*(QWidget* parent)>;

  /// Takes ownership of `child`.
  explicit LlmProviderGate(QWidget* child, LlmProviderGateOptions options = {}, QWidget* parent = nullptr);
  /// Builds the child inside the gate, so that it never moves: moving a styled tree to
  /// another parent restyles all of it.
  LlmProviderGate(const ChildBuilder& child, LlmProviderGateOptions options = {}, QWidget* parent = nullptr);

  [[nodiscard]] QWidget* child() const { return child_; }

  /// Shows SettingsPage at `section` over the child until its back arrow closes it.
  QCoro::Task<void> pushSettings(QString section);

  /// Forgets that a gate ran (tests only).
  static void resetForTesting();

 signals:
  /// The start-up check ran to its end (after the prompt and the settings it opened, if any).
  void profileCheckEnded();

 private:
  QCoro::Task<void> _checkProfiles();
  QCoro::Task<void> _promptForProvider();

  QWidget* child_;
  QStackedLayout* stack_;
  LlmProviderGateOptions options_;
};

}  // namespace hv
