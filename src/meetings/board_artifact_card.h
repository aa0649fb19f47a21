#pragma once

#include "meetings/agent_group_models.h"

#include <QWidget>

class QLabel;

namespace hv {

/// One item a meeting created or proposed: its kind (icon and label in the kind's
/// colour), its priority badge when it has one, and its title.
class BoardArtifactCard : public QWidget {
  Q_OBJECT
 public:
  explicit BoardArtifactCard(const BoardArtifact& artifact, QWidget* parent = nullptr);

  [[nodiscard]] QString typeText() const;
  /// Null when the artifact has no priority.
  [[nodiscard]] QLabel* priorityBadge() const { return badge_; }
  [[nodiscard]] QString titleText() const;

 private:
  QLabel* type_;
  QLabel* badge_ = nullptr;
  QLabel* title_;
};

}  // namespace hv
