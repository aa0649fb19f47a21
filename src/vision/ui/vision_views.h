#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace hv {

class VisionCubit;
struct VisionLoaded;
class _MilestonesCard;
class _SectionCard;

/// Freezes the project's milestone spine, then reads the vision again; a failure shows
/// "Failed to freeze spine: " with the error in a snack bar. Presses while a freeze is
/// on its way are ignored.
class SpineFreezeButton : public QPushButton {
  Q_OBJECT
 public:
  SpineFreezeButton(QString projectId, bool anyFrozen, VisionCubit* vision, QWidget* parent = nullptr);
  QCoro::Task<void> freeze();
  [[nodiscard]] bool isBusy() const { return busy_; }

 signals:
  void messageShown(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString projectId_;
  QPointer<VisionCubit> vision_;
  bool busy_ = false;
};

/// One section of a project's vision ("vision", "scope", "tech" or "milestones") as its
/// card, over the provided container: a line while it loads, the error with "Retry", else
/// the card. The cards' Edit buttons open the edit sheets; F5 reads again.
class VisionWorkspacePanel : public QWidget {
  Q_OBJECT
 public:
  VisionWorkspacePanel(QString projectId, bool isDark, QString section, VisionCubit* vision, QWidget* parent = nullptr);

  /// The card on show, when the state is loaded and the section is known.
  [[nodiscard]] _SectionCard* card() const { return card_; }
  [[nodiscard]] _MilestonesCard* milestonesCard() const;
  /// The loading or error line, empty while the card shows.
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }

  void _showVisionEditSheet();
  void _showScopeEditSheet();
  void _showTechStackEditSheet();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void buildContent(const VisionLoaded& loaded);
  void reload();

  QString projectId_;
  bool isDark_;
  QString section_;
  QPointer<VisionCubit> vision_;
  QStackedLayout* stack_;
  QWidget* statusPage_;
  QLabel* status_;
  QPushButton* retry_;
  QScrollArea* scroll_;
  _SectionCard* card_ = nullptr;
  bool showingLoaded_ = false;
};

}  // namespace hv
