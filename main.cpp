// The program: the application object's InitInstance runs the main dialog.
#include "platform/window/WinApp.h"
#include "ui/RenameApp.h"

int main(int argc, char** argv) {
    // The application object lives in the library; taking its address here keeps it in the
    // link, where it registers itself before main runs.
    CWinApp* volatile pApp = &theApp;
    static_cast<void>(pApp);
    return AfxWinMain(argc, argv);
}
