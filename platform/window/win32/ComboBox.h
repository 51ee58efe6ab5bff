// A simple combo box: the system's COMBOBOX, an edit field above a list that is always open. The
// list keeps its items in ascending order ignoring case as CString::CompareNoCase compares (never
// the user's locale, which the system's own sorting follows): each item goes in at its place by
// CB_INSERTSTRING, after the items equal to it ignoring case. A double click on an item puts its
// text into the edit field and notifies CBN_DBLCLK (the system's own doing).
#pragma once

#include "platform/window/win32/Wnd.h"

class CComboBox : public CWnd {
public:
    int GetCount() const;
    // Index of the item at its sorted place, or CB_ERR.
    int AddString(const char* pszString);
    // Number of items left, or CB_ERR.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // The first item from the top that equals the text as a whole, ignoring case, or CB_ERR.
    // Searching starts after nIndexStart (-1: the whole list) and wraps around.
    int FindStringExact(int nIndexStart, const char* pszFind) const;
    void GetLBText(int nIndex, CString& rString) const;
    // The item's length in bytes of UTF-8, or CB_ERR.
    int GetLBTextLen(int nIndex) const;
    // The most bytes the user can type into the edit field; FALSE when the box has none.
    BOOL LimitText(int nMaxBytes);
    int GetCurSel() const;
    // Selects the item and shows its text in the edit field. Out of range (-1 among them)
    // clears both and gives CB_ERR.
    int SetCurSel(int nSelect);
};
