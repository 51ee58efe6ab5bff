// The system's event sounds. Playing never blocks the caller.
#pragma once

#include "platform/text/String.h"

#include <functional>

// Plays the sound of a system alias ("SystemEnd": the end of a long task) in the background.
namespace tolvane {
void PlaySystemSound(const char* alias);

// What plays when the desktop's sound theme cannot: the toolkit's beep, which the window layer
// registers at start-up (tolvane::UseWindowBoxes()), so that these seams need no widgets. With
// none, such a sound is not heard.
void SetSoundFallback(std::function<void()> fallback);
} // namespace tolvane

// While a handler is set, every sound request goes to it instead; an empty function restores
// the real sounds.
void SetSoundHandler(std::function<void(const CString& alias)> handler);
