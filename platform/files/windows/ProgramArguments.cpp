#include "platform/files/ProgramArguments.h"

#include "platform/files/windows/CommandLineWords.h"
#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <shellapi.h>

namespace tolvane {

std::optional<std::vector<std::string>> ArgumentsOfCommandLine(const std::wstring& commandLine) {
    int nWords = 0;
    LPWSTR* words = ::CommandLineToArgvW(commandLine.c_str(), &nWords);
    if (!words) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < nWords; ++i) {
        arguments.push_back(WideToWtf8(words[i]));
    }
    ::LocalFree(words);
    return arguments;
}

std::vector<CString> ProgramArguments(int argc, char** argv) {
    // The runtime's own words, lossy as they are, only where the system cannot split the line.
    const std::optional<std::vector<std::string>> arguments =
        ArgumentsOfCommandLine(::GetCommandLineW());
    if (!arguments) {
        return argc > 1 ? std::vector<CString>(argv + 1, argv + argc) : std::vector<CString>();
    }
    return std::vector<CString>(arguments->begin(), arguments->end());
}

} // namespace tolvane
