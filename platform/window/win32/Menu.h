// A window's menu over the system's HMENU (the dialog's window menu, from GetSystemMenu): the
// entries are the system's, their texts UTF-8 here and UTF-16 there, "&" marking the mnemonic.
#pragma once

#include "platform/text/String.h"

#include <windows.h>

class CMenu {
public:
    // The menu, not owned: the window it belongs to destroys it.
    HMENU m_hMenu = nullptr;

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* pszNewItem = nullptr);
    int GetMenuItemCount() const;
    // The command of the entry at a position; 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    CString GetMenuString(int nPos) const;
    bool IsSeparator(int nPos) const;
    // Greys an entry (MF_GRAYED) or makes it usable again (MF_ENABLED), found by its command
    // (MF_BYCOMMAND) or its position (MF_BYPOSITION). Returns the entry's state before, or
    // 0xFFFFFFFF when there is no such entry.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // The state flags of an entry (MF_GRAYED, MF_SEPARATOR), or 0xFFFFFFFF.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
};
