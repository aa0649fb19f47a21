#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

class QLabel;

namespace hv {

class ElidedLabel;

/// The folder pinned for the chat, shown as a slim tinted bar above the text box with a
/// button that unpins it. With the course agent the folder is shown as the course's
/// learning source.
class PinnedPathBar : public QWidget {
  Q_OBJECT
 public:
  explicit PinnedPathBar(QWidget* parent = nullptr);

  /// Shows `path`; `learning` when the chat's agent is the course agent.
  void setPath(const QString& path, bool learning);

  [[nodiscard]] QString shownPath() const;
  [[nodiscard]] QToolButton* clearButton() const { return clear_; }

  /// The last non-empty piece of `path` split at "/" or "\" (the whole path when none).
  [[nodiscard]] static QString folderName(const QString& path);

 signals:
  /// The close icon was clicked.
  void clearRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
  QString path_;
  bool learning_ = false;
  QLabel* icon_ = nullptr;
  QLabel* prefix_ = nullptr;
  ElidedLabel* pathLabel_ = nullptr;
  QToolButton* clear_ = nullptr;
};

}  // namespace hv
