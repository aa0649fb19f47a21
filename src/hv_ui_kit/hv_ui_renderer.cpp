#include "hv_ui_kit/hv_ui_renderer.h"

#include "hv_ui_kit/hv_image_viewer.h"
#include "hv_ui_kit/hv_ui_image_grid.h"
#include "hv_ui_kit/hv_ui_theme.h"
#include "platform/clock.h"
#include "shared/ui/chip.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/network_image_view.h"
#include "theme/app_theme.h"
#include "theme/css_color.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace hv {

namespace {

/// A plain-text label: model text is never read as markup.
QLabel* textLabel(const QString& text, const TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(style.font(label->font()));
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(cssColor(style.color.value_or(Qt::black))));
  return label;
}

/// A widget placed at the start edge of its slot, as wide as its content.
QWidget* startAligned(QWidget* child, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  layout->addStretch(1);
  return holder;
}

QPushButton* filledButton(const QString& text, const QColor& fill, const QColor& foreground, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedHeight(34);
  QFont font = button->font();
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: none; outline: none; border-radius: 7px;"
                     " padding: 0 14px; }"
                     "QPushButton:disabled { background: %3; color: %4; }")
          .arg(cssColor(fill), cssColor(foreground), cssColor(withOpacity(fill, 0.38)),
               cssColor(withOpacity(foreground, 0.6))));
  // No border of its own on focus (a border would resize it, and show after clicks too):
  // the app's focus ring marks it when the keyboard brings the focus.
  return button;
}

/// A rounded, filled label (style-sheet radii are not drawn on labels by the app style).
class BadgeLabel : public QLabel {
 public:
  BadgeLabel(const QString& text, QColor fill, QWidget* parent) : QLabel(text, parent), fill_(std::move(fill)) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(8, 3, 8, 3);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill_);
      const double radius = std::min(10.0, height() / 2.0);
      painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
  }

 private:
  QColor fill_;
};

/// An image node's picture: a tap (or Enter/Space with focus) reports through `onTap`.
class TappableImage : public NetworkImageView {
 public:
  TappableImage(QWidget* parent, NetworkImageLoader* loader, std::function<void()> onTap)
      : NetworkImageView(parent, loader), onTap_(std::move(onTap)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      onTap_();
      return;
    }
    NetworkImageView::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    NetworkImageView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::themeFor(this).colorScheme.primary, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

/// Builds the widgets of one block; one instance per rebuild.
class HvUiBuild {
 public:
  HvUiBuild(HvUiRenderer* renderer, const ColorScheme& scheme) : r_(renderer), theme_(scheme) {}

  QWidget* _buildNode(const HvUiNode& node, QWidget* parent) {
    switch (node.kind()) {
      case HvUiNode::Kind::Column:
        return _buildColumn(nodeAs<ColumnNode>(node), parent);
      case HvUiNode::Kind::Row:
        return _buildRow(nodeAs<RowNode>(node), parent);
      case HvUiNode::Kind::Card:
        return _buildCard(nodeAs<CardNode>(node), parent);
      case HvUiNode::Kind::Text:
        return _buildText(nodeAs<TextNode>(node), parent);
      case HvUiNode::Kind::Badge:
        return _buildBadge(nodeAs<BadgeNode>(node), parent);
      case HvUiNode::Kind::Divider:
        return _buildDivider(parent);
      case HvUiNode::Kind::Spacer:
        return _buildSpacer(nodeAs<SpacerNode>(node), parent);
      case HvUiNode::Kind::Button:
        return _buildButton(nodeAs<ButtonNode>(node), parent);
      case HvUiNode::Kind::ChipGroup:
        return _buildChipGroup(nodeAs<ChipGroupNode>(node), parent);
      case HvUiNode::Kind::Slider:
        return _buildSlider(nodeAs<SliderNode>(node), parent);
      case HvUiNode::Kind::Image:
        return _buildImage(nodeAs<ImageNode>(node), parent);
      case HvUiNode::Kind::ImageGrid:
        return _buildImageGrid(nodeAs<ImageGridNode>(node), parent);
      case HvUiNode::Kind::Unknown:
        return _buildUnknown(nodeAs<HvUnknownNode>(node), parent);
    }
    return new QWidget(parent);
  }

