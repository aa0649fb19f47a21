#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QListView;
class QStackedLayout;
class QStringListModel;

namespace hv {

class VisionCubit;

/// Freezes the project's milestone spine, then reads the vision again; a failure shows
/// "Failed to freeze spine: " with the error in a snack bar.
class SpineFreezeButton : public QPushButton {
  Q_OBJECT
 public:
  SpineFreezeButton(QString projectId, bool anyFrozen, VisionCubit* vision, QWidget* parent = nullptr);
  QCoro::Task<void> freeze();

 signals:
  void messageShown(const QString& text);

 private:
  QString projectId_;
  QPointer<VisionCubit> vision_;
  bool busy_ = false;
};

/// One section of the vision ("vision", "scope", "tech", "milestones"; none: all) over
/// the provided container: a line while it loads, the error with "Retry", else the
/// section's entries as a list. The vision views take its place.
class VisionWorkspacePanel : public QWidget {
  Q_OBJECT
 public:
  VisionWorkspacePanel(QString projectId, bool isDark, bool editable, bool compact, std::optional<QString> section,
                       VisionCubit* vision, QWidget* parent = nullptr);

  [[nodiscard]] QStringList rows() const;
  [[nodiscard]] QString statusText() const;

 private:
  void render();

  QString projectId_;
  std::optional<QString> section_;
  QPointer<VisionCubit> vision_;
  QStackedLayout* stack_;
  QWidget* statusPage_;
  QLabel* status_;
  QPushButton* retry_;
  QListView* list_;
  QStringListModel* model_;
};

}  // namespace hv
