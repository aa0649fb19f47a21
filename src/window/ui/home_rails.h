#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QUrl>

#include <functional>

namespace hv {

/// An 18 px line icon with 10 px padding, its text as tooltip and accessible name.
class RailButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Tone { Primary, Faint };
  RailButton(QString svgBody, const QString& text, Tone tone, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {38, 38}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString svg_;
  Tone tone_;
  bool hover_ = false;
};

/// The folded chat column: "Show chat" and "Show history", both open the side panel.
class CollapsedRail : public QWidget {
  Q_OBJECT
 public:
  explicit CollapsedRail(std::function<void()> onExpand, QWidget* parent = nullptr);
  [[nodiscard]] RailButton* showChat() const { return chat_; }
  [[nodiscard]] RailButton* showHistory() const { return history_; }

 private:
  RailButton* chat_;
  RailButton* history_;
};

/// The folded files rail: "Show project files" at the top, "Project settings" at the
/// bottom.
class CollapsedFilesRail : public QWidget {
  Q_OBJECT
 public:
  CollapsedFilesRail(std::function<void()> onExpand, std::function<void()> onProjectSettings,
                     QWidget* parent = nullptr);
  [[nodiscard]] RailButton* showFiles() const { return files_; }
  [[nodiscard]] RailButton* projectSettings() const { return settings_; }

 private:
  RailButton* files_;
  RailButton* settings_;
};

/// A panel of the window: a 12 px rounded box with a 0.5 px outline, filled with the
/// panel colour (or nothing), its content clipped to the corners. The workspace's box
/// is also the drop target for folders and files: while something is dragged over it
/// its border turns 1.5 px in the primary colour.
class PanelBox : public QFrame {
  Q_OBJECT
 public:
  struct Options {
    bool filled = true;
    bool acceptsDrops = false;
    /// The dropped items (drop target only).
    std::function<void(const QList<QUrl>&)> onDrop;
  };
  explicit PanelBox(QWidget* content, Options options, QWidget* parent = nullptr);
  [[nodiscard]] bool dropHover() const { return dropHover_; }
  [[nodiscard]] QWidget* content() const { return content_; }
  void setContent(QWidget* content);

  static constexpr double kRadius = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setDropHover(bool hover);
  void clip();

  QWidget* content_;
  Options options_;
  bool dropHover_ = false;
};

}  // namespace hv
