#include "platform/files/windows/FolderEntries.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"
#include "platform/text/NaturalOrder.h"

#include <windows.h>

#include <algorithm>

namespace tolvane {

namespace {

// Closes the search however the loop ends.
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : m_h(h) {}
    ~FindHandle() {
        if (m_h != INVALID_HANDLE_VALUE) {
            ::FindClose(m_h);
        }
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

} // namespace

Status ForEachFolderEntry(std::string_view folder, const std::function<void(FoundEntry&&)>& visit) {
    const std::string what = "cannot read the folder " + std::string(folder);
    Expected<std::wstring> pattern = ExtendedPath(folder);
    if (!pattern) {
        return Error(pattern.error().code, what + ": " + pattern.error().Words());
    }
    if (pattern->back() != L'\\') {
        *pattern += L'\\';
    }
    *pattern += L'*';
    // The basic level leaves out the short name, which nothing here reads; the large fetch asks
    // the file system for many entries at a time, which counts on a folder of 100,000 files
    // and on a share, where each request is a round trip.
    WIN32_FIND_DATAW data;
    FindHandle find(::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) {
        const DWORD nError = ::GetLastError();
        // A drive's root with nothing on it has no entry at all, not even "." and "..".
        if (nError == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return Win32Failure(Win32Code(nError), what);
    }
    do {
        visit(FoundEntry{WideToWtf8(data.cFileName), data.dwFileAttributes});
    } while (::FindNextFileW(find.get(), &data));
    const DWORD nError = ::GetLastError();
    if (nError != ERROR_NO_MORE_FILES) {
        return Win32Failure(Win32Code(nError), what);
    }
    return {};
}

Expected<std::vector<FoundEntry>> ListFolder(std::string_view folder) {
    std::vector<FoundEntry> entries;
    Status status = ForEachFolderEntry(
        folder, [&](FoundEntry&& entry) { entries.push_back(std::move(entry)); });
    if (status) {
        return status;
    }
    // Each name's sort key is made once, not decoded again in every comparison.
    std::vector<std::string> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        keys[i].resize(text::MaxNaturalKeyLength(name.size()));
        auto* pKey = reinterpret_cast<unsigned char*>(keys[i].data());
        keys[i].resize(static_cast<size_t>(text::WriteNaturalKey(name, pKey) - pKey));
    }
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int nKey = keys[a].compare(keys[b]);
        return nKey != 0 ? nKey < 0 : entries[a].name < entries[b].name;
    });
    std::vector<FoundEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order) {
        sorted.push_back(std::move(entries[i]));
    }
    return sorted;
}

} // namespace tolvane
