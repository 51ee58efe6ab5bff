// The process test of platform/files/Process.h on Windows: a process is there while its object
// is not signalled, and its program is the path of its image.
#include "platform/files/Process.h"

#include <windows.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace tolvane {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A handle to ask the process with this id about; empty when there is none to open (the error
// in GetLastError()).
UniqueHandle OpenToAsk(DWORD pid) {
    return UniqueHandle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
}

// The full path of the process's image, empty when the system does not say.
std::wstring ProgramOf(HANDLE process) {
    std::wstring path(32768, L'\0');
    DWORD nLength = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &nLength)) {
        return {};
    }
    path.resize(nLength);
    return path;
}

// The last part of the user's SID, the relative id that tells the users of one machine or
// domain apart (1001, ...); 0 when the token does not say.
std::uint32_t RelativeIdOfUser(HANDLE token) {
    DWORD nSize = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &nSize);
    std::vector<unsigned char> buffer(nSize);
    if (nSize == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), nSize, &nSize)) {
        return 0;
    }
    TOKEN_USER user;
    std::memcpy(&user, buffer.data(), sizeof user);
    const UCHAR nParts = *::GetSidSubAuthorityCount(user.User.Sid);
    return nParts == 0
               ? 0
               : static_cast<std::uint32_t>(*::GetSidSubAuthority(user.User.Sid, nParts - 1));
}

} // namespace

long ThisProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

std::uint32_t ThisUserId() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return 0;
    }
    const UniqueHandle closer(token);
    return RelativeIdOfUser(token);
}

bool IsProcessAlive(long pid) {
    if (pid <= 0 || static_cast<unsigned long>(pid) > std::numeric_limits<DWORD>::max()) {
        return false;
    }
    const UniqueHandle process = OpenToAsk(static_cast<DWORD>(pid));
    if (!process) {
        // A process of another user, or a protected one, is there but may not be asked.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A process that has ended stays as an object while anyone holds a handle to it: it is
    // there only while it is not signalled.
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool RunsThisProgram(long pid) {
    if (pid <= 0 || static_cast<unsigned long>(pid) > std::numeric_limits<DWORD>::max()) {
        return false;
    }
    const UniqueHandle process = OpenToAsk(static_cast<DWORD>(pid));
    if (!process) {
        return false;
    }
    const std::wstring program = ProgramOf(process.get());
    const std::wstring ours = ProgramOf(::GetCurrentProcess());
    // Windows' names are one whatever their case, as the file system compares them.
    return !program.empty() &&
           ::CompareStringOrdinal(program.data(), static_cast<int>(program.size()), ours.data(),
                                  static_cast<int>(ours.size()), TRUE) == CSTR_EQUAL;
}

} // namespace tolvane
