// The dialog's settings members: the stored settings (settings/) into the fields and back.
#include "settings/Settings.h"
#include "ui/RenameDlg.h"

BOOL CRenameDlg::LoadSettings() {
    const tolvane::Expected<tolvane::StoredSettings> stored = tolvane::LoadStoredSettings();
    if (!stored) {
        return FALSE;
    }
    m_strExtList = stored->strExtList;
    m_cbExtensions.ResetContent();
    for (const CString& strItem : stored->extensions) {
        m_cbExtensions.AddString(strItem);
    }
    // A stored folder the field cannot hold is refused as one from outside is; the store keeps
    // it until OK stores the field's folder.
    if (stored->strFolder && CheckFolderFromOutside(*stored->strFolder)) {
        m_strFolder = *stored->strFolder;
    }
    return TRUE;
}

void CRenameDlg::SetDefaultExtensions() {
    m_cbExtensions.ResetContent();
    for (const CString& strExt : tolvane::DefaultExtensions()) {
        m_cbExtensions.AddString(strExt);
    }
    UpdateExtensionSummary();
}

void CRenameDlg::SaveSettings() {
    const CString strExtList = tolvane::StoredExtList(GetFormFields().extensionItems);
    if (!tolvane::SaveStoredSettings(strExtList, m_strFolder)) {
        m_strExtList = strExtList;
    }
}

void CRenameDlg::OnOK() {
    SaveSettings();
    CDialog::OnOK();
}
