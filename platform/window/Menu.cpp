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
