// The program's dialog templates, in the window framework's form
// (platform/window/DialogTemplate.h). Standard C++ only, like the tables themselves, so that the
// Windows build makes its dialogs from the same tables as the Qt one.
#pragma once

#include "platform/window/DialogTemplate.h"

namespace tolvane {

// The template with that number, or null.
const DialogTemplate* FindDialogTemplate(unsigned id);

// The button of the template that opens the dialog's help, which F1 presses too; 0 for none.
int FindHelpButton(unsigned id);

} // namespace tolvane
