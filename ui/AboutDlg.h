// The About box, opened from the window menu.
#pragma once

#include "platform/window/Dialog.h"
#include "res/resource.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
    void DoDataExchange(CDataExchange* pDX) override;
};
