// Dialog data exchange on Win32: moving values between a dialog's fields and the system's
// controls, as the Qt build's exchange does (the same routines and the same steps).
#pragma once

#include "platform/text/String.h"

#include <windows.h>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; // TRUE: controls to fields
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    bool m_bFailed = false;

    // The control of the dialog with that number (records it as the last control).
    CWnd* PrepareCtrl(int nIDC);
    // Stops the exchange: the focus goes to the last control (an edit's text all selected) and
    // the rest is skipped.
    void Fail();
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// The text of the last control exchanged is at most nChars bytes: filling, it limits the edit
// (CEdit::LimitText, in bytes); taking, a longer text is refused with the framework's box and
// the exchange fails.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
// The index of the checked button of the radio group that starts at nIDC, counted in template
// order (the order of the dialog's child windows) up to the next control that starts a group;
// -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
