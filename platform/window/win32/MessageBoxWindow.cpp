#include "platform/window/win32/MessageBoxWindow.h"

#include "platform/window/win32/ShownText.h"

#include <windows.h>

namespace {

// Each type's icon and the answer a box that could not be shown gives: its refusal, so that
// nothing goes ahead on a question nobody saw.
struct BoxKind {
    UINT type;
    UINT icon;
    int refusal;
};

constexpr BoxKind kBoxKinds[] = {
    {MB_OK, MB_ICONINFORMATION, IDOK},
    {MB_OKCANCEL, MB_ICONWARNING, IDCANCEL},
    {MB_YESNO, MB_ICONQUESTION, IDNO},
};

const BoxKind& KindOf(UINT type) {
    for (const BoxKind& kind : kBoxKinds) {
        if (kind.type == type) {
            return kind;
        }
    }
    return kBoxKinds[0];
}

} // namespace

namespace tolvane {

int ShowMessageBoxWindow(const char* text, const char* title, unsigned type) {
    const BoxKind& kind = KindOf(type);
    // The wait cursor of a run must not stand over the box the user must answer.
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    const int answer = ::MessageBoxW(::GetActiveWindow(), ShownText(text).c_str(),
                                     ShownText(title).c_str(), kind.type | kind.icon);
    ::SetCursor(before);
    return answer == 0 ? kind.refusal : answer;
}

} // namespace tolvane
