// How the window framework describes a dialog template: the frame and the controls of a dialog,
// in template order (which is the tab order and the stacking order), with positions and sizes in
// dialog units. Standard C++ only, so that the application's tables build, and are read, on every
// system: by the framework on Qt widgets, and by the one that makes the system's own dialog
// template of them on Windows, beside the system's headers. The style fields are DWORDs and the
// template's number a UINT (platform/Types.h), spelled in standard C++ for that reason.
#pragma once

#include <cstdint>

namespace tolvane {

struct DialogItem {
    int id;
    const char* className; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "msctls_progress32"
    const char* text;      // UTF-8; an icon static names its icon as "#number"
    short x, y, cx, cy;
    std::uint32_t style; // WS_CHILD and the rest
    std::uint32_t exStyle;
};

struct DialogTemplate {
    unsigned id;
    std::uint32_t style;
    std::uint32_t exStyle;
    short x, y, cx, cy;
    const char* caption; // UTF-8
    int pointSize;
    const char* typeface;
    const DialogItem* items;
    int itemCount;
};

} // namespace tolvane
