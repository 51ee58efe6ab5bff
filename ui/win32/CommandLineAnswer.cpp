// The answer to the command line on Windows. The program is one with windows (no console is made
// for it), so its standard streams lead somewhere only when its caller gave them: redirected to a
// file or a pipe (and under Wine started from a Unix shell, which hands down the shell's own).
// Typed at a command prompt without redirection, it has none, and takes the prompt's console;
// started from Explorer or a shortcut, where there is no console at all, it shows the answer in
// a box.
#include "ui/CommandLineAnswer.h"

#include "platform/MessageBox.h"
#include "platform/window/QtMessageBox.h"

#include <windows.h>

#include <cstdio>

namespace tolvane {

namespace {

bool HasStandardHandle(DWORD nWhich) {
    HANDLE hStream = ::GetStdHandle(nWhich);
    return hStream != nullptr && hStream != INVALID_HANDLE_VALUE;
}

// The stream, written to the console of the program that started this one, when it has one.
bool OnParentConsole(std::FILE* stream) {
    return ::AttachConsole(ATTACH_PARENT_PROCESS) &&
           ::_wfreopen(L"CONOUT$", L"w", stream) != nullptr;
}

} // namespace

int GiveCommandLineAnswer(const CommandLine& line) {
    const CommandLineAnswer answer = AnswerOf(line);
    if (answer.strText.IsEmpty()) {
        return answer.nStatus;
    }
    std::FILE* stream = answer.bError ? stderr : stdout;
    if (HasStandardHandle(answer.bError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE) ||
        OnParentConsole(stream)) {
        std::fputs(answer.strText, stream);
        std::fflush(stream);
        return answer.nStatus;
    }
    UseWindowBoxes();
    AfxMessageBox(answer.strText, MB_OK);
    return answer.nStatus;
}

} // namespace tolvane
