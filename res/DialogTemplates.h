// The program's dialog templates, in the window framework's form (platform/window/Resources.h).
#pragma once

#include "platform/window/Resources.h"

namespace tolvane {

// The template with that number, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

// The button of the template that opens the dialog's help, which F1 presses too; 0 for none.
int FindHelpButton(UINT id);

} // namespace tolvane
