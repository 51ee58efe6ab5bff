#include "res/ProgramResources.h"

#include "res/AccessibleNames.h"
#include "res/DialogTemplates.h"
#include "res/Resources.h"

// The help topics are built into the program from a static library: naming the resource here
// keeps it in the link. (The macro declares the function it calls, so it must be used outside
// any namespace.)
static void InitBuiltInHelp() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(help);
        done = true;
    }
}

namespace tolvane {

void UseProgramResources() {
    InitBuiltInHelp();
    ResourceLookups lookups;
    lookups.findDialogTemplate = FindDialogTemplate;
    lookups.loadIcon = LoadIconResource;
    lookups.findAccessibleName = FindAccessibleName;
    lookups.findHelpButton = FindHelpButton;
    SetResourceLookups(lookups);
}

} // namespace tolvane
