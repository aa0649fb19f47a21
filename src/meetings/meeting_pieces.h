#pragma once

// The rows both meeting transcripts are made of: dividers, speakers' bubbles, banners and
// the polling indicator, and the tinted box they are drawn in.

#include "meetings/agent_group_models.h"
#include "meetings/meeting_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace hv {

/// A rounded box filled with `color` at `fill` and bordered with it at `border`;
/// optionally square at the top-left corner (a speech bubble under its speaker).
class TintBox : public QWidget {
  Q_OBJECT
 public:
  TintBox(QColor color, double fill, double border, bool squareTopLeft, QWidget* parent = nullptr);
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  double fill_;
  double border_;
  bool squareTopLeft_;
};

/// A thin line, the label in small bold muted text, a thin line.
class MeetingDivider : public QWidget {
  Q_OBJECT
 public:
  MeetingDivider(const QString& label, int verticalSpace, QWidget* parent = nullptr);
  [[nodiscard]] QString label() const;

 private:
  QLabel* label_;
};

/// How a speaker's bubble looks.
struct BubbleLook {
  MeetingIcon icon = MeetingIcon::Robot;
  QColor color;
  /// The circle around the icon; the text is indented by it and 8 px.
  int circle = 26;
  /// "HH:mm" or "HH:mm:ss".
  QString timePattern;
};

/// One turn: a header (icon in a tinted circle, the speaker in bold in the colour, the
/// time at the right), under it the content in a tinted box.
class MeetingBubble : public QWidget {
  Q_OBJECT
 public:
  /// `content` becomes the box's child.
  MeetingBubble(const BoardMessage& message, const BubbleLook& look, QWidget* content, QWidget* parent = nullptr);
  [[nodiscard]] QWidget* content() const { return content_; }
  [[nodiscard]] QString speakerText() const;
  [[nodiscard]] QString timeText() const;

 private:
  QLabel* speaker_;
  QLabel* time_;
  QWidget* content_;
};

/// A rounded box tinted at 8 % of `color` with a border in it, the icon at the left and
/// the lines beside it (the first may be bold).
class MeetingBanner : public QWidget {
  Q_OBJECT
 public:
  struct Line {
    QString text;
    bool bold = false;
    /// Muted (the outline colour) instead of the banner's colour.
    bool muted = false;
  };
  MeetingBanner(MeetingIcon icon, QColor color, const QList<Line>& lines, QWidget* parent = nullptr);
  [[nodiscard]] QStringList texts() const;

 private:
  QList<QLabel*> labels_;
};

/// "Board is deliberating…" (or "Synthesizer is working…") with one to three dots that
/// follow a 700 ms pulse running forth and back; the row's opacity follows the pulse.
class _PollingIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit _PollingIndicator(bool isSynthesizing, QWidget* parent = nullptr);
  /// The pulse's value, 0 to 1 (the animation sets it on every tick).
  void setPulse(double value);
  [[nodiscard]] int dots() const { return dots_; }
  [[nodiscard]] QString text() const;
  [[nodiscard]] int redraws() const { return redraws_; }

  static constexpr int kPulseMs = 700;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void render();

  bool synthesizing_;
  int dots_ = 1;
  double opacity_ = 1.0;
  int redraws_ = 0;
  QLabel* label_;
  QVariantAnimation* pulse_;
  QGraphicsOpacityEffect* fade_;
};

/// The live view's and the detail view's names for the shared rows.
using _RoundDivider = MeetingDivider;
using _DetailDivider = MeetingDivider;
using _MessageBubble = MeetingBubble;
using _DetailBubble = MeetingBubble;

/// A turn's time in the local time zone, by `pattern`.
[[nodiscard]] QString turnTime(const BoardMessage& message, const QString& pattern);

}  // namespace hv

namespace hv {

/// A small pill tinted at 8 % of its colour with a 25 % border, the icon and the label in
/// the colour; the focus ring shows when the keyboard is on it.
class _ControlBtn : public QAbstractButton {
  Q_OBJECT
 public:
  _ControlBtn(MeetingIcon icon, const QString& label, QColor color, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MeetingIcon icon_;
  QColor color_;
};

}  // namespace hv
