// The program: the command line is answered or read first, then the application object's
// InitInstance runs the main dialog.
#include "platform/files/FolderFromOutside.h"
#include "ui/CommandLine.h"
// The application's class, and with it the framework's CWinApp and AfxWinMain. The framework's
// header is not named here: a header named from this folder would be found beside this file
// first, and the Windows build finds its own (cmake/Windows.cmake).
#include "ui/RenameApp.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    // The application object lives in the library; taking its address here keeps it in the
    // link, where it registers itself before main runs.
    CWinApp* volatile pApp = &theApp;
    static_cast<void>(pApp);

    // --help and --version need no display, so they are answered before the toolkit starts.
    std::vector<CString> args(argv + 1, argv + argc);
    theApp.m_commandLine = tolvane::ParseCommandLine(args, tolvane::GetWorkingFolder());
    if (theApp.m_commandLine.action != tolvane::CommandLine::Action::Run) {
        return tolvane::AnswerCommandLine(theApp.m_commandLine, stdout, stderr);
    }
    return AfxWinMain(argc, argv);
}
