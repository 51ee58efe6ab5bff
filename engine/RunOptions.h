// What a rename run is asked to do, taken from the form once, when the run starts: a plain
// value that the naming rules, the walk over the folder, the run and its plan read, so that none
// of them reads or writes the dialog's fields while it works.
#pragma once

#include "engine/FormFields.h"
#include "platform/text/String.h"

#include <string>
#include <vector>

namespace tolvane {

// Which files of the folder a run takes.
enum class FileScope {
    AllFiles,
    ListedExtensions,
    // Neither scope button is set: the form never leaves it so, and then no file qualifies.
    Nothing,
};

struct RunOptions {
    // As the new names carry them: blanks around them are dropped.
    CString strPrefix;
    CString strSuffix;
    bool bUseCurrentName = false;
    bool bAutoNumber = false;
    // Case changes of the current name (only where it is used) and of the extension; where both
    // are set, upper case wins.
    bool bNameLower = false;
    bool bNameUpper = false;
    bool bExtLower = false;
    bool bExtUpper = false;
    // Every extension replaced by strNewExtDotted, which brings its own dot (or is empty).
    bool bChangeExt = false;
    CString strNewExtDotted;
    FileScope scope = FileScope::Nothing;
    // The extension list, each item less one leading dot (".jpg" lists "jpg", "." the files
    // without an extension).
    std::vector<CString> listedExtensions;
    // The number the first file gets, and the limit whose width every number takes.
    int nStartNumber = 0;
    int nNumberLimit = 0;
    // The tokens of the user's journals: a file under a temporary name that carries one of them
    // is a run's mark, left for the recovery, never renamed as if that name were the user's.
    std::vector<std::string> journaledTokens;
};

// The options of the form's fields: the numbers as the run sets them from the start number (the
// first number, the limit whose width every number takes), the replacement extension as the run
// dots it, the extension list as its box holds it.
RunOptions OptionsFromForm(const FormFields& form, int nStartNumber, int nNumberLimit,
                           const CString& strNewExtDotted);

} // namespace tolvane
