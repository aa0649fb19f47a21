#pragma once

#include "hv_ui_kit/hv_ui_node.h"
#include "hv_ui_kit/hv_ui_theme.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace hv {

class Clock;
class HvUiRendererState;
class NetworkImageLoader;
class HvUiGridTile;

/// The tiles of an image-grid node: a tap opens the viewer at that image; a long press
/// (500 ms) starts picking tiles, and a bar under the grid then asks about the picked
/// images or cancels. From the keyboard, Enter taps the focused tile and Space picks it.
class HvUiImageGrid : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    const ImageGridNode& node;  ///< lives in `state`'s tree
    std::shared_ptr<HvUiRendererState> state;
    HvUiTheme theme;
    Clock* clock;
    NetworkImageLoader* images;
    std::function<void(int)> openViewer;
    std::function<void(const QString&)> send;
  };

  static constexpr int kLongPressMs = 500;

  HvUiImageGrid(Args args, QWidget* parent);

  /// Re-reads the selection from the block's state.
  void refresh();
  /// How many columns the grid has at `width`.
  [[nodiscard]] int columnsFor(int width) const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class HvUiGridTile;
  void tap(int index);
  void longPress(int index);
  void askAboutSelected();
  void layoutTiles();
  [[nodiscard]] int gridHeight(int width) const;
  [[nodiscard]] double tileHeight(int width) const;

  const ImageGridNode& node_;
  std::shared_ptr<HvUiRendererState> state_;
  HvUiTheme theme_;
  Clock* clock_;
  std::function<void(int)> openViewer_;
  std::function<void(const QString&)> send_;
  QList<HvUiGridTile*> tiles_;
  QFrame* bar_;
  QLabel* count_;
  QPushButton* ask_;
};

}  // namespace hv
