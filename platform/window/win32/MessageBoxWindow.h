// The message box on the screen on Windows: the system's own (MessageBoxW), with the buttons and
// the icon of the box's type. What AfxMessageBox shows when no handler answers it, once
// tolvane::UseWindowBoxes (WindowBoxes.h) has registered it with the box seam. The header
// carries no Windows header, so that the seam's side (platform/Types.h) can include it.
#pragma once

namespace tolvane {

// Shows text in a modal box titled title (both UTF-8), owned by the window of this thread that
// is active, which it blocks. type is MB_OK (the information icon), MB_OKCANCEL (the warning
// icon) or MB_YESNO (the question icon), as the Qt build's box has them; the result is IDOK,
// IDCANCEL, IDYES or IDNO, the refusal (IDCANCEL, IDNO; IDOK for MB_OK) when the system could
// not show the box.
int ShowMessageBoxWindow(const char* text, const char* title, unsigned type);

} // namespace tolvane
