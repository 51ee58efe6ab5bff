// Message boxes. Every notice of the program goes through AfxMessageBox.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

#include <functional>

// Shows text in a modal box titled with the application's name (the executable's file name
// without its extension). type is MB_OK, MB_OKCANCEL or MB_YESNO; the result is IDOK,
// IDCANCEL, IDYES or IDNO.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// While a handler is set, every message box is answered by it and no window is shown.
// An empty function restores real boxes.
void SetMessageBoxHandler(std::function<int(const CString& text, unsigned type)> handler);

// The title every message box carries.
CString AfxGetAppName();
