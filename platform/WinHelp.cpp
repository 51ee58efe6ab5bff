#include "platform/WinHelp.h"

#include <utility>

namespace {
tolvane::HelpViewer& Viewer() {
    static tolvane::HelpViewer viewer;
    return viewer;
}
} // namespace

namespace tolvane {

void SetHelpViewer(HelpViewer viewer) {
    Viewer() = std::move(viewer);
}

} // namespace tolvane

BOOL WinHelpA(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData) {
    if (!Viewer()) {
        return FALSE;
    }
    return Viewer()(hWndMain, pszHelp, uCommand, dwData);
}
