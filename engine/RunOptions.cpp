#include "engine/RunOptions.h"

#include <iterator>

namespace tolvane {

namespace {

// The scope radio buttons' value, as the data exchange leaves it, to the scope it stands for.
FileScope ScopeOf(int nFileScope) {
    constexpr FileScope kScopes[] = {FileScope::AllFiles, FileScope::ListedExtensions};
    const bool bKnown = nFileScope >= 0 && nFileScope < static_cast<int>(std::size(kScopes));
    return bKnown ? kScopes[nFileScope] : FileScope::Nothing;
}

CString Trimmed(CString str) {
    str.TrimLeft();
    str.TrimRight();
    return str;
}

std::vector<CString> ListedExtensionsOf(const std::vector<CString>& items) {
    std::vector<CString> extensions;
    extensions.reserve(items.size());
    for (const CString& strItem : items) {
        // An item may be written with its dot; one dot is ignored.
        extensions.push_back(!strItem.IsEmpty() && strItem[0] == '.' ? strItem.Mid(1) : strItem);
    }
    return extensions;
}

} // namespace

RunOptions OptionsFromForm(const FormFields& form, int nStartNumber, int nNumberLimit,
                           const CString& strNewExtDotted) {
    RunOptions options;
    options.strPrefix = Trimmed(form.strPrefix);
    options.strSuffix = Trimmed(form.strSuffix);
    // The check boxes count as set where the dialog's own rules have always tested them so.
    options.bUseCurrentName = form.bUseCurrentName == 1;
    options.bAutoNumber = form.bAutoNumber == 1;
    options.bNameLower = form.bNameLower != 0;
    options.bNameUpper = form.bNameUpper != 0;
    options.bExtLower = form.bExtLower != 0;
    options.bExtUpper = form.bExtUpper != 0;
    options.bChangeExt = form.bChangeExt != 0;
    options.strNewExtDotted = strNewExtDotted;
    options.scope = ScopeOf(form.nFileScope);
    options.listedExtensions = ListedExtensionsOf(form.extensionItems);
    options.nStartNumber = nStartNumber;
    options.nNumberLimit = nNumberLimit;
    return options;
}

} // namespace tolvane
