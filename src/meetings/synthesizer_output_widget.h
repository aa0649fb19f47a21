#pragma once

#include <QString>
#include <QWidget>

namespace hv {

class LLMResponseWidget;

/// A synthesizer's reply. For now it shows the reply as an answer (through
/// LLMResponseWidget); its own rendering by sections (plans, tasks, decisions, notes,
/// micro-log, summary) belongs to the autopilot views and replaces this one.
class SynthesizerOutputWidget : public QWidget {
  Q_OBJECT
 public:
  SynthesizerOutputWidget(const QString& text, bool isDark, QWidget* parent = nullptr);

  /// True when `text` holds one of the bold section markers a synthesizer writes.
  [[nodiscard]] static bool matches(const QString& text);
  [[nodiscard]] LLMResponseWidget* response() const { return response_; }

 private:
  LLMResponseWidget* response_;
};

}  // namespace hv
