#pragma once

#include "platform/clock.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QToolButton;

namespace hv {

/// A board meeting's synthesizer reply as a stack of section cards (plans, tasks,
/// decisions, notes, and the summary), sections without content left out, followed by
/// "Copy raw", which copies the whole reply and reads "Copied" for two seconds.
class SynthesizerOutputWidget : public QWidget {
  Q_OBJECT
 public:
  /// `clock` times the "Copied" feedback; the system clock when none.
  SynthesizerOutputWidget(const QString& text, bool isDark, QWidget* parent = nullptr, Clock* clock = nullptr);
  ~SynthesizerOutputWidget() override;

  /// True when `text` holds one of the bold section markers a synthesizer writes.
  [[nodiscard]] static bool matches(const QString& text);

  /// The titles of the cards shown, in order ("Tasks (2)", "Summary", ...).
  [[nodiscard]] QStringList cardTitles() const;
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  /// Whether "Copy raw" reads "Copied".
  [[nodiscard]] bool copied() const { return copied_; }

 signals:
  void copiedChanged(bool copied);

 private:
  void copyRaw();
  void setCopied(bool copied);

  QString text_;
  bool isDark_;
  Clock* clock_;
  bool copied_ = false;
  QToolButton* copy_ = nullptr;
  QStringList cardTitles_;
  /// One per copy still counting down: each clears the flag when it runs out.
  std::vector<TimerHandle> resets_;
};

}  // namespace hv
