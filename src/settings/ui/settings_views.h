#pragma once

#include "settings/ui/settings_navigation.h"
#include "shared/ui/glyph_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace hv::settings_views {

/// Gives a label its colour, pixel size and weight through its font and palette (a style
/// sheet would stop its children inheriting the window's palette).
void _styleLabel(QLabel* label, const QColor& color, double pixelSize, int weight);

/// A section's opening row: the icon in the primary colour and the bold title, the
/// subtitle under the title in smaller muted text, then a divider.
class _SectionHeader : public QWidget {
  Q_OBJECT
 public:
  _SectionHeader(GlyphIcon icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

 private:
  void restyle();
  GlyphIcon icon_;
  QLabel* iconLabel_;
  QLabel* title_;
  QLabel* subtitle_;
  QFrame* rule_;
};

/// Its child on a full-width card with rounded corners and a thin border.
class _SettingsCard : public QFrame {
  Q_OBJECT
 public:
  explicit _SettingsCard(QWidget* child, QWidget* parent = nullptr);
  /// Draws the border in `color` (1.5 px) instead of the theme's; none goes back to it.
  void setBorderColor(std::optional<QColor> color);
  [[nodiscard]] std::optional<QColor> borderColor() const { return borderColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> borderColor_;
};

/// A vertical scroll view whose content is centred and at most 560 px wide, its
/// children in a start-aligned column.
class _SettingsScroll : public QScrollArea {
  Q_OBJECT
 public:
  explicit _SettingsScroll(QWidget* parent = nullptr);
  static constexpr int kMaxContentWidth = 560;

  void addChild(QWidget* child);
  void addSpacing(int pixels);
  void finish();

 private:
  QWidget* column_;
};

/// A pill with a dot and "Connected" (primary colour) or "Not configured" (muted).
class _StatusChip : public QWidget {
  Q_OBJECT
 public:
  explicit _StatusChip(bool connected, QWidget* parent = nullptr);
  void setConnected(bool connected);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool connected_;
};

/// The text the service condensed from what the user wrote, as agents will read it.
class _CondensedPreview : public QFrame {
  Q_OBJECT
 public:
  _CondensedPreview(const QString& text, bool condensed, bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] QString caption() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool condensed_;
  bool isDark_;
  QLabel* caption_;
};

/// A row of a title, a subtitle under it and a switch at the end; the whole row is named
/// for screen readers by its title.
class _SwitchRow : public QWidget {
  Q_OBJECT
 public:
  _SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);
  [[nodiscard]] QAbstractButton* toggle() const { return switch_; }
  /// A leading icon in `color`.
  void setLeadingIcon(GlyphIcon icon, const QColor& color);

 signals:
  /// The switch was flipped by the user, to `on`.
  void flipped(bool on);

 private:
  QAbstractButton* switch_;
  QLabel* icon_ = nullptr;
};

/// One entry of the navigation: icon and label, highlighted while selected (the look
/// changes over 160 ms).
class _NavEntry : public QAbstractButton {
  Q_OBJECT
 public:
  _NavEntry(const _NavEntryInfo& info, QWidget* parent = nullptr);
  [[nodiscard]] _Section section() const { return section_; }
  void setSelected(bool selected);
  [[nodiscard]] bool selected() const { return selected_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  _Section section_;
  GlyphIcon icon_;
  bool selected_ = false;
  bool hovered_ = false;
  double level_ = 0;
  QVariantAnimation* animation_;
};

}  // namespace hv::settings_views
