#include "platform/window/win32/Menu.h"

#include "platform/files/windows/WideNames.h"
#include "platform/window/win32/ShownText.h"

#include <string>

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* pszNewItem) {
    if (nFlags & MF_SEPARATOR) {
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, nullptr);
    }
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, tolvane::ShownText(pszNewItem).c_str());
}

int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const {
    const UINT id = ::GetMenuItemID(m_hMenu, nPos);
    return id == static_cast<UINT>(-1) ? 0 : id;
}

CString CMenu::GetMenuString(int nPos) const {
    const int nLength =
        ::GetMenuStringW(m_hMenu, static_cast<UINT>(nPos), nullptr, 0, MF_BYPOSITION);
    if (nLength <= 0) {
        return CString();
    }
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetMenuStringW(m_hMenu, static_cast<UINT>(nPos), text.data(),
                                                     nLength + 1, MF_BYPOSITION)));
    return CString(tolvane::WideToWtf8(text).c_str());
}

bool CMenu::IsSeparator(int nPos) const {
    const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    return state != static_cast<UINT>(-1) && (state & MF_SEPARATOR);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    const BOOL before = ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
    return before == -1 ? 0xFFFFFFFF : static_cast<UINT>(before);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return ::GetMenuState(m_hMenu, nID, nFlags);
}
