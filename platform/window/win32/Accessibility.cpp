// The run's words on the progress bar for a screen reader, on Win32: the bar's window text, which
// names it, and the system's event that its name changed (NotifyWinEvent), so that a reader that
// follows the bar reads them anew.
#include "platform/window/Accessibility.h"

#include "platform/files/windows/WideNames.h"
#include "platform/window/win32/Wnd.h"

namespace tolvane {

void SetProgressWords(CWnd& bar, const CString& strWords) {
    HWND hBar = bar.GetSafeHwnd();
    if (!hBar) {
        return;
    }
    const Expected<std::wstring> words = Wtf8ToWide(strWords.GetString());
    if (!words) {
        return;
    }
    ::SetWindowTextW(hBar, words->c_str());
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hBar, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace tolvane
