// Dialog data exchange: moving values between a dialog's fields and its controls.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

class CWnd;
class CDialog;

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
    // Stops the exchange: the focus goes to the last control and the rest is skipped.
    void Fail();
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// The index of the checked button of the radio group that starts at nIDC, counted in template
// order up to the next control that starts a group; -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Reading: a text longer than nChars bytes fails the exchange with the standard prompt.
// Otherwise the last edit is limited to nChars bytes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
