// The system's event sounds. Playing never blocks the caller.
#pragma once

#include "platform/text/String.h"

#include <functional>

// Plays the sound of a system alias ("SystemEnd": the end of a long task) in the background.
namespace tolvane {
void PlaySystemSound(const char* alias);
} // namespace tolvane

// While a handler is set, every sound request goes to it instead; an empty function restores
// the real sounds.
void SetSoundHandler(std::function<void(const CString& alias)> handler);
