#include "hv_ui_kit/hv_ui_image_grid.h"

#include "hv_ui_kit/hv_ui_renderer_state.h"
#include "platform/clock.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/network_image_view.h"
#include "theme/app_theme.h"
#include "theme/css_color.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

#include <cmath>

namespace hv {

namespace {

constexpr double kBorder = 2.5;
constexpr int kBarGap = 8;

/// Caption, selection mark and focus ring, painted over the tile's image.
class TileOverlay : public QWidget {
 public:
  TileOverlay(QWidget* parent, std::optional<QString> caption, QColor primary)
      : QWidget(parent), caption_(std::move(caption)), primary_(primary) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(150);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }

  void setMarks(bool selecting, bool selected, bool focused) {
    if (selected != selected_ && isVisible()) {
      fade_->stop();
      fade_->setStartValue(selected ? 0.0 : 1.0);
      fade_->setEndValue(selected ? 1.0 : 0.0);
      fade_->start();
    }
    selecting_ = selecting;
    selected_ = selected;
    focused_ = focused;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kBorder, kBorder, -kBorder, -kBorder);
    QPainterPath clip;
    clip.addRoundedRect(box, 6, 6);
    if (caption_) {
      p.save();
      p.setClipPath(clip);
      QFont font = this->font();
      font.setPixelSize(10);
      font.setWeight(QFont::Medium);
      p.setFont(font);
      const QFontMetrics metrics(font);
      const double h = metrics.height() + 6;
      const QRectF band(box.left(), box.bottom() - h, box.width(), h);
      QLinearGradient gradient(band.bottomLeft(), band.topLeft());
      gradient.setColorAt(0, QColor(0, 0, 0, 200));
      gradient.setColorAt(1, QColor(0, 0, 0, 0));
      p.fillRect(band, gradient);
      p.setPen(Qt::white);
      const QRectF textBox = band.adjusted(5, 3, -5, -3);
      p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                 metrics.elidedText(*caption_, Qt::ElideRight, static_cast<int>(textBox.width())));
      p.restore();
    }
    if (selecting_) {
      const double t =
          fade_->state() == QAbstractAnimation::Running ? fade_->currentValue().toDouble() : (selected_ ? 1 : 0);
      const QRectF mark(width() - 5 - 22, 5, 22, 22);
      if (t < 1) {
        p.setOpacity(1 - t);
        p.setBrush(QColor(0, 0, 0, 100));
        p.setPen(QPen(QColor(255, 255, 255, 178), 1.5));
        p.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
      }
      if (t > 0) {
        p.setOpacity(t);
        p.setPen(Qt::NoPen);
        p.setBrush(primary_);
        p.drawEllipse(mark);
        p.drawPixmap(mark.center() - QPointF(7, 7), glyphPixmap(GlyphIcon::Check, 14, Qt::white, devicePixelRatioF()));
      }
      p.setOpacity(1);
    }
    if (focused_) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(primary_, 1.5, Qt::DashLine));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
  }

 private:
  std::optional<QString> caption_;
  QColor primary_;
  bool selecting_ = false;
  bool selected_ = false;
  bool focused_ = false;
  QVariantAnimation* fade_;
};

}  // namespace

