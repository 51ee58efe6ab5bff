// A simple combo box: an edit field above a list that is always open. The list keeps its items
// in ascending order ignoring case (CString::CompareNoCase, never the user's locale); an item
// that equals others ignoring case goes after them. A double click on an item first puts its
// text into the edit field, then notifies CBN_DBLCLK.
#pragma once

#include "platform/Wnd.h"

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
    int SetCurSel(int nSelect);
};
