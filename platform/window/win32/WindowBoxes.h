// The box seam's Windows side: registers the system's message box (MessageBoxWindow.h) as what
// AfxMessageBox shows when no handler answers, as the Qt build's UseWindowBoxes does with its
// own box. This source sees the seam (platform/MessageBox.h, platform/Types.h) and no Windows
// header, whose types the seam's would clash with.
#pragma once

namespace tolvane {

// Every process that may show a box calls it at its start. The boxes carry the program's name
// (AfxGetAppName) for their title.
void UseWindowBoxes();

} // namespace tolvane
