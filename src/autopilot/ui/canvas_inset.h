#pragma once

#include "autopilot/ui/canvas_rich_text.h"
#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace hv {

/// A modal card laid over the canvas content: a scrim that closes it when clicked, and
/// a card of at most 760 × 560 with a title, an optional subtitle, a close button and a
/// scrolling body. It takes the keyboard focus when shown; Escape closes it while the
/// focus is inside it, every other key goes on.
class CanvasInset : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString title;
    std::optional<QString> subtitle;
    /// Taken over as the body.
    QWidget* body = nullptr;
    std::function<void()> onClose;
    bool isDark = false;
  };
  CanvasInset(Options options, QWidget* parent);

  [[nodiscard]] QWidget* body() const { return body_; }
  [[nodiscard]] QWidget* card() const { return card_; }
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  /// Places the card for the current size (done on every resize).
  void placeCard();

  static constexpr int kMaxWidth = 760;
  static constexpr int kMaxHeight = 560;
  static constexpr int kMargin = 28;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onClose_;
  bool isDark_;
  QWidget* card_;
  QWidget* header_;
  QScrollArea* scroll_;
  QWidget* body_;
  QToolButton* close_;
};

/// A raw record as labelled fields, without its storage keys and blank values.
class CanvasInsetBody : public QWidget {
  Q_OBJECT
 public:
  CanvasInsetBody(const Json& record, bool isDark, OpenDiagram onOpenDiagram, QWidget* parent = nullptr);
};

}  // namespace hv
