// The form's folder field under random bytes: a name the file system gave, typed into the field,
// is what the field's member holds afterwards, byte for byte. A broken field aborts, and
// libFuzzer keeps the input that did it.
#include "platform/MessageBox.h"
#include "res/ProgramResources.h"
#include "ui/RenameDlg.h"

#include <QApplication>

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
    const std::string name(reinterpret_cast<const char*>(data), size);
    // A name the file system gave survives a trip through the form's edit field.
    if (name.size() <= 200 && name.find('\0') == std::string::npos) {
        g_pDlg->GetDlgItem(IDC_FOLDER)->SetWindowText(name.c_str());
        Check(g_pDlg->m_strFolder.str() == name, "the folder field holds every byte typed");
    }
    return 0;
}
