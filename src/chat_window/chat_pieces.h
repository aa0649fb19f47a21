#pragma once

#include "platform/clock.h"

#include <QFont>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QLayout;
class QPushButton;
class QVBoxLayout;

namespace hv {

/// The height `layout` takes at `width`, margins included, whether or not its items wrap.
[[nodiscard]] int layoutHeightForWidth(const QLayout* layout, int width);

/// An opacity that runs from 0.5 to 1.0 and back over `periodMs` each way, repeating,
/// on the drivable clock; it repaints its widget while it runs.
class Pulse {
 public:
  Pulse(QWidget* widget, Clock& clock, int periodMs);
  [[nodiscard]] double opacity() const;

 private:
  Clock& clock_;
  qint64 startMs_;
  int periodMs_;
  TimerHandle timer_;
};

/// The header of an agent's card: a small primary square with a sparkle, then the agent's
/// name in the primary colour. `animated`: the whole header pulses (an answer in progress).
class AgentCardHeader : public QWidget {
  Q_OBJECT
 public:
  AgentCardHeader(const QString& name, bool animated, Clock& clock, QWidget* parent = nullptr);
  void setName(const QString& name);
  [[nodiscard]] QString name() const { return name_; }
  [[nodiscard]] bool animated() const { return pulse_ != nullptr; }
  [[nodiscard]] double opacity() const { return pulse_ ? pulse_->opacity() : 1.0; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  std::unique_ptr<Pulse> pulse_;
};

/// The header of an answer that is being received: it fades in and out every 700 ms.
class AnimatedHalvenorHeader : public AgentCardHeader {
  Q_OBJECT
 public:
  AnimatedHalvenorHeader(const QString& name, Clock& clock, QWidget* parent = nullptr)
      : AgentCardHeader(name, true, clock, parent) {}
};

/// The live status of an answer ("🔎 Searching the web") in a pill that pulses every 900 ms.
class StreamingStatusChip : public QWidget {
  Q_OBJECT
 public:
  StreamingStatusChip(const QString& text, Clock& clock, QWidget* parent = nullptr);
  void setText(const QString& text);
  [[nodiscard]] QString text() const { return text_; }
  [[nodiscard]] double opacity() const { return pulse_.opacity(); }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QFont chipFont() const;
  QString text_;
  Pulse pulse_;
};

/// "Save as note" under a finished answer: idle, saving (a small turning ring) or saved (a
/// filled amber pin). It stays clickable in every state.
class PinButton : public QToolButton {
  Q_OBJECT
 public:
  /// `clock` turns the ring while saving.
  explicit PinButton(Clock& clock, QWidget* parent = nullptr);
  void setLook(bool saving, bool saved);
  [[nodiscard]] bool saving() const { return saving_; }
  [[nodiscard]] bool saved() const { return saved_; }
  /// How far the saving ring has turned, in degrees from 0 to 360; 0 while not saving.
  [[nodiscard]] double spinAngle() const;

  /// One turn of the saving ring.
  static constexpr int kSpinPeriodMs = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Clock& clock_;
  bool saving_ = false;
  bool saved_ = false;
  qint64 spinSince_ = 0;
  TimerHandle spin_;
};

/// The frame of an agent's answer: not floating, a rounded card at most 90 % of the list's
/// width (with a soft shadow in light mode); floating, the full width with no frame.
class AgentCard : public QWidget {
  Q_OBJECT
 public:
  AgentCard(bool floating, QWidget* parent = nullptr);
  /// The header sits above the body; both are laid out by the card.
  [[nodiscard]] QVBoxLayout* headerSlot() const { return header_; }
  [[nodiscard]] QVBoxLayout* bodySlot() const { return body_; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool floating_;
  QVBoxLayout* column_;
  QVBoxLayout* header_;
  QVBoxLayout* body_;
};

/// An error in place of an answer: the text beside an error icon; when no AI provider is
/// set up, an "Add an AI provider" button that asks for the provider settings.
class ErrorBubble : public QFrame {
  Q_OBJECT
 public:
  ErrorBubble(const QString& text, QWidget* parent = nullptr);
  void setText(const QString& text);
  [[nodiscard]] QString text() const;
  /// The label of the text.
  [[nodiscard]] QLabel* textLabel() const { return label_; }
  /// None unless the text is the missing-provider message.
  [[nodiscard]] QPushButton* addProviderButton() const { return addProvider_; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

  /// The text the chat gives when no LLM provider is configured starts with this.
  static constexpr const char* kMissingProviderPrefix = "🔑 No AI provider is set up yet.";

 signals:
  void addProviderRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QString text_;
  QPushButton* addProvider_ = nullptr;
};

/// The user's message: selectable text in a rounded bubble with the attachments' labels
/// under it, and a copy button below. The chat offers no way to delete a message, so no
/// delete button is shown.
class UserMessageBubble : public QWidget {
  Q_OBJECT
 public:
  UserMessageBubble(const QString& content, const QStringList& attachmentLabels, QWidget* parent = nullptr);
  void setContent(const QString& content, const QStringList& attachmentLabels);
  [[nodiscard]] QLabel* textLabel() const { return text_; }
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  /// The width the bubble wants when it may take up to `maxWidth`.
  [[nodiscard]] int preferredWidth(int maxWidth) const;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();
  [[nodiscard]] QRect bubbleRect(int width) const;
  [[nodiscard]] int textHeight(int inner) const;
  QString content_;
  QRect bubble_;
  mutable QHash<int, int> textHeights_;
  mutable QFont measuredFont_;
  QLabel* text_;
  QWidget* chips_;
  QToolButton* copy_;
};

/// "Show 3 previous messages" / "Hide previous messages" above the last exchange.
class PreviousToggle : public QToolButton {
  Q_OBJECT
 public:
  explicit PreviousToggle(QWidget* parent = nullptr);
  void setState(int count, bool expanded);
  [[nodiscard]] static QString label(int count, bool expanded);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool expanded_ = false;
};

}  // namespace hv
