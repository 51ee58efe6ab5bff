// A window's menu (the dialog's window menu, shown on a right click on the form).
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const char* pszNewItem = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of the entry at a position; 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    CString GetMenuString(int nPos) const;
    bool IsSeparator(int nPos) const;
    void RemoveAll() { m_items.clear(); }

private:
    struct Item {
        UINT flags;
        UINT id;
        CString text;
    };
    std::vector<Item> m_items;
};
