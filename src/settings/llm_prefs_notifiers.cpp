#include "settings/llm_prefs_notifiers.h"

namespace hv {

Observable<int>& llmPrefsChangedNotifier() {
  static Observable<int> notifier(0);
  return notifier;
}

Observable<std::optional<QString>>& llmGlobalModelNotifier() {
  static Observable<std::optional<QString>> notifier(std::nullopt);
  return notifier;
}

void bumpLlmPrefs() { llmPrefsChangedNotifier().set(llmPrefsChangedNotifier().value() + 1); }

}  // namespace hv
