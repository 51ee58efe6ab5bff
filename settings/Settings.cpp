#include "engine/RenameDlg.h"

#include "platform/files/SettingsKey.h"

namespace {
constexpr const char* kOrganization = "Corvell Software";
constexpr const char* kApplication = "Hexmoor";
// Each value is read into an area of this many bytes, its terminating zero included.
constexpr int kValueCapacity = 256;
} // namespace

BOOL CRenameDlg::LoadSettings() {
    tolvane::SettingsKey key;
    if (key.Create(kOrganization, kApplication)) {
        return FALSE;
    }
    CString strText;
    if (key.QueryValue("FileExts", strText, kValueCapacity)) {
        key.Close();
        return FALSE;
    }
    m_strExtList = strText;
    m_cbExtensions.ResetContent();
    // Every item ends with ";"; what follows the last one is not an item.
    int nStart = 0;
    for (;;) {
        int nSeparator = m_strExtList.Find(';');
        if (nSeparator < 0) {
            break;
        }
        CString strItem = m_strExtList.Mid(nStart, nSeparator - nStart);
        nStart = nSeparator + 1;
        m_cbExtensions.AddString(strItem);
        m_strExtList.SetAt(nSeparator, '-');
    }
    CString strFolder;
    if (!key.QueryValue("FolderPath", strFolder, kValueCapacity)) {
        m_strFolder = strFolder;
    }
    key.Close();
    return TRUE;
}

void CRenameDlg::SetDefaultExtensions() {
    m_cbExtensions.ResetContent();
    for (const char* pszExt : {"jpg", "bmp", "gif", "tga", "tif", "png"}) {
        m_cbExtensions.AddString(pszExt);
    }
    UpdateExtensionSummary();
}

void CRenameDlg::SaveSettings() {
    tolvane::SettingsKey key;
    if (key.Create(kOrganization, kApplication)) {
        return;
    }
    m_strExtList = "";
    CString strItem;
    int nCount = m_cbExtensions.GetCount();
    for (int i = 0; i < nCount; ++i) {
        m_cbExtensions.GetLBText(i, strItem);
        m_strExtList += strItem;
        m_strExtList += ";";
    }
    key.SetValue("FileExts", m_strExtList);
    key.SetValue("FolderPath", m_strFolder);
    key.Close();
}

void CRenameDlg::OnOK() {
    SaveSettings();
    CDialog::OnOK();
}
