#include "engine/RunChecks.h"

#include "engine/RenameDlg.h"
#include "platform/files/MountPoint.h"

#include <climits>

namespace tolvane {

namespace {

constexpr char kSeparator = '/';

// Options that would leave every name as it is.
bool ChangesNothing(const CRenameDlg& dlg) {
    return dlg.m_bChangeExt == 0 && dlg.m_strPrefix == "" && dlg.m_bUseCurrentName == 1 &&
           dlg.m_bAutoNumber == 0 && dlg.m_strSuffix == "" && dlg.m_bNameLower == 0 &&
           dlg.m_bNameUpper == 0 && dlg.m_bExtLower == 0 && dlg.m_bExtUpper == 0;
}

// Which typed piece would put a "/" into a new name, or null.
const char* PieceWithSeparator(const CRenameDlg& dlg) {
    if (dlg.m_strPrefix.Find(kSeparator) >= 0) {
        return "prefix";
    }
    if (dlg.m_strSuffix.Find(kSeparator) >= 0) {
        return "suffix";
    }
    if (dlg.m_bChangeExt != 0 && dlg.m_strNewExt.Find(kSeparator) >= 0) {
        return "new extension";
    }
    return nullptr;
}

// Whether the prefix, as the new names will carry it (trimmed), begins with ".": on this
// platform such a name is hidden, and every renamed file would vanish from view and from the
// next run.
bool PrefixHidesNames(const CRenameDlg& dlg) {
    CString strPrefix = dlg.m_strPrefix;
    strPrefix.TrimLeft();
    return !strPrefix.IsEmpty() && strPrefix[0] == '.';
}

} // namespace

const char* const kFolderNotValidText = "Specified folder path is not valid?";
const char* const kNoFilesText = "There are no files to rename?";
const char* const kNoSelectedFilesText = "There are no selected files to rename?";
const char* const kDriveAllFilesText =
    "For safety you may not rename all files, only selected files, on a drive path!";

CString RefusalOfOptions(const CRenameDlg& dlg) {
    if (ChangesNothing(dlg)) {
        return "Checking only 'Use current file name' does no renaming!";
    }
    // A typed piece must not be able to move a file into another folder.
    if (const char* pszPiece = PieceWithSeparator(dlg)) {
        CString strMessage;
        strMessage.Format("The %s may not contain \"/\": a file name cannot hold the folder "
                          "separator. Nothing was renamed.",
                          pszPiece);
        return strMessage;
    }
    // Nor hide every renamed file.
    if (PrefixHidesNames(dlg)) {
        return "The prefix may not begin with \".\": a file whose name begins with \".\" is "
               "hidden. Nothing was renamed.";
    }
    return CString();
}

const char* NoFilesTextFor(int nFileScope) {
    return nFileScope == 0 ? kNoFilesText : kNoSelectedFilesText;
}

bool IsDrivePath(const CString& strFolder) {
    return strFolder.GetLength() < 4 || IsMountPoint(strFolder);
}

int StartNumberValue(const CString& strText) {
    const char* p = strText.GetString();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) {
            value = INT_MAX;
        }
        ++p;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace tolvane
