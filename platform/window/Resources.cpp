#include "platform/window/Resources.h"

namespace tolvane {

namespace {

ResourceLookups& Lookups() {
    static ResourceLookups lookups;
    return lookups;
}

} // namespace

void SetResourceLookups(const ResourceLookups& lookups) {
    Lookups() = lookups;
}

const DialogTemplate* LookUpDialogTemplate(UINT nID) {
    return Lookups().findDialogTemplate ? Lookups().findDialogTemplate(nID) : nullptr;
}

HICON LookUpIcon(UINT nID) {
    return Lookups().loadIcon ? Lookups().loadIcon(nID) : nullptr;
}

const char* LookUpAccessibleName(UINT nTemplateID, int nControlID, ControlPart part) {
    return Lookups().findAccessibleName
               ? Lookups().findAccessibleName(nTemplateID, nControlID, part)
               : nullptr;
}

int LookUpHelpButton(UINT nTemplateID) {
    return Lookups().findHelpButton ? Lookups().findHelpButton(nTemplateID) : 0;
}

} // namespace tolvane
