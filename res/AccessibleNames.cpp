#include "res/AccessibleNames.h"

#include "res/resource.h"

namespace tolvane {

namespace {

struct AccessibleName {
    UINT templateID;
    int controlID;
    ControlPart part;
    const char* name;
};

// The browse button shows a folder where the template gives it the text "F". The extension
// list as a whole says what it is, rather than take the radio button's caption beside it, which
// would name it almost as the button; its field and its list, which take the focus each on their
// own, say what each is for.
const AccessibleName kNames[] = {
    {IDD_RENAME_DIALOG, IDC_BROWSE, ControlPart::Whole, "Browse for folder"},
    {IDD_RENAME_DIALOG, IDC_PROGRESS, ControlPart::Whole, "Renaming progress"},
    {IDD_RENAME_DIALOG, IDC_EXTENSIONS, ControlPart::Whole, "Extension list"},
    {IDD_RENAME_DIALOG, IDC_EXTENSIONS, ControlPart::Edit, "Extension to add"},
    {IDD_RENAME_DIALOG, IDC_EXTENSIONS, ControlPart::List, "Listed extensions"},
};

} // namespace

const char* FindAccessibleName(UINT nTemplateID, int nControlID, ControlPart part) {
    for (const AccessibleName& entry : kNames) {
        if (entry.templateID == nTemplateID && entry.controlID == nControlID &&
            entry.part == part) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace tolvane
