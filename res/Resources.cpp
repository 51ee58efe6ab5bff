#include "res/Resources.h"

#include "res/resource.h"

#include <cstring>

// The pictures are kept as 16-colour pixel maps of the standard palette, with "None" for the
// transparent pixels of the mask, so that the program and the installed desktop icon are drawn
// from the same files.
#include "res/icons/explorer.xpm"
#include "res/icons/tolvane-16.xpm"
#include "res/icons/tolvane-32.xpm"

HICON LoadIconResource(UINT nID) {
    if (nID != IDR_MAINFRAME) {
        return nullptr;
    }
    static IconResource icon = [] {
        IconResource r{IDR_MAINFRAME, QPixmap(tolvane_32_xpm), QPixmap(tolvane_16_xpm), QIcon()};
        r.icon.addPixmap(r.large);
        r.icon.addPixmap(r.small);
        return r;
    }();
    return &icon;
}

HBITMAP LoadBitmapResource(const char* pszName) {
    if (!pszName || std::strcmp(pszName, "EXPLORER") != 0) {
        return nullptr;
    }
    static BitmapResource bitmap{"EXPLORER", QPixmap(explorer_xpm)};
    return &bitmap;
}

CString LoadStringResource(UINT nID) {
    if (nID == IDS_ABOUTBOX) {
        return CString("&About Tolvane...");
    }
    return CString();
}
