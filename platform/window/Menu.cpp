#include "platform/window/Menu.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const char* pszNewItem) {
    if (nFlags & MF_SEPARATOR) {
        m_items.push_back({nFlags, 0, CString()});
    } else {
        m_items.push_back({nFlags, nIDNewItem, CString(pszNewItem)});
    }
    return TRUE;
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) {
        return static_cast<UINT>(-1);
    }
    return m_items[static_cast<size_t>(nPos)].id;
}

CString CMenu::GetMenuString(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) {
        return CString();
    }
    return m_items[static_cast<size_t>(nPos)].text;
}

bool CMenu::IsSeparator(int nPos) const {
    return nPos >= 0 && nPos < GetMenuItemCount() &&
           (m_items[static_cast<size_t>(nPos)].flags & MF_SEPARATOR) != 0;
}

int CMenu::PositionOf(UINT nID, UINT nFlags) const {
    if (nFlags & MF_BYPOSITION) {
        int nPos = static_cast<int>(nID);
        return nPos >= 0 && nPos < GetMenuItemCount() ? nPos : -1;
    }
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const Item& item = m_items[static_cast<size_t>(i)];
        if (!(item.flags & MF_SEPARATOR) && item.id == nID) {
            return i;
        }
    }
    return -1;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    int nPos = PositionOf(nIDEnableItem, nEnable);
    if (nPos < 0) {
        return 0xFFFFFFFF;
    }
    Item& item = m_items[static_cast<size_t>(nPos)];
    UINT previous = item.flags & MF_GRAYED;
    item.flags = (item.flags & ~MF_GRAYED) | (nEnable & MF_GRAYED);
    return previous;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    int nPos = PositionOf(nID, nFlags);
    if (nPos < 0) {
        return 0xFFFFFFFF;
    }
    return m_items[static_cast<size_t>(nPos)].flags & (MF_GRAYED | MF_SEPARATOR);
}
