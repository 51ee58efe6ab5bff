#include "platform/SystemSound.h"

#include "platform/win32/SystemCalls.h"

namespace tolvane {

bool PlayDesktopSound(const char* alias) {
    return alias && win32::PlayAliasSound(alias);
}

} // namespace tolvane
