// The program: the command line is answered or read first, then the application object's
// InitInstance runs the main dialog.
#include "platform/files/FolderFromOutside.h"
#include "platform/files/ProgramArguments.h"
#include "ui/CommandLine.h"
#include "ui/CommandLineAnswer.h"
// The application's class, and with it the framework's CWinApp and AfxWinMain. The framework's
// header is not named here: a header named from this folder would be found beside this file
// first, and the Windows build finds its own (cmake/Windows.cmake).
#include "ui/RenameApp.h"

int main(int argc, char** argv) {
    // The application object lives in the library; taking its address here keeps it in the
    // link, where it registers itself before main runs.
    CWinApp* volatile pApp = &theApp;
    static_cast<void>(pApp);

    // --help and --version need no display, so they are answered before the toolkit starts.
    theApp.m_commandLine = tolvane::ParseCommandLine(tolvane::ProgramArguments(argc, argv),
                                                     tolvane::GetWorkingFolder());
    if (theApp.m_commandLine.action != tolvane::CommandLine::Action::Run) {
        return tolvane::GiveCommandLineAnswer(theApp.m_commandLine);
    }
    return AfxWinMain(argc, argv);
}
