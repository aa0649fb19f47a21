#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

class QVariantAnimation;

namespace hv {

struct ThemeData;

/// The colours and type of a pill chip in its two states; the chip fades between them.
struct PillChipLook {
  double textSize = 11.5;
  int selectedWeight = 600;
  int plainWeight = 400;
  QColor selectedText, plainText;
  QColor selectedFill, plainFill;
  QColor selectedBorder, plainBorder;
  double borderWidth = 0.8;
  int fadeMs = 120;
};

/// One chip of a filter strip: its label, whether it is the selected filter, and what a
/// press does. The strip only shows chips; its owner decides what is selected.
struct WsFilterChipConfig {
  QString label;
  bool selected = false;
  std::function<void()> onTap;
};

/// A pill-shaped filter chip: selected, primary text at weight 600 on a primary tint with a
/// primary outline; otherwise muted text on no fill with a faint outline. Changes between
/// the two fade over 120 ms. Space and Enter press it like a click.
class WsFilterChipWidget : public QAbstractButton {
  Q_OBJECT
 public:
  explicit WsFilterChipWidget(WsFilterChipConfig config, QWidget* parent = nullptr);

  /// Takes a new label, selection and action; fades to the new selection.
  void setConfig(WsFilterChipConfig config);
  /// Replaces the look (by default the filter strip's primary-coloured chip), asked of
  /// the theme in force whenever the chip paints.
  void setLook(std::function<PillChipLook(const ThemeData&)> look);
  /// The filter strip's look: primary when selected, muted text and a faint border otherwise.
  [[nodiscard]] static PillChipLook filterStripLook(const ThemeData& theme);
  [[nodiscard]] bool isSelected() const { return config_.selected; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  [[nodiscard]] QFont labelFont(const PillChipLook& look, bool selected) const;
  [[nodiscard]] PillChipLook currentLook() const;

  WsFilterChipConfig config_;
  std::function<PillChipLook(const ThemeData&)> look_;
  double selectedness_ = 0;  ///< 0 plain … 1 selected, animated
  QVariantAnimation* fade_;
};

}  // namespace hv
