#include "engine/RunChecks.h"

#include "platform/files/MountPoint.h"
#include "platform/files/PathSyntax.h"

#include <climits>

namespace tolvane {

namespace {

// Options that would leave every name as it is.
bool ChangesNothing(const FormFields& form) {
    return form.bChangeExt == 0 && form.strPrefix == "" && form.bUseCurrentName == 1 &&
           form.bAutoNumber == 0 && form.strSuffix == "" && form.bNameLower == 0 &&
           form.bNameUpper == 0 && form.bExtLower == 0 && form.bExtUpper == 0;
}

bool HoldsSeparator(const CString& strPiece) {
    const std::string& piece = strPiece.str();
    for (const char c : piece) {
        if (IsFolderSeparator(c)) {
            return true;
        }
    }
    return false;
}

// Which typed piece would put a folder separator into a new name, or null.
const char* PieceWithSeparator(const FormFields& form) {
    if (HoldsSeparator(form.strPrefix)) {
        return "prefix";
    }
    if (HoldsSeparator(form.strSuffix)) {
        return "suffix";
    }
    if (form.bChangeExt != 0 && HoldsSeparator(form.strNewExt)) {
        return "new extension";
    }
    return nullptr;
}

// Whether the prefix, as the new names will carry it (trimmed), begins with "." where such a name
// is hidden: every renamed file would vanish from view and from the next run.
bool PrefixHidesNames(const FormFields& form) {
    if (!DotNamesAreHidden()) {
        return false;
    }
    CString strPrefix = form.strPrefix;
    strPrefix.TrimLeft();
    return !strPrefix.IsEmpty() && strPrefix[0] == '.';
}

} // namespace

const char* const kFolderNotValidText = "Specified folder path is not valid?";
const char* const kNoFilesText = "There are no files to rename?";
const char* const kNoSelectedFilesText = "There are no selected files to rename?";
const char* const kDriveAllFilesText =
    "For safety you may not rename all files, only selected files, on a drive path!";

CString RefusalOfOptions(const FormFields& form) {
    if (ChangesNothing(form)) {
        return "Checking only 'Use current file name' does no renaming!";
    }
    // A typed piece must not be able to move a file into another folder.
    if (const char* pszPiece = PieceWithSeparator(form)) {
        CString strMessage;
        strMessage.Format("The %s may not contain %s: a file name cannot hold the folder "
                          "separator. Nothing was renamed.",
                          pszPiece, FolderSeparatorsShown());
        return strMessage;
    }
    // Nor hide every renamed file.
    if (PrefixHidesNames(form)) {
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
