// The help viewer of the Windows build: the help's pages come beside the program (help\ in the
// download), and a help call opens the contents page in the user's browser (ShellExecuteW).
// Closing the help (HELP_QUIT) leaves the browser to the user, as its window is not ours.
#include "platform/shell/Help.h"

#include <shellapi.h>

#include <string>

namespace {

// The contents page beside the program: <folder of tolvane.exe>\help\contents.html.
std::wstring ContentsPage() {
    std::wstring program(32768, L'\0');
    const DWORD nLength =
        ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    program.resize(nLength);
    const size_t nFolder = program.find_last_of(L"\\/");
    const std::wstring folder = nFolder == std::wstring::npos ? L"." : program.substr(0, nFolder);
    return folder + L"\\help\\contents.html";
}

BOOL ShowHelp(HWND hWndMain, const char* /*pszHelp*/, UINT uCommand, DWORD_PTR /*dwData*/) {
    if (uCommand == HELP_QUIT) {
        return TRUE;
    }
    const std::wstring page = ContentsPage();
    if (::GetFileAttributesW(page.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return FALSE;
    }
    // ShellExecuteW answers a value above 32 when it opened the page.
    const HINSTANCE hResult =
        ::ShellExecuteW(hWndMain, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(hResult) > 32 ? TRUE : FALSE;
}

} // namespace

namespace tolvane {

void UseHelpViewer() {
    SetHelpViewer(ShowHelp);
}

} // namespace tolvane
