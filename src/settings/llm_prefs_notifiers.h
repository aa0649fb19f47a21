#pragma once

#include "core/observable.h"

#include <QString>

#include <optional>

namespace hv {

/// Bumped after the LLM provider screens change the provider or model preferences; every
/// live composer re-reads them.
[[nodiscard]] Observable<int>& llmPrefsChangedNotifier();
/// The model the composers show; the provider screens set it when they activate a profile.
[[nodiscard]] Observable<std::optional<QString>>& llmGlobalModelNotifier();
/// Adds 1 to llmPrefsChangedNotifier.
void bumpLlmPrefs();

}  // namespace hv