/// One tile: its image in a frame that turns primary while the tile is picked.
class HvUiGridTile : public QWidget {
 public:
  HvUiGridTile(HvUiImageGrid* grid, int index, const ImageItem& item, const HvUiTheme& theme,
               NetworkImageLoader* loader)
      : QWidget(grid), grid_(grid), index_(index), primary_(theme.scheme().primary) {
    setObjectName(QStringLiteral("hvUiGridTile"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(item.caption.value_or(QStringLiteral("Image %1").arg(index + 1)));
    image_ = new NetworkImageView(this, loader);
    image_->setFit(ImageFit::Cover);
    image_->setCornerRadius(6);
    image_->setPlaceholderColor(theme.surface());
    image_->setBrokenIconColor(Qt::gray);
    image_->setBrokenIconSize(20);
    image_->setUrl(QUrl(item.url));
    overlay_ = new TileOverlay(this, item.caption, primary_);
    frame_ = new QVariantAnimation(this);
    frame_->setDuration(150);
    connect(frame_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }

  void setMarks(bool selecting, bool selected) {
    if (selected != selected_) {
      frame_->stop();
      frame_->setStartValue(selected ? 0.0 : 1.0);
      frame_->setEndValue(selected ? 1.0 : 0.0);
      if (isVisible()) frame_->start();
    }
    selecting_ = selecting;
    selected_ = selected;
    overlay_->setMarks(selecting, selected, hasFocus());
    update();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    image_->setGeometry(rect().adjusted(3, 3, -3, -3));
    overlay_->setGeometry(rect());
    overlay_->raise();
  }
  void paintEvent(QPaintEvent*) override {
    const double t =
        frame_->state() == QAbstractAnimation::Running ? frame_->currentValue().toDouble() : (selected_ ? 1 : 0);
    if (t <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = primary_;
    color.setAlphaF(color.alphaF() * t);
    p.setPen(QPen(color, kBorder));
    p.drawRoundedRect(QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2), 8, 8);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    longPressed_ = false;
    pressTimer_ = grid_->clock_->singleShot(HvUiImageGrid::kLongPressMs, this, [this] {
      longPressed_ = true;
      grid_->longPress(index_);
    });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressTimer_.cancel();
    if (!longPressed_ && rect().contains(event->position().toPoint())) grid_->tap(index_);
    longPressed_ = false;
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        grid_->tap(index_);
        return;
      case Qt::Key_Space:
        if (grid_->state_->gridSelecting(&grid_->node_)) {
          grid_->tap(index_);
        } else {
          grid_->longPress(index_);
        }
        return;
      default:
        QWidget::keyPressEvent(event);
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    overlay_->setMarks(selecting_, selected_, true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    overlay_->setMarks(selecting_, selected_, false);
  }

 private:
  HvUiImageGrid* grid_;
  int index_;
  QColor primary_;
  NetworkImageView* image_;
  TileOverlay* overlay_;
  QVariantAnimation* frame_;
  TimerHandle pressTimer_;
  bool longPressed_ = false;
  bool selecting_ = false;
  bool selected_ = false;
};

HvUiImageGrid::HvUiImageGrid(Args args, QWidget* parent)
    : QWidget(parent),
      node_(args.node),
      state_(std::move(args.state)),
      theme_(args.theme),
      clock_(args.clock),
      openViewer_(std::move(args.openViewer)),
      send_(std::move(args.send)) {
  setObjectName(QStringLiteral("hvUiImageGrid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (int i = 0; i < static_cast<int>(node_.images.size()); ++i) {
    tiles_.append(new HvUiGridTile(this, i, node_.images[static_cast<size_t>(i)], theme_, args.images));
  }

  bar_ = new QFrame(this);
  bar_->setObjectName(QStringLiteral("hvUiSelectionBar"));
  bar_->setStyleSheet(
      QStringLiteral("QFrame#hvUiSelectionBar { background: %1; border: 0.5px solid %2; border-radius: 8px; }"
                     "QPushButton { background: transparent; border: none; color: %3; padding: 4px 8px; }"
                     "QPushButton:focus { border: 1px solid %3; border-radius: 6px; }")
          .arg(cssColor(theme_.surface()), cssColor(theme_.outline()), cssColor(theme_.scheme().primary)));
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(0);
  count_ = new QLabel(bar_);
  count_->setObjectName(QStringLiteral("hvUiSelectionCount"));
  QFont font = count_->font();
  font.setPixelSize(13);
  count_->setFont(font);
  count_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(cssColor(theme_.textStyle(QStringLiteral("label")).color.value_or(Qt::black))));
  row->addWidget(count_);
  row->addStretch(1);
  ask_ = new QPushButton(glyphIcon(GlyphIcon::Send, 15, theme_.scheme().primary), QStringLiteral("Ask about selected"),
                         bar_);
  ask_->setObjectName(QStringLiteral("hvUiAskSelected"));
  ask_->setIconSize(QSize(15, 15));
  ask_->setFont(font);
  row->addWidget(ask_);
  row->addSpacing(4);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar_);
  cancel->setObjectName(QStringLiteral("hvUiCancelSelection"));
  cancel->setFont(font);
  row->addWidget(cancel);
  connect(ask_, &QPushButton::clicked, this, &HvUiImageGrid::askAboutSelected);
  connect(cancel, &QPushButton::clicked, this, [this] { state_->setGridSelection(&node_, {}, false); });
  refresh();
}

int HvUiImageGrid::columnsFor(int width) const {
  const double cell = node_.tileSize + node_.gap;
  if (!(cell > 0) || !std::isfinite(cell)) return 1;
  return std::clamp(static_cast<int>(std::ceil(width / cell)), 1, 64);
}

double HvUiImageGrid::tileHeight(int width) const {
  const int columns = columnsFor(width);
  const double gap = std::clamp(node_.gap, 0.0, 256.0);
  const double tileWidth = std::max(0.0, (width - gap * (columns - 1)) / columns);
  const double aspect = node_.aspect > 0 && std::isfinite(node_.aspect) ? node_.aspect : 1.0;
  return std::min(tileWidth / aspect, 4096.0);
}

int HvUiImageGrid::gridHeight(int width) const {
  const int columns = columnsFor(width);
  const int rows = (static_cast<int>(tiles_.size()) + columns - 1) / columns;
  const double gap = std::clamp(node_.gap, 0.0, 256.0);
  return static_cast<int>(std::ceil(rows * tileHeight(width) + (rows - 1) * gap));
}

int HvUiImageGrid::heightForWidth(int width) const {
  const bool selecting = state_->gridSelecting(&node_);
  return gridHeight(width) + (selecting ? kBarGap + bar_->sizeHint().height() : 0);
}

QSize HvUiImageGrid::sizeHint() const {
  const int width = static_cast<int>(std::clamp(node_.tileSize * 3 + node_.gap * 2, 100.0, 640.0));
  return {width, heightForWidth(width)};
}

void HvUiImageGrid::resizeEvent(QResizeEvent*) { layoutTiles(); }

void HvUiImageGrid::layoutTiles() {
  const int columns = columnsFor(width());
  const double gap = std::clamp(node_.gap, 0.0, 256.0);
  const double tileWidth = std::max(0.0, (width() - gap * (columns - 1)) / columns);
  const double tileH = tileHeight(width());
  for (int i = 0; i < tiles_.size(); ++i) {
    const int column = i % columns;
    const int rowIndex = i / columns;
    const QRectF cell(column * (tileWidth + gap), rowIndex * (tileH + gap), tileWidth, tileH);
    tiles_[i]->setGeometry(cell.toRect());
  }
  const int top = gridHeight(width()) + kBarGap;
  bar_->setGeometry(0, top, width(), bar_->sizeHint().height());
}

void HvUiImageGrid::refresh() {
  const bool selecting = state_->gridSelecting(&node_);
  const QList<int> selection = state_->gridSelection(&node_);
  for (int i = 0; i < tiles_.size(); ++i) tiles_[i]->setMarks(selecting, selection.contains(i));
  count_->setText(QString::number(selection.size()) + QStringLiteral(" selected"));
  ask_->setVisible(!selection.isEmpty());
  if (selecting != bar_->isVisibleTo(this)) {
    bar_->setVisible(selecting);
    updateGeometry();
  }
  layoutTiles();
}

void HvUiImageGrid::tap(int index) {
  if (!state_->gridSelecting(&node_)) {
    openViewer_(index);
    return;
  }
  QList<int> selection = state_->gridSelection(&node_);
  if (!selection.removeOne(index)) selection.append(index);
  state_->setGridSelection(&node_, selection, !selection.isEmpty());
}

void HvUiImageGrid::longPress(int index) {
  QList<int> selection = state_->gridSelection(&node_);
  if (!selection.contains(index)) selection.append(index);
  state_->setGridSelection(&node_, selection, true);
}

void HvUiImageGrid::askAboutSelected() {
  QStringList parts;
  for (int index : state_->gridSelection(&node_)) {
    const ImageItem& item = node_.images[static_cast<size_t>(index)];
    parts.append(item.caption.value_or(QStringLiteral("Image %1").arg(index + 1)));
  }
  state_->setGridSelection(&node_, {}, false);
  send_(QStringLiteral("Tell me more about: ") + parts.join(QStringLiteral(", ")));
}

}  // namespace hv
