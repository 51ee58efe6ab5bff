#include "engine/RunOptions.h"

#include "engine/RenameDlg.h"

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

std::vector<CString> ListedExtensionsOf(const CComboBox& list) {
    std::vector<CString> extensions;
    const int nCount = list.GetCount();
    extensions.reserve(static_cast<size_t>(nCount > 0 ? nCount : 0));
    CString strItem;
    for (int i = 0; i < nCount; ++i) {
        list.GetLBText(i, strItem);
        // An item may be written with its dot; one dot is ignored.
        extensions.push_back(!strItem.IsEmpty() && strItem[0] == '.' ? strItem.Mid(1) : strItem);
    }
    return extensions;
}

} // namespace

RunOptions OptionsFromDialog(const CRenameDlg& dlg) {
    RunOptions options;
    options.strPrefix = Trimmed(dlg.m_strPrefix);
    options.strSuffix = Trimmed(dlg.m_strSuffix);
    // The check boxes count as set where the dialog's own rules have always tested them so.
    options.bUseCurrentName = dlg.m_bUseCurrentName == 1;
    options.bAutoNumber = dlg.m_bAutoNumber == 1;
    options.bNameLower = dlg.m_bNameLower != 0;
    options.bNameUpper = dlg.m_bNameUpper != 0;
    options.bExtLower = dlg.m_bExtLower != 0;
    options.bExtUpper = dlg.m_bExtUpper != 0;
    options.bChangeExt = dlg.m_bChangeExt != 0;
    options.strNewExtDotted = dlg.m_strNewExtDotted;
    options.scope = ScopeOf(dlg.m_nFileScope);
    options.listedExtensions = ListedExtensionsOf(dlg.m_cbExtensions);
    options.nStartNumber = dlg.m_nNextNumber;
    options.nNumberLimit = dlg.m_nNumberLimit;
    return options;
}

RunOptions OptionsForRun(const CRenameDlg& dlg, const std::vector<std::string>& journaledTokens) {
    RunOptions options = OptionsFromDialog(dlg);
    options.journaledTokens = journaledTokens;
    return options;
}

} // namespace tolvane
