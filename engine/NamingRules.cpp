#include "engine/RenameDlg.h"

#include "platform/files/FolderListing.h"
#include "platform/files/TemporaryName.h"

#include <charconv>
#include <cstring>

int CRenameDlg::IsListedExtension(CString strExtension) {
    int nCount = m_cbExtensions.GetCount();
    CString strItem;
    for (int i = 0; i < nCount; ++i) {
        m_cbExtensions.GetLBText(i, strItem);
        // An item may be written with its dot; one dot is ignored, so ".jpg" lists "jpg".
        if (!strItem.IsEmpty() && strItem[0] == '.') {
            strItem = strItem.Mid(1);
        }
        if (strExtension.CompareNoCase(strItem) == 0) {
            return 1;
        }
    }
    return 0;
}

CString CRenameDlg::FormatNumber(int nNumber, int nLimit) {
    int nWidth;
    if (nLimit > 99999) {
        nWidth = 6;
    } else if (nLimit > 9999) {
        nWidth = 5;
    } else if (nLimit > 999) {
        nWidth = 4;
    } else if (nLimit > 99) {
        nWidth = 3;
    } else if (nLimit > 9) {
        nWidth = 2;
    } else {
        nWidth = 1;
    }
    // Six zeros, then the number, of which the last nWidth characters: written in place, since
    // a run makes one per file.
    char szNumber[6 + 12];
    std::memcpy(szNumber, "000000", 6);
    char* pEnd = std::to_chars(szNumber + 6, szNumber + sizeof szNumber, nNumber).ptr;
    int nLength = static_cast<int>(pEnd - szNumber);
    int nTake = nWidth < nLength ? nWidth : nLength;
    return CString(pEnd - nTake, nTake);
}

CString CRenameDlg::BuildNewBaseName() {
    CString strResult;
    m_strPrefix.TrimLeft();
    m_strPrefix.TrimRight();
    if (!m_strPrefix.IsEmpty()) {
        strResult = m_strPrefix;
    }
    if (m_bUseCurrentName == 1) {
        if (m_bNameLower != 0) {
            m_strCurrentName.MakeLower();
        }
        if (m_bNameUpper != 0) {
            m_strCurrentName.MakeUpper();
        }
        strResult += m_strCurrentName;
    }
    if (m_bAutoNumber == 1) {
        strResult += FormatNumber(m_nNextNumber, m_nNumberLimit);
    }
    m_strSuffix.TrimLeft();
    m_strSuffix.TrimRight();
    if (!m_strSuffix.IsEmpty()) {
        strResult += m_strSuffix;
    }
    return strResult;
}

bool CRenameDlg::IsQualifyingEntry(const tolvane::FolderEntry& entry, const CString& strExtension) {
    if (tolvane::IsDotEntry(entry)) {
        return false;
    }
    if (entry.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN)) {
        return false;
    }
    // A file a run left under a temporary name is not to be renamed as if that were its name.
    if (tolvane::OwnerOfTemporaryName(entry.cFileName.str())) {
        return false;
    }
    return m_nFileScope == 0 || (m_nFileScope == 1 && IsListedExtension(strExtension) == 1);
}

void CRenameDlg::SplitExtension(const CString& strName, CString& strExtension, int& nBaseLength) {
    int nDot = strName.ReverseFind('.');
    if (nDot < 0) {
        strExtension.Empty();
        nBaseLength = strName.GetLength();
    } else {
        strExtension = strName.Right(strName.GetLength() - nDot - 1);
        nBaseLength = nDot;
    }
}

CString CRenameDlg::BuildExtensionPart(const CString& strExtension) {
    CString strExt = strExtension;
    if (m_bExtLower != 0) {
        strExt.MakeLower();
    }
    if (m_bExtUpper != 0) {
        strExt.MakeUpper();
    }
    if (m_bChangeExt == 0) {
        CString strPart('.');
        strPart += strExt;
        return strPart;
    }
    return strExt;
}

CString CRenameDlg::BuildNameFormatSummary() {
    CString strSummary;
    if (m_strPrefix != "") {
        strSummary = m_strPrefix + " + ";
    }
    if (m_bUseCurrentName == 1) {
        strSummary += m_strCurrentName + " + ";
    }
    if (m_bAutoNumber == 1) {
        strSummary += FormatNumber(m_nNextNumber, m_nNumberLimit) + " + ";
    }
    if (m_strSuffix != "") {
        strSummary += m_strSuffix;
    } else {
        strSummary = strSummary.Left(strSummary.GetLength() - 3);
    }
    return strSummary;
}

CString CRenameDlg::DottedExtension(const CString& strNewExt) {
    CString strDotted = strNewExt;
    strDotted.TrimLeft();
    strDotted.TrimRight();
    if (!strDotted.IsEmpty() && strDotted[0] != '.') {
        strDotted = CString(".") + strDotted;
    }
    return strDotted;
}