 private:
  QWidget* _buildUnknown(const HvUnknownNode& node, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("[?] ") + node.widget, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("hvUiUnknown"));
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel#hvUiUnknown { color: %1; border: 1px solid %2; border-radius: 4px;"
                                        " padding: 4px 8px; background: transparent; }")
                             .arg(cssColor(QColor::fromRgba(HvUiTheme::kUnknownText)),
                                  cssColor(QColor::fromRgba(HvUiTheme::kUnknownBorder))));
    return startAligned(label, parent);
  }

  QWidget* _buildSpacer(const SpacerNode& node, QWidget* parent) {
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(std::max(0, static_cast<int>(std::lround(std::clamp(node.height, 0.0, 4096.0)))));
    return spacer;
  }

  QWidget* _buildDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("hvUiDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("QFrame#hvUiDivider { background: %1; border: none; }").arg(cssColor(theme_.outline())));
    return line;
  }

  QWidget* _buildText(const TextNode& node, QWidget* parent) {
    QLabel* label = textLabel(node.content, theme_.textStyle(node.style, node.bold), parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  }

  QWidget* _buildBadge(const BadgeNode& node, QWidget* parent) {
    const QString color = node.color.value_or(QString());
    auto* label = new BadgeLabel(node.label, theme_.badgeColor(color), parent);
    label->setObjectName(QStringLiteral("hvUiBadge"));
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel#hvUiBadge { background: transparent; color: %1; }")
                             .arg(cssColor(theme_.badgeForeground(color))));
    return startAligned(label, parent);
  }

  QWidget* _buildButton(const ButtonNode& node, QWidget* parent) {
    const QString variant = node.variant.value_or(QString());
    QPushButton* button =
        filledButton(node.label, theme_.buttonColor(variant), theme_.buttonForeground(variant), parent);
    button->setObjectName(QStringLiteral("hvUiButton"));
    QPointer<HvUiRenderer> renderer = r_;
    const auto action = node.action;
    QObject::connect(button, &QPushButton::clicked, r_, [renderer, action] {
      if (renderer) renderer->_fire(action);
    });
    return startAligned(button, parent);
  }

  QWidget* _buildCard(const CardNode& node, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("hvUiCard"));
    card->setStyleSheet(
        QStringLiteral("QFrame#hvUiCard { background: %1; border: 0.5px solid %2; border-radius: 10px; }")
            .arg(cssColor(theme_.surface()), cssColor(theme_.outline())));
    auto* layout = new QVBoxLayout(card);
    const int padding = static_cast<int>(std::lround(std::clamp(node.padding, 0.0, 256.0)));
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    if (node.title) {
      QLabel* title = textLabel(*node.title, theme_.textStyle(QStringLiteral("label"), true), card);
      title->setWordWrap(true);
      title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
      layout->addWidget(title);
      layout->addSpacing(padding / 2);
    }
    for (const auto& child : node.children) layout->addWidget(_buildNode(*child, card));
    return card;
  }

  QWidget* _buildRow(const RowNode& node, QWidget* parent) {
    auto* row = new QWidget(parent);
    const int gap = static_cast<int>(std::lround(std::clamp(node.gap, 0.0, 256.0)));
    if (node.wrap) {
      auto* flow = new FlowLayout(row, gap, gap);
      for (const auto& child : node.children) flow->addWidget(_buildNode(*child, row));
      return row;
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    for (const auto& child : node.children) layout->addWidget(_buildNode(*child, row), 1, Qt::AlignTop);
    return row;
  }

  QWidget* _buildColumn(const ColumnNode& node, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout's spacing is `_interleave`: only between neighbours, none for an empty column.
    layout->setSpacing(static_cast<int>(std::lround(std::clamp(node.gap, 0.0, 256.0))));
    for (const auto& child : node.children) layout->addWidget(_buildNode(*child, column));
    return column;
  }

  static ImageFit _parseFit(const QString& fit) {
    const QString lowered = fit.toLower();
    if (lowered == u"contain") return ImageFit::Contain;
    if (lowered == u"fill") return ImageFit::Fill;
    return ImageFit::Cover;
  }

  QWidget* _buildImage(const ImageNode& node, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QPointer<HvUiRenderer> renderer = r_;
    const auto action = node.action;
    const ImageItem item{.url = node.url, .caption = node.caption};
    auto* image = new TappableImage(box, r_->deps_.images, [renderer, action, item] {
      if (!renderer) return;
      if (action) {
        renderer->_fire(action);
      } else {
        renderer->_openViewer({item}, 0);
      }
    });
    image->setObjectName(QStringLiteral("hvUiImage"));
    image->setAccessibleName(node.caption.value_or(QStringLiteral("Image")));
    image->setFixedHeight(static_cast<int>(std::lround(std::clamp(node.height, 0.0, 4096.0))));
    image->setFit(_parseFit(node.fit));
    image->setCornerRadius(8);
    image->setPlaceholderColor(theme_.surface());
    image->setBrokenIconColor(Qt::gray);
    image->setUrl(QUrl(node.url));
    layout->addWidget(image);
    if (node.caption) {
      QLabel* caption = textLabel(*node.caption, theme_.textStyle(QStringLiteral("caption")), box);
      caption->setWordWrap(true);
      layout->addWidget(caption);
    }
    return box;
  }

  QWidget* _buildImageGrid(const ImageGridNode& node, QWidget* parent) {
    if (node.images.empty()) {
      auto* nothing = new QWidget(parent);
      nothing->setFixedHeight(0);
      return nothing;
    }
    QPointer<HvUiRenderer> renderer = r_;
    auto* grid = new HvUiImageGrid({.node = node,
                                    .state = r_->state_,
                                    .theme = theme_,
                                    .clock = r_->deps_.clock ? r_->deps_.clock : &Clock::system(),
                                    .images = r_->deps_.images,
                                    .openViewer =
                                        [renderer, images = node.images](int index) {
                                          if (renderer) renderer->_openViewer(images, index);
                                        },
                                    .send =
                                        [renderer](const QString& text) {
                                          if (renderer && !text.isEmpty()) emit renderer->sendRequested(text);
                                        }},
                                   parent);
    r_->refreshers_.push_back([grid = QPointer<HvUiImageGrid>(grid)] {
      if (grid) grid->refresh();
    });
    return grid;
  }

  QWidget* _buildSlider(const SliderNode& node, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* label = nullptr;
    if (node.label) {
      label = textLabel({}, theme_.textStyle(QStringLiteral("label")), box);
      layout->addWidget(label);
    }
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setObjectName(QStringLiteral("hvUiSlider"));
    slider->setAccessibleName(node.label.value_or(node.id));
    layout->addWidget(slider);

    // A slider snaps to round((max - min) / step) divisions; without a division (step 0,
    // or one larger than twice the range) it moves continuously, in 1000 fine steps.
    // A slider whose min lies above its max has no meaningful range and is disabled.
    const bool valid = node.min <= node.max && std::isfinite(node.min) && std::isfinite(node.max);
    const double span = valid ? node.max - node.min : 0;
    const double rawDivisions = node.step > 0 && span > 0 ? std::round(span / node.step) : 0;
    const int divisions = rawDivisions >= 1 && rawDivisions <= 10000 ? static_cast<int>(rawDivisions) : 0;
    const int ticks = divisions > 0 ? divisions : 1000;
    slider->setRange(0, ticks);
    slider->setSingleStep(1);
    slider->setPageStep(std::max(1, ticks / 10));
    slider->setEnabled(valid && span > 0);
    const auto positionAt = [node, span, ticks](int tick) { return node.min + span * tick / ticks; };
    const auto tickOf = [node, span, ticks](double position) {
      if (span <= 0) return 0;
      const double clamped = std::clamp(position, node.min, node.max);
      return static_cast<int>(std::lround((clamped - node.min) / span * ticks));
    };

    const std::shared_ptr<HvUiRendererState> state = r_->state_;
    const QString id = node.id;
    const double initial = node.value;
    const std::optional<QString> name = node.label;
    QPointer<QSlider> sliderPtr = slider;
    QPointer<QLabel> labelPtr = label;
    auto refresh = [state, id, initial, name, sliderPtr, labelPtr, tickOf] {
      const double position = state->sliderValue(id).value_or(initial);
      if (labelPtr) labelPtr->setText(*name + QStringLiteral(": ") + roundedValueText(position));
      if (sliderPtr && !sliderPtr->isSliderDown()) {
        const QSignalBlocker block(sliderPtr);
        sliderPtr->setValue(tickOf(position));
      }
    };
    refresh();
    r_->refreshers_.push_back(refresh);
    QObject::connect(slider, &QSlider::valueChanged, r_,
                     [state, id, positionAt](int tick) { state->moveSlider(id, positionAt(tick)); });
    return box;
  }

  QWidget* _buildChipGroup(const ChipGroupNode& node, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (node.prompt && !node.prompt->isEmpty()) {
      QLabel* prompt = textLabel(*node.prompt, theme_.textStyle(QStringLiteral("body")), box);
      prompt->setWordWrap(true);
      layout->addWidget(prompt);
      layout->addSpacing(6);
    }
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 6, 4);
    layout->addWidget(chips);

    const std::shared_ptr<HvUiRendererState> state = r_->state_;
    const QString id = node.id;
    const bool multi = node.multiSelect;
    QList<QPair<QPointer<Chip>, QString>> built;
    for (const QString& option : node.options) {
      // "&" would otherwise mark a keyboard mnemonic.
      auto* chip = new Chip(QString(option).replace(QLatin1Char('&'), QStringLiteral("&&")), chips);
      chip->setAccessibleName(option);
      chip->setObjectName(QStringLiteral("hvUiChip"));
      chip->setCheckable(true);
      // Its fill shows the selection: no check mark widening it, so picking one moves
      // neither the other chips nor the Confirm button.
      chip->setShowsCheckMark(false);
      QFont font = chip->font();
      font.setPixelSize(12);
      chip->setFont(font);
      // One weight in both states: a chip does not change its width when picked.
      chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 500; }"
                                         " QPushButton:checked { background: %2; font-weight: 500; }")
                              .arg(cssColor(theme_.chipLabel()), cssColor(theme_.chipSelected())));
      flow->addWidget(chip);
      built.append({chip, option});
      // The state decides what is selected; the chip's own toggling is put back by refresh.
      QObject::connect(chip, &QPushButton::clicked, r_,
                       [state, id, option, multi] { state->tapChip(id, option, multi); });
    }

    QPointer<QPushButton> confirm;
    if (!multi && node.onSubmit) {
      layout->addSpacing(8);
      QPushButton* button =
          filledButton(QStringLiteral("Confirm →"), theme_.scheme().primary, theme_.scheme().onPrimary, box);
      button->setObjectName(QStringLiteral("hvUiConfirm"));
      QPointer<HvUiRenderer> renderer = r_;
      const auto onSubmit = node.onSubmit;
      QObject::connect(button, &QPushButton::clicked, r_, [renderer, onSubmit] {
        if (renderer) renderer->_fire(onSubmit);
      });
      layout->addWidget(startAligned(button, box));
      confirm = button;
    }
    auto refresh = [state, id, built, confirm] {
      const QStringList selection = state->chipSelection(id);
      for (const auto& [chip, option] : built) {
        if (!chip) continue;
        const QSignalBlocker block(chip);
        chip->setChecked(selection.contains(option));
      }
      if (confirm) confirm->setEnabled(!selection.isEmpty());
    };
    refresh();
    r_->refreshers_.push_back(refresh);
    return box;
  }

  HvUiRenderer* r_;
  HvUiTheme theme_;
};

