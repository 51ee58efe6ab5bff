// A window's menu (the dialog's window menu, shown on a right click on the form).
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const char* pszNewItem = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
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
    void RemoveAll() { m_items.clear(); }

private:
    int PositionOf(UINT nID, UINT nFlags) const;
    struct Item {
        UINT flags;
        UINT id;
        CString text;
    };
    std::vector<Item> m_items;
};
