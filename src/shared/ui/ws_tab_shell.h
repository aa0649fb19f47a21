#pragma once

#include "shared/ui/glyph_icons.h"
#include "shared/ui/ws_filter_chip.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QHBoxLayout;

namespace hv {

class ObservableBase;

/// How a tab shell lays out its cards.
enum class WsGridMode {
  masonry,  ///< equal-width columns, cards dealt round-robin, aligned at the top
};

/// What a tab hands its shell on every rebuild. Views given as widgets (`detail`, `body`)
/// pass to the shell; handing the same widget again keeps it, a different one replaces it.
struct WsTabShellConfig {
  /// Number of items; the card of item i is `itemBuilder(i)`, built on each rebuild.
  int itemCount = 0;
  std::function<QWidget*(int index)> itemBuilder;
  bool isLoading = false;
  /// Present means the error state, showing this message.
  std::optional<QString> error;
  /// Called by the error state's "Retry"; absent disables the button.
  std::function<void()> onRetry;
  GlyphIcon emptyIcon = GlyphIcon::Tune;
  QString emptyTitle;
  QString emptySubtitle;
  /// The chips of the filter strip, in order; empty shows no strip.
  std::vector<WsFilterChipConfig> filters;
  /// Any change of this value opens the create panel. Followed until the shell goes away
  /// or another observable is handed in.
  ObservableBase* addTrigger = nullptr;
  /// Builds the create panel; the panel calls the given operation to close itself.
  std::function<QWidget*(std::function<void()> close)> createBuilder;
  /// When present, fills the shell in place of everything but the create panel.
  QWidget* detail = nullptr;
  WsGridMode gridMode = WsGridMode::masonry;
  /// Space around the grid inside its scroll area.
  QMargins padding = {16, 16, 16, 16};
  /// When present, shown in place of the grid and of the empty state.
  QWidget* body = nullptr;
};

/// The common frame of a workspace tab that shows a collection of cards: a filter strip on
/// top and, below it, a loading indicator, an error with "Retry", the caller's own body,
/// the cards as a masonry grid or an empty state. A detail view, or a create panel opened
/// by the tab's add trigger, can take the whole area instead.
///
/// The shell knows nothing about the items: the tab supplies the count, a card builder, the
/// texts and the chips through setConfig(), and calls it again whenever its data changes.
/// Between rebuilds the shell keeps only whether the create panel is open.
class WsTabShell : public QWidget {
  Q_OBJECT
 public:
  /// What the shell is showing, first rule that applies wins.
  enum class View { create, detail, loading, error, body, grid, empty };

  explicit WsTabShell(WsTabShellConfig config, QWidget* parent = nullptr);
  ~WsTabShell() override;

  /// A rebuild: takes the tab's current values.
  void setConfig(WsTabShellConfig config);

  [[nodiscard]] View currentView() const;
  [[nodiscard]] bool isCreating() const { return creating_; }
  /// The filter strip, or null when the tab gave no chips.
  [[nodiscard]] QWidget* filterStrip() const;
  /// The widget holding the cards (inside the grid's scroll area).
  [[nodiscard]] QWidget* gridContent() const;

  /// Columns of the masonry grid for a body `width` pixels wide (padding included):
  /// one per 240 px, at least 1 and at most 6.
  [[nodiscard]] static int columnsForWidth(int width);

  static constexpr int kColumnWidth = 240;
  static constexpr int kMaxColumns = 6;
  static constexpr int kCardGap = 10;
  static constexpr int kColumnGutter = 12;
  static constexpr int kFilterStripHeight = 36;

 signals:
  /// The create panel opened (true) or closed (false).
  void creatingChanged(bool creating);

 private:
  void followTrigger(ObservableBase* trigger);
  void openCreate();
  void closeCreate();
  void rebuildFilters();
  void rebuildCards();
  void adoptView(QPointer<QWidget>& slot, QWidget* next, QWidget* host);
  void refreshView();
  void refreshEmptyIcon();

  WsTabShellConfig config_;
  bool creating_ = false;
  QPointer<ObservableBase> trigger_;
  QMetaObject::Connection triggerConnection_;

  QStackedLayout* pages_;
  QWidget* createHost_;
  QPointer<QWidget> createPanel_;
  QWidget* detailHost_;
  QPointer<QWidget> detail_;
  QWidget* main_;
  QScrollArea* stripArea_;
  QWidget* strip_;
  QHBoxLayout* stripLayout_;
  std::vector<WsFilterChipWidget*> chips_;
  QStackedWidget* bodyStack_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QPushButton* retry_;
  QWidget* bodyHost_;
  QPointer<QWidget> body_;
  QScrollArea* gridArea_;
  QWidget* grid_;
  QWidget* emptyPage_;
  QLabel* emptyIcon_;
  QLabel* emptyTitle_;
  QLabel* emptySubtitle_;
};

}  // namespace hv
