// Runs one real rename run on a folder, for the suites that need the run in a process of its
// own: one to kill in the middle, or one with the rights of another user.
//
//   tolvane_rename_driver FOLDER PREFIX USE_CURRENT_NAME [lower|upper]
//   tolvane_rename_driver --start yes|no
//   tolvane_rename_driver --undo
//
// The first sets the form as a user would (the folder, the prefix, "Use current file name" when
// USE_CURRENT_NAME is 1, numbering from 1, all files), presses Rename and answers every box with
// Yes or OK. With "lower" or "upper" it changes the case of the extensions instead of numbering:
// with the current name and no prefix, a run of case changes only. --start only starts the
// dialog, answering the question about a run cut short with Yes or No; --undo starts it and
// chooses Undo in the window menu, answering Yes. The question about a run cut short is
// answered No unless --start says otherwise. The driver writes one line per event to its
// standard output, flushed at once: "BOX <type> <text>" (line feeds in the text written as \n)
// and "SOUND <alias>".
#include "engine/RenameDlg.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/window/Button.h"
#include "res/ProgramResources.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The start of the question the dialog asks at start-up about a run cut short.
constexpr const char* kCutShortQuestion = "The last rename did not finish: ";

void Say(const std::string& line) {
    std::string escaped;
    for (char c : line) {
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::fputs((escaped + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Click(CRenameDlg& dlg, int nID, bool bOn) {
    auto* pButton = static_cast<CButton*>(dlg.GetDlgItem(nID));
    if ((pButton->GetCheck() != 0) != bOn) {
        pButton->Click();
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool bStart = argc == 3 && std::strcmp(argv[1], "--start") == 0;
    const bool bUndo = argc == 2 && std::strcmp(argv[1], "--undo") == 0;
    if (argc != 4 && argc != 5 && !bStart && !bUndo) {
        std::fprintf(stderr,
                     "usage: %s FOLDER PREFIX USE_CURRENT_NAME [lower|upper] | --start yes|no | "
                     "--undo\n",
                     argv[0]);
        return 2;
    }
    const bool bRecover = bStart && std::strcmp(argv[2], "yes") == 0;
    const std::string extCase = argc == 5 ? argv[4] : "";
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CANBERRA_DRIVER", "null", 0);
    QApplication app(argc, argv);
    tolvane::UseProgramResources();
    SetMessageBoxHandler([bRecover](const CString& text, unsigned type) {
        Say("BOX " + std::to_string(type) + " " + text.str());
        if (type == MB_YESNO && text.str().rfind(kCutShortQuestion, 0) == 0) {
            return bRecover ? IDYES : IDNO;
        }
        return type == MB_YESNO ? IDYES : IDOK;
    });
    SetSoundHandler([](const CString& alias) { Say("SOUND " + alias.str()); });

    CRenameDlg dlg;
    if (!dlg.Create()) {
        return 1;
    }
    if (bStart || bUndo) {
        if (bUndo) {
            dlg.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        }
        Say("DONE");
        return 0;
    }
    dlg.GetDlgItem(IDC_FOLDER)->SetWindowText(argv[1]);
    dlg.GetDlgItem(IDC_PREFIX)->SetWindowText(argv[2]);
    dlg.GetDlgItem(IDC_START_NUMBER)->SetWindowText("1");
    Click(dlg, IDC_USE_CURRENT_NAME, std::strcmp(argv[3], "1") == 0);
    Click(dlg, IDC_AUTO_NUMBER, extCase.empty());
    Click(dlg, IDC_EXT_LOWER, extCase == "lower");
    Click(dlg, IDC_EXT_UPPER, extCase == "upper");
    static_cast<CButton*>(dlg.GetDlgItem(IDC_ALL_FILES))->Click();
    static_cast<CButton*>(dlg.GetDlgItem(IDC_RENAME))->Click();
    Say("DONE");
    return 0;
}
