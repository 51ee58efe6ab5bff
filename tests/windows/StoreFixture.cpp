// The journals' store's suites on Windows: the state home is LOCALAPPDATA pointed at a scratch
// folder on drive C:, the files are made and read with Win32 calls of the test's own, every
// sharing allowed (the store keeps its journals open while a test looks).
#include "platform/files/journal/StoreFixture.h"

#include "ScratchFolder.h"
#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <optional>

namespace tolvane::journal::test {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using tolvane::test::Extended;
using tolvane::test::ScopedVariable;

HANDLE OpenToWrite(const std::string& path, DWORD disposition) {
    return ::CreateFileW(Extended(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    DWORD nWritten = 0;
    return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
           nWritten == bytes.size();
}

bool MoveTo(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

} // namespace

struct ScopedStateHome::Parts {
    tolvane::test::ScratchFolder scratch;
    ScopedVariable local{L"LOCALAPPDATA", scratch.Path()};
};

ScopedStateHome::ScopedStateHome() : m_pParts(std::make_unique<Parts>()) {
    m_stateHome = m_pParts->scratch.Path();
    m_folder = m_stateHome + "\\Tolvane";
}

ScopedStateHome::~ScopedStateHome() = default;

std::string In(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    ::DeleteFileW(Extended(path).c_str());
    HANDLE file = OpenToWrite(path, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": error " << ::GetLastError();
    const bool bWritten = WriteAll(file, bytes);
    ::CloseHandle(file);
    ASSERT_TRUE(bWritten) << path;
}

std::string ReadWhole(const std::string& path) {
    HANDLE file = ::CreateFileW(Extended(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0) {
        bytes.append(buffer, nRead);
    }
    ::CloseHandle(file);
    return bytes;
}

bool WriteAt(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    HANDLE file = OpenToWrite(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool bOk = MoveTo(file, offset) && WriteAll(file, bytes);
    return ::CloseHandle(file) && bOk;
}

bool ReplaceContent(const std::string& path, const std::string& bytes) {
    HANDLE file = OpenToWrite(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool bOk = WriteAll(file, bytes) && ::SetEndOfFile(file);
    return ::CloseHandle(file) && bOk;
}

bool SetSize(const std::string& path, std::uint64_t size) {
    HANDLE file = OpenToWrite(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool bOk = MoveTo(file, size) && ::SetEndOfFile(file);
    return ::CloseHandle(file) && bOk;
}

bool PutInPlaceOf(const std::string& from, const std::string& to) {
    const std::wstring aside = Extended(to + ".old");
    ::DeleteFileW(aside.c_str());
    return ::MoveFileExW(Extended(to).c_str(), aside.c_str(), 0) != 0 &&
           ::MoveFileExW(Extended(from).c_str(), Extended(to).c_str(), 0) != 0;
}

bool MakeFolderByHand(const std::string& path) {
    return ::CreateDirectoryW(Extended(path).c_str(), nullptr) != 0;
}

bool RemoveByHand(const std::string& path) {
    return ::DeleteFileW(Extended(path).c_str()) != 0;
}

std::vector<std::string> NamesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((Extended(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot list " << folder << ": error " << ::GetLastError();
        return names;
    }
    do {
        const std::string name = tolvane::WideToWtf8(data.cFileName);
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

long PeakKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
        ADD_FAILURE() << "no memory counters: error " << ::GetLastError();
        return 0;
    }
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

} // namespace tolvane::journal::test
