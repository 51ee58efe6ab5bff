// The naming rules under random names, options and list items: whatever the bytes, a new name
// never holds the folder separator unless the user typed one, the pieces land where the rules
// put them, and the extension list matches what it lists. A broken rule aborts, and libFuzzer
// keeps the input that did it.
#include "platform/MessageBox.h"
#include "res/ProgramResources.h"
#include "ui/RenameDlg.h"

#include <QApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool bHolds, const char* what) {
    if (!bHolds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool HasSeparator(const std::string& s) {
    return s.find('/') != std::string::npos;
}

std::string Trimmed(const std::string& s) {
    CString c(s);
    c.TrimLeft();
    c.TrimRight();
    return c.str();
}

int Width(int limit) {
    int width = 1;
    for (int bound = 9; width < 6 && limit > bound; bound = bound * 10 + 9) {
        ++width;
    }
    return width;
}

// Made once and never destroyed: the process ends without tearing down Qt under a live form.
QApplication* g_pApp = nullptr;
CRenameDlg* g_pDlg = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CANBERRA_DRIVER", "null", 0);
    // The form reads and writes its settings at start: in a folder of its own, not the user's.
    const char* pszTemp = getenv("TMPDIR");
    std::string templ =
        std::string(pszTemp && *pszTemp ? pszTemp : "/tmp") + "/tolvane-fuzz-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    char* home = mkdtemp(buffer.data());
    if (!home) {
        std::abort();
    }
    setenv("XDG_CONFIG_HOME", home, 1);
    // A box from the form (a text too long for its edit) is answered at once.
    SetMessageBoxHandler([](const CString&, unsigned) { return IDOK; });
    g_pApp = new QApplication(*pArgc, *pArgv);
    tolvane::UseProgramResources();
    g_pDlg = new CRenameDlg();
    if (!g_pDlg->Create()) {
        std::abort();
    }
    std::string settings = std::string(home) + "/Corvell Software";
    std::remove((settings + "/Hexmoor.conf").c_str());
    rmdir(settings.c_str());
    rmdir(home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    CRenameDlg& dlg = *g_pDlg;
    const uint8_t flags = fdp.ConsumeIntegral<uint8_t>();
    dlg.m_bUseCurrentName = flags & 1;
    dlg.m_bAutoNumber = (flags >> 1) & 1;
    dlg.m_bNameLower = (flags >> 2) & 1;
    dlg.m_bNameUpper = (flags >> 3) & 1;
    dlg.m_bExtLower = (flags >> 4) & 1;
    dlg.m_bExtUpper = (flags >> 5) & 1;
    dlg.m_bChangeExt = (flags >> 6) & 1;
    dlg.m_nFileScope = (flags >> 7) & 1;
    const int number = fdp.ConsumeIntegralInRange<int>(-100000, 1000000);
    const int count = fdp.ConsumeIntegralInRange<int>(1, 1000000);
    const std::string prefix = fdp.ConsumeRandomLengthString(40);
    const std::string suffix = fdp.ConsumeRandomLengthString(40);
    const std::string newExt = fdp.ConsumeRandomLengthString(20);
    const std::string name = fdp.ConsumeRandomLengthString(300);
    std::vector<std::string> items;
    for (size_t i = fdp.ConsumeIntegralInRange<size_t>(0, 6); i > 0; --i) {
        items.push_back(fdp.ConsumeRandomLengthString(12));
    }
    const std::string ext = fdp.ConsumeRemainingBytesAsString();

    // The extension split.
    CString strExtension;
    int nBaseLength = -1;
    CRenameDlg::SplitExtension(CString(name), strExtension, nBaseLength);
    const size_t dot = name.rfind('.');
    Check(nBaseLength == static_cast<int>(dot == std::string::npos ? name.size() : dot),
          "the base ends at the last dot, or is the whole name");
    Check(strExtension.str() == (dot == std::string::npos ? "" : name.substr(dot + 1)),
          "the extension is what follows the last dot");

    // The list: an extension is listed when an item, less one leading dot, equals it ignoring
    // case. Items go in through the control, as the user's list does.
    dlg.m_cbExtensions.ResetContent();
    bool bListed = false;
    for (const std::string& item : items) {
        dlg.m_cbExtensions.AddString(item.c_str());
        std::string bare = item.c_str(); // the control holds a text, up to a zero byte
        if (!bare.empty() && bare[0] == '.') {
            bare.erase(0, 1);
        }
        bListed = bListed || CString(ext).CompareNoCase(CString(bare)) == 0;
    }
    Check(dlg.m_cbExtensions.GetCount() == static_cast<int>(items.size()), "every item is kept");
    Check(dlg.IsListedExtension(CString(ext)) == (bListed ? 1 : 0),
          "an extension is listed exactly when an item says so");

    // The number: as wide as the limit needs, the last digits of the zero-padded text.
    const int limit = number > 0 && count > INT32_MAX - number ? INT32_MAX : number + count;
    CString strNumber = dlg.FormatNumber(number, limit);
    const std::string padded = "000000" + std::to_string(number);
    Check(strNumber.GetLength() == Width(limit), "the number is as wide as the limit needs");
    Check(padded.compare(padded.size() - static_cast<size_t>(Width(limit)), std::string::npos,
                         strNumber.str()) == 0,
          "the number is the end of its zero-padded text");

    // The new base name.
    dlg.m_strPrefix = CString(prefix.data(), static_cast<int>(prefix.size()));
    dlg.m_strSuffix = CString(suffix.data(), static_cast<int>(suffix.size()));
    dlg.m_strCurrentName = CString(name).Left(nBaseLength);
    dlg.m_nNextNumber = number;
    dlg.m_nNumberLimit = limit;
    CString strCurrent = dlg.m_strCurrentName;
    if (dlg.m_bNameLower != 0) {
        strCurrent.MakeLower();
    }
    if (dlg.m_bNameUpper != 0) {
        strCurrent.MakeUpper();
    }
    CString strSummary = dlg.BuildNameFormatSummary();
    (void)strSummary;
    const std::string base = dlg.BuildNewBaseName().str();
    const std::string wanted =
        Trimmed(prefix) + (dlg.m_bUseCurrentName == 1 ? strCurrent.str() : std::string()) +
        (dlg.m_bAutoNumber == 1 ? strNumber.str() : std::string()) + Trimmed(suffix);
    Check(base == wanted, "prefix, current name, number and suffix, in that order");
    Check(dlg.m_strPrefix.str() == Trimmed(prefix) && dlg.m_strSuffix.str() == Trimmed(suffix),
          "the prefix and the suffix are left trimmed");
    if (!HasSeparator(prefix) && !HasSeparator(suffix) && !HasSeparator(name)) {
        Check(!HasSeparator(base), "no separator in a new name unless one was typed");
    }

    // The extension part.
    dlg.m_strNewExt = CString(newExt);
    CString strDotted = CRenameDlg::DottedExtension(dlg.m_strNewExt);
    Check(strDotted.IsEmpty() || strDotted[0] == '.', "a replacement extension starts with a dot");
    Check(Trimmed(strDotted.str()) == strDotted.str(),
          "a replacement extension has no blanks around it");
    CString strPart = dlg.BuildExtensionPart(dlg.m_bChangeExt != 0 ? strDotted : strExtension);
    if (dlg.m_bChangeExt == 0) {
        Check(!strPart.IsEmpty() && strPart[0] == '.', "a kept extension follows a dot");
    }
    if (!HasSeparator(newExt) && !HasSeparator(name)) {
        Check(!HasSeparator(strPart.str()), "no separator in an extension unless one was typed");
    }

    // A name the file system gave survives a trip through the form's edit field.
    if (name.size() <= 200 && name.find('\0') == std::string::npos) {
        dlg.GetDlgItem(IDC_FOLDER)->SetWindowText(name.c_str());
        Check(dlg.m_strFolder.str() == name, "the folder field holds every byte typed");
    }
    return 0;
}
