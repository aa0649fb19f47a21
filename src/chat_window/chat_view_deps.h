#pragma once

#include "chat_window/answer_view.h"
#include "diagrams/mermaid_renderer.h"

#include <functional>

namespace hv {

class Clock;

/// What the chat window uses besides the chat container; tests hand in their own.
struct ChatViewDeps {
  /// Follow-to-bottom, fades and dots; the system clock when null.
  Clock* clock = nullptr;
  /// The view of an answer's text; defaultAnswerView when empty.
  AnswerViewFactory answerView;
  /// Diagrams; the process's headless backend when empty.
  MermaidPngSource mermaidSource;
  /// Reloads the workspace notes after an answer was saved as a note (none: nothing to reload).
  std::function<void()> reloadNotes;
  /// Opens the settings at a section ("providers"); none: a settings page over the window.
  std::function<void(const QString& section)> openSettings;
};

}  // namespace hv
