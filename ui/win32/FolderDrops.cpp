// Folders dropped on the form from Explorer, on Windows, as the Qt build takes them
// (platform/shell/FolderDrop.h): a dropped folder goes to the form, a dropped file gives the
// folder it is in, and anything else (several items at once, a name that does not exist) is
// refused, the form left as it was. The form accepts dropped files (DragAcceptFiles), and hears
// WM_DROPFILES through a subclass of its window (SetWindowSubclass), which leaves the dialog's
// message map, the same in both builds, as it is. A drop on one of the form's controls comes to
// the form too: the system hands a drop to the nearest window, from the one under the pointer up
// through its parents, that accepts files, and none of the controls does (the edit fields take
// typed and pasted text, not dropped names).
//
// Unlike the Qt build, which refuses a drop with the pointer before the button is let go, the
// system's WM_DROPFILES only tells of a drop once it is made: what is refused changes nothing,
// and a folder too long for the folder field is refused with the form's box, as there.
#include "platform/files/FolderFromOutside.h"
#include "platform/files/windows/WideNames.h"
#include "platform/window/Dialog.h"
#include "platform/window/WaitCursor.h"
#include "ui/Companions.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

using FolderTaker = std::function<bool(const CString& strFolder)>;

// The subclass's number on the form's window; its data is the form's FolderTaker, which the
// window's property also names, so that a second call finds it.
constexpr UINT_PTR kDropSubclass = 0x544F4C44; // "TOLD"
constexpr const wchar_t* kTakerProperty = L"Tolvane.FolderTaker";

// Every name of the drop, in WTF-8.
std::vector<CString> DroppedNames(HDROP hDrop) {
    std::vector<CString> names;
    const UINT nCount = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i) {
        const UINT nLength = ::DragQueryFileW(hDrop, i, nullptr, 0);
        std::wstring name(static_cast<size_t>(nLength) + 1, L'\0');
        name.resize(::DragQueryFileW(hDrop, i, name.data(), nLength + 1));
        names.emplace_back(WideToWtf8(name));
    }
    return names;
}

// The folder the drop names, or the empty text when it is refused. The drop's memory is the
// system's again once this returns, whatever it held: the form's own answer (a box) comes after.
CString FolderOfDrop(HDROP hDrop) {
    // While a rename runs (its wait cursor is up) the bar lets the system's messages through,
    // drops among them: nothing dropped may change the form under it.
    const std::vector<CString> names =
        IsWaitCursorShown() ? std::vector<CString>() : DroppedNames(hDrop);
    ::DragFinish(hDrop);
    return names.empty() ? CString() : FolderFromDrop(names);
}

LRESULT CALLBACK DropProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
    auto* pTaker = reinterpret_cast<FolderTaker*>(data);
    switch (message) {
    case WM_DROPFILES: {
        const CString strFolder = FolderOfDrop(reinterpret_cast<HDROP>(wParam));
        if (!strFolder.IsEmpty()) {
            (*pTaker)(strFolder);
        }
        return 0;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hWnd, DropProc, kDropSubclass);
        ::RemovePropW(hWnd, kTakerProperty);
        delete pTaker;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

} // namespace

void AcceptFolderDropsOn(CDialog* pDialog, FolderTaker takeFolder) {
    HWND hWnd = pDialog ? pDialog->GetSafeHwnd() : nullptr;
    if (!hWnd || !takeFolder) {
        return;
    }
    // Asked again for the same window, the new taker takes the place of the one before.
    if (auto* pBefore = static_cast<FolderTaker*>(::GetPropW(hWnd, kTakerProperty))) {
        *pBefore = std::move(takeFolder);
        return;
    }
    auto* pTaker = new FolderTaker(std::move(takeFolder));
    if (!::SetPropW(hWnd, kTakerProperty, pTaker)) {
        delete pTaker;
        return;
    }
    if (!::SetWindowSubclass(hWnd, DropProc, kDropSubclass, reinterpret_cast<DWORD_PTR>(pTaker))) {
        ::RemovePropW(hWnd, kTakerProperty);
        delete pTaker;
        return;
    }
    ::DragAcceptFiles(hWnd, TRUE);
}

} // namespace tolvane
