// The system's own sounds behind the sound seam (Sound.h): the desktop's sound theme on Linux
// (libcanberra), the system's sound aliases on Windows (PlaySoundW).
#pragma once

namespace tolvane {

// Plays the system's sound for the alias ("SystemEnd": the end of a long task) and returns at
// once; false when there is none to play, so that the seam's fallback can.
bool PlayDesktopSound(const char* alias);

} // namespace tolvane
