// The program's dialog templates, in the window framework's form (platform/window/Resources.h).
#pragma once

#include "platform/window/Resources.h"

namespace tolvane {

// The template with that number, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

} // namespace tolvane
