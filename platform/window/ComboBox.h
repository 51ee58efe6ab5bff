// A simple combo box: an edit field above a list that is always open. The list keeps its items
// in ascending order ignoring case (CString::CompareNoCase, never the user's locale); an item
// that equals others ignoring case goes after them. Pressing an item puts its text into the
// edit field; a double click on an item first does that, then notifies CBN_DBLCLK. Text set by
// the program may be longer than the edit field's limit, which only stops typing.
#pragma once

#include "platform/window/Wnd.h"

class CComboBox : public CWnd {
public:
    int GetCount() const;
    // Index of the item at its sorted place.
    int AddString(const char* pszString);
    // Number of items left, or CB_ERR.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // The first item from the top that equals the text as a whole, ignoring case, or CB_ERR.
    // Searching starts after nIndexStart (-1: the whole list) and wraps around.
    int FindStringExact(int nIndexStart, const char* pszFind) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    // The most bytes the edit field takes.
    BOOL LimitText(int nMaxBytes);
    int GetCurSel() const;
    // Selects the item and shows its text in the edit field. Out of range (-1 among them)
    // clears both and gives CB_ERR.
    int SetCurSel(int nSelect);
};
