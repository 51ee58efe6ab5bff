// The other process of the lock's tests: takes the lock of the file named on its command line,
// says "held" (or "refused" and the words) on its output, and keeps the lock until its input
// ends or it is killed.
#include "platform/files/FileLock.h"
#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
    // The path as UTF-16, whatever the code page of the narrow command line.
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fputs("usage: tolvane_lock_holder LOCK-FILE\n", stderr);
        return 2;
    }
    tolvane::Expected<tolvane::FileLock> lock =
        tolvane::FileLock::Take(tolvane::WideToWtf8(argv[1]));
    ::LocalFree(argv);
    std::printf("%s\n", lock ? "held" : ("refused " + lock.error().Words()).c_str());
    std::fflush(stdout);
    char buffer[64];
    DWORD nRead = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &nRead, nullptr) &&
           nRead > 0) {
    }
    return lock ? 0 : 1;
}