HvUiRenderer::HvUiRenderer(std::shared_ptr<HvUiRendererState> state, QWidget* parent, Deps deps)
    : QWidget(parent), state_(std::move(state)), deps_(deps) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  connect(state_.get(), &HvUiRendererState::changed, this, &HvUiRenderer::refresh);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    builtFor_.reset();
    rebuild();
  });
  rebuild();
}

HvUiRenderer::~HvUiRenderer() = default;

void HvUiRenderer::rebuild() {
  rebuildQueued_ = false;
  const ColorScheme& scheme = AppTheme::themeFor(this).colorScheme;
  if (builtFor_ && *builtFor_ == scheme && content_) return;
  builtFor_ = scheme;
  refreshers_.clear();
  delete content_;
  content_ = nullptr;
  if (!state_->dismissed()) {
    HvUiBuild build(this, scheme);
    content_ = build._buildNode(*state_->root(), this);
    layout()->addWidget(content_);
  }
  updateGeometry();
}

void HvUiRenderer::refresh() {
  if (state_->dismissed()) {
    if (content_) {
      refreshers_.clear();
      content_->hide();
      content_->deleteLater();
      content_ = nullptr;
      updateGeometry();
    }
    return;
  }
  // Copy: a refresher may emit a change that lands here again.
  const auto refreshers = refreshers_;
  for (const auto& refresher : refreshers) refresher();
}

