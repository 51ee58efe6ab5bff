#include "EntryMaker.h"

#include "ScratchFolder.h"
#include "platform/files/windows/WideNames.h"

#include <windows.h>

namespace tolvane::test {

unsigned long MakeSymbolicLink(const std::string& link, const std::string& target, bool bToFolder) {
    Expected<std::wstring> wideTarget = Wtf8ToWide(target);
    if (!wideTarget) {
        return ERROR_INVALID_PARAMETER;
    }
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        (bToFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (!::CreateSymbolicLinkW(Extended(link).c_str(), wideTarget->c_str(), flags)) {
        return ::GetLastError();
    }
    const DWORD attributes = ::GetFileAttributesW(Extended(link).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return ERROR_NOT_SUPPORTED;
    }
    return 0;
}

bool MoveEntry(const std::string& from, const std::string& to) {
    return ::MoveFileExW(Extended(from).c_str(), Extended(to).c_str(), 0);
}

bool RunsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace tolvane::test
