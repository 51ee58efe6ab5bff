#include "res/AccessibleNames.h"

#include "res/resource.h"

namespace tolvane {

namespace {

struct AccessibleName {
    UINT templateID;
    int controlID;
    const char* name;
};

// The browse button shows a folder where the template gives it the text "F".
const AccessibleName kNames[] = {
    {IDD_RENAME_DIALOG, IDC_BROWSE, "Browse for folder"},
    {IDD_RENAME_DIALOG, IDC_PROGRESS, "Renaming progress"},
};

} // namespace

const char* FindAccessibleName(UINT nTemplateID, int nControlID) {
    for (const AccessibleName& entry : kNames) {
        if (entry.templateID == nTemplateID && entry.controlID == nControlID) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace tolvane
