#include "platform/window/win32/WindowBoxes.h"

#include "platform/MessageBox.h"
#include "platform/window/win32/MessageBoxWindow.h"

namespace tolvane {

void UseWindowBoxes() {
    SetMessageBoxWindow([](const CString& text, UINT type) {
        return ShowMessageBoxWindow(text, AfxGetAppName(), type);
    });
}

} // namespace tolvane
