// What the window framework asks of the application's resources: the dialog templates it
// builds windows from, the icons a template or the application names by number, the names
// a screen reader gives the controls whose caption does not say what they do, and the button
// that opens each dialog's help. The framework
// describes each kind of resource here (the templates in DialogTemplate.h) and looks them up
// through the table the application hands it at start-up (the program's own is filled in
// res/); it knows no resource of its own.
#pragma once

#include "platform/Types.h"
#include "platform/window/DialogTemplate.h"

#include <QIcon>
#include <QPixmap>

struct IconResource {
    UINT id;
    QPixmap large; // 32 x 32 device-independent pixels, drawn for the screen's pixel ratio
    QPixmap small; // 16 x 16, the same way
    QIcon icon;    // every size the desktop asks for
};

struct BitmapResource {
    const char* name;
    QPixmap pixmap;
};

namespace tolvane {

// The parts of a control that take the focus each on their own, and so are named each on their
// own: the edit field and the list of a simple combo box. Whole is the control itself.
enum class ControlPart { Whole, Edit, List };

// The application's resources. Each lookup answers null (0 for a control) when there is no such
// resource; a lookup the application leaves null finds nothing.
struct ResourceLookups {
    const DialogTemplate* (*findDialogTemplate)(UINT nID) = nullptr;
    HICON (*loadIcon)(UINT nID) = nullptr;
    const char* (*findAccessibleName)(UINT nTemplateID, int nControlID, ControlPart part) = nullptr;
    // The control of a dialog template that opens the dialog's help.
    int (*findHelpButton)(UINT nTemplateID) = nullptr;
};

// The resources every window made from now on is built from.
void SetResourceLookups(const ResourceLookups& lookups);

// What the framework's windows ask: null when the application has no such resource, or has
// handed the framework no resources at all.
const DialogTemplate* LookUpDialogTemplate(UINT nID);
HICON LookUpIcon(UINT nID);
const char* LookUpAccessibleName(UINT nTemplateID, int nControlID,
                                 ControlPart part = ControlPart::Whole);
int LookUpHelpButton(UINT nTemplateID);

} // namespace tolvane
