// The program: the application object's InitInstance runs the main dialog.
#include "platform/WinApp.h"
#include "ui/RenameApp.h"

int main(int argc, char** argv) {
    // Naming the application object keeps it in the link.
    static_cast<void>(&theApp);
    return AfxWinMain(argc, argv);
}
