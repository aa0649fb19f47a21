#pragma once

#include "meetings/agent_group_models.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QSequentialAnimationGroup;

namespace hv {

/// One running meeting in the live section: a dot and chip in the status colour (violet
/// while synthesizing, else green), the title and the last turn as "speaker: preview".
class _LiveMeetingCard : public QAbstractButton {
  Q_OBJECT
 public:
  _LiveMeetingCard(const BoardMeeting& meeting, QWidget* parent = nullptr);

  [[nodiscard]] QString titleText() const;
  /// The preview line as shown, the speaker's prefix included.
  [[nodiscard]] QString previewText() const;
  [[nodiscard]] QString chipText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  [[nodiscard]] QSize sizeHint() const override;

 private:
  QColor color_;
  QLabel* title_;
  QLabel* preview_;
  QLabel* chip_;
  QLabel* arrow_;
  QString previewPlain_;
  bool hover_ = false;
};

/// The meetings running now: a frame in the success colour with a pulsing dot, "Live
/// Now" and the count, then one card per meeting; a card calls `onOpen` with its meeting.
class _LiveMeetingsSection : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kPulseMs = 900;

  _LiveMeetingsSection(QList<BoardMeeting> meetings, std::function<void(const BoardMeeting&)> onOpen,
                       QWidget* parent = nullptr);

  [[nodiscard]] const QList<BoardMeeting>& meetings() const { return meetings_; }
  [[nodiscard]] QList<_LiveMeetingCard*> cards() const { return cards_; }
  /// The dot's opacity now (0.4 to 1.0).
  [[nodiscard]] qreal pulse() const { return pulse_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<BoardMeeting> meetings_;
  QList<_LiveMeetingCard*> cards_;
  QWidget* dot_;
  QSequentialAnimationGroup* pulseCtrl_;
  qreal pulse_ = 0.4;
};

}  // namespace hv