QSize HvUiRenderer::sizeHint() const { return content_ ? QWidget::sizeHint() : QSize(0, 0); }
QSize HvUiRenderer::minimumSizeHint() const { return content_ ? QWidget::minimumSizeHint() : QSize(0, 0); }

void HvUiRenderer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A subtree theme (or the app theme) arrived: build again in its colours, once.
  if (event->type() == QEvent::PaletteChange && !rebuildQueued_) {
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, &HvUiRenderer::rebuild);
  }
}

void HvUiRenderer::_fire(const std::optional<QString>& action) {
  const auto parsed = HvUiAction::parse(action);
  switch (parsed->kind()) {
    case HvUiAction::Kind::Dismiss:
      state_->dismiss();
      return;
    case HvUiAction::Kind::Send: {
      const QString text = static_cast<const HvSendAction&>(*parsed).text;
      if (!text.isEmpty()) emit sendRequested(text);
      return;
    }
    case HvUiAction::Kind::SendTemplate: {
      const QString text =
          state_->formState().interpolate(static_cast<const HvSendTemplateAction&>(*parsed).templateText);
      if (!text.isEmpty()) emit sendRequested(text);
      return;
    }
  }
}

HvImageViewer* HvUiRenderer::_openViewer(const std::vector<ImageItem>& images, int index) {
  if (images.empty()) return nullptr;
  QWidget* host = window();
  auto* viewer = new HvImageViewer({.images = images,
                                    .initialIndex = std::clamp(index, 0, static_cast<int>(images.size()) - 1),
                                    .loader = deps_.images},
                                   host);
  QPointer<HvUiRenderer> self = this;
  connect(viewer, &HvImageViewer::sendRequested, this, [self](const QString& text) {
    if (self) emit self->sendRequested(text);
  });
  viewer->open();
  emit viewerOpened(viewer);
  return viewer;
}

}  // namespace hv
