// Single-line edit fields: the system's EDIT class. Setting the text notifies EN_CHANGE, as
// typing does. The limit counts the bytes of the text's UTF-8, as the Qt build's does, not the
// system's UTF-16 units: the edit is subclassed so that what the user types or pastes is held to
// it, while a text set by the program may pass it.
#pragma once

#include "platform/window/win32/Wnd.h"

class CEdit : public CWnd {
public:
    // The most bytes the user can type (0: no limit).
    void LimitText(int nMaxBytes);
    int GetLimitText() const;
    // Selects from nStartChar up to nEndChar (-1: to the end), in the system's UTF-16 units.
    void SetSel(int nStartChar, int nEndChar);
    void GetSel(int& nStartChar, int& nEndChar) const;
};

namespace tolvane {

// What an edit with a limit does with typed or pasted text that does not fit in the room left:
// cut it to fit (the default, the original edit control's way), or refuse it whole with a beep
// and keep what it held.
enum class EditOverflow { Cut, Refuse };
void SetEditOverflow(CWnd* pEdit, EditOverflow rule);

// The byte limit of an edit window (a simple combo box's own edit too); 0: none.
void LimitEditBytes(HWND edit, int nMaxBytes);
int EditByteLimit(HWND edit);

} // namespace tolvane
