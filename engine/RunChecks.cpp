#include "engine/RunChecks.h"

#include "platform/files/MountPoint.h"

#include <climits>

namespace tolvane {

namespace {

constexpr char kSeparator = '/';

// Options that would leave every name as it is.
bool ChangesNothing(const FormFields& form) {
    return form.bChangeExt == 0 && form.strPrefix == "" && form.bUseCurrentName == 1 &&
           form.bAutoNumber == 0 && form.strSuffix == "" && form.bNameLower == 0 &&
           form.bNameUpper == 0 && form.bExtLower == 0 && form.bExtUpper == 0;
}

// Which typed piece would put a "/" into a new name, or null.
const char* PieceWithSeparator(const FormFields& form) {
    if (form.strPrefix.Find(kSeparator) >= 0) {
        return "prefix";
    }
    if (form.strSuffix.Find(kSeparator) >= 0) {
        return "suffix";
    }
    if (form.bChangeExt != 0 && form.strNewExt.Find(kSeparator) >= 0) {
        return "new extension";
    }
    return nullptr;
}

// Whether the prefix, as the new names will carry it (trimmed), begins with ".": on this
// platform such a name is hidden, and every renamed file would vanish from view and from the
// next run.
bool PrefixHidesNames(const FormFields& form) {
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
        strMessage.Format("The %s may not contain \"/\": a file name cannot hold the folder "
                          "separator. Nothing was renamed.",
                          pszPiece);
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
