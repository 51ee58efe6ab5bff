// The program's resources handed to the window framework on Windows: its dialogs are made from
// the templates' tables of res/DialogTemplates.cpp, with the help button F1 presses; the icons, the
// bitmap and the strings are the system's resources of the program (res/tolvane.rc), which the
// system finds by itself.
#include "res/ProgramResources.h"

#include "platform/window/win32/Dialog.h"
#include "res/DialogTemplates.h"

namespace tolvane {

void UseProgramResources() {
    SetDialogTemplateLookup(FindDialogTemplate);
    SetHelpButtonLookup(FindHelpButton);
}

} // namespace tolvane
