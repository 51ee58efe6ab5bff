// The message box on the screen: what AfxMessageBox shows when no handler answers it
// (platform/MessageBox.h), drawn here and registered with the box seam at start-up.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

namespace tolvane {

// Shows text in a modal box with the program's name for its title, owned by the window it
// blocks; type is MB_OK, MB_OKCANCEL or MB_YESNO, the result IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBoxWindow(const CString& strText, UINT type);

// Makes ShowMessageBoxWindow the box of every AfxMessageBox no handler answers, and the
// toolkit's beep the sound of a system alias the sound theme cannot play. Every process that may
// show a box calls it at its start, beside tolvane::UseProgramResources().
void UseWindowBoxes();

} // namespace tolvane
