#include "meetings/synthesizer_output_widget.h"

#include "answer/llm_response_widget.h"

#include <QVBoxLayout>

namespace hv {

SynthesizerOutputWidget::SynthesizerOutputWidget(const QString& text, bool isDark, QWidget* parent)
    : QWidget(parent), response_(new LLMResponseWidget(text, std::nullopt, this)) {
  setObjectName(QStringLiteral("SynthesizerOutputWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(response_);
  response_->setDark(isDark);
}

bool SynthesizerOutputWidget::matches(const QString& text) {
  static const char* const kMarkers[] = {"**propose-plans**", "**create-tasks**",    "**append-decisions**",
                                         "**create-notes**",  "**write-micro-log**", "**log-summary**"};
  for (const char* marker : kMarkers)
    if (text.contains(QLatin1String(marker))) return true;
  return false;
}

}  // namespace hv
