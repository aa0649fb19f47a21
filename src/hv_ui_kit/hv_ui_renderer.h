#pragma once

#include "core/json.h"
#include "hv_ui_kit/hv_ui_node.h"
#include "hv_ui_kit/hv_ui_renderer_state.h"
#include "theme/theme_data.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hv {

class Clock;
class HvImageViewer;
class HvUiTheme;
class NetworkImageLoader;

/// What a renderer needs from outside; tests hand in a manual clock and a private loader.
struct HvUiRendererDeps {
  Clock* clock = nullptr;                ///< long presses; the system clock when null
  NetworkImageLoader* images = nullptr;  ///< the process-wide loader when null
};

/// Draws one UI block of an answer and makes it interactive: sliders and chip groups
/// collect values, buttons, images and chip confirmations run their actions, images open
/// the full-window viewer, image grids let the user pick tiles and ask about them.
///
/// The block's memory lives in HvUiRendererState, which the caller may keep: a renderer
/// built again on the same state shows the same values, selections and dismissal.
class HvUiRenderer : public QWidget {
  Q_OBJECT
 public:
  using Deps = HvUiRendererDeps;

  explicit HvUiRenderer(std::shared_ptr<HvUiRendererState> state, QWidget* parent = nullptr, Deps deps = {});
  ~HvUiRenderer() override;

  [[nodiscard]] const std::shared_ptr<HvUiRendererState>& state() const { return state_; }

  /// Runs an action string: a dismiss hides the block for good, a send emits sendRequested.
  void _fire(const std::optional<QString>& action);
  /// Opens the image viewer over this widget's window.
  HvImageViewer* _openViewer(const std::vector<ImageItem>& images, int index);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 signals:
  /// The block asks the chat to send `text` as the user's next message.
  void sendRequested(const QString& text);
  /// The viewer was opened (it closes by itself).
  void viewerOpened(hv::HvImageViewer* viewer);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  friend class HvUiBuild;
  void rebuild();
  void refresh();

  std::shared_ptr<HvUiRendererState> state_;
  Deps deps_;
  QWidget* content_ = nullptr;
  std::optional<ColorScheme> builtFor_;
  bool rebuildQueued_ = false;
  /// Re-reads the state into the built controls (values, selections, enablement).
  std::vector<std::function<void()>> refreshers_;
};

}  // namespace hv
