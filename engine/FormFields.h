// The form's fields as a plain value: what the person has typed and checked, exactly as the data
// exchange leaves it in the dialog's fields, and the extension list as its box holds it. The
// engine reads nothing else of the form.
#pragma once

#include "platform/text/String.h"

#include <vector>

namespace tolvane {

struct FormFields {
    int bAutoNumber = 0;
    int bUseCurrentName = 0;
    CString strFolder;
    CString strPrefix;
    CString strStartNumber;
    CString strSuffix;
    int nFileScope = -1; // the scope buttons: 0 all files, 1 listed extensions, -1 neither
    int bNameLower = 0;
    int bNameUpper = 0;
    int bExtLower = 0;
    int bExtUpper = 0;
    int bChangeExt = 0;
    CString strNewExt;
    // The extension list's items, in the list's order, as typed (with or without a dot).
    std::vector<CString> extensionItems;
};

} // namespace tolvane
