// Dialog templates: the frame and the controls of each dialog, in template order (which is the
// tab order and the stacking order), with positions and sizes in dialog units.
#pragma once

#include "platform/Types.h"

namespace tolvane {

struct DialogItem {
    int id;
    const char* className; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "msctls_progress32"
    const char* text;
    short x, y, cx, cy;
    DWORD style; // WS_CHILD and the rest
    DWORD exStyle;
};

struct DialogTemplate {
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    int pointSize;
    const char* typeface;
    const DialogItem* items;
    int itemCount;
};

// The template with that number, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

} // namespace tolvane
