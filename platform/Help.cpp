#include "platform/Help.h"

namespace {
std::function<void(const CString&, UINT, DWORD_PTR)>& Handler() {
    static std::function<void(const CString&, UINT, DWORD_PTR)> handler;
    return handler;
}
} // namespace

void SetHelpHandler(std::function<void(const CString& file, UINT command, DWORD_PTR data)> handler) {
    Handler() = std::move(handler);
}

BOOL WinHelpA(HWND /*hWndMain*/, const char* pszHelp, UINT uCommand, DWORD_PTR dwData) {
    if (Handler()) {
        Handler()(CString(pszHelp), uCommand, dwData);
        return TRUE;
    }
    // The viewer comes with the help pages of res/.
    return FALSE;
}
