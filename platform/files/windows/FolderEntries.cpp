#include "platform/files/windows/FolderEntries.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"
#include "platform/text/NaturalOrder.h"

#include <windows.h>

#include <algorithm>

namespace tolvane {

struct FolderSearch::FindData : WIN32_FIND_DATAW {};

namespace {

// What the entry at path leads to, opened as any program would open it (the link followed):
// a folder, a file, or nothing Windows can open.
std::uint32_t FollowedKind(const std::wstring& path) {
    // Attributes only, no data: a file of a cloud store is not fetched for this. Backup
    // semantics open a folder too; sharing everything keeps the look from getting in anyone's
    // way.
    HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return FILE_ATTRIBUTE_SYSTEM;
    }
    // A link may lead out of the file system, to a device or a pipe: no file to rename, as a
    // link to a fifo is none on Linux.
    FILE_BASIC_INFO info;
    const bool bRead = ::GetFileType(h) == FILE_TYPE_DISK &&
                       ::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info);
    ::CloseHandle(h);
    if (!bRead) {
        return FILE_ATTRIBUTE_SYSTEM;
    }
    return (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

} // namespace

FolderSearch::FolderSearch(std::wstring extendedFolder)
    : m_folder(std::move(extendedFolder)), m_handle(INVALID_HANDLE_VALUE),
      m_pData(std::make_unique<FindData>()) {
    if (m_folder.empty() || m_folder.back() != L'\\') {
        m_folder += L'\\';
    }
    const std::wstring pattern = m_folder + L'*';
    m_handle = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, m_pData.get(),
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (m_handle != INVALID_HANDLE_VALUE) {
        m_bPending = true;
        return;
    }
    const DWORD nError = ::GetLastError();
    // A drive's root with nothing on it has no entry at all, not even "." and "..".
    if (nError != ERROR_FILE_NOT_FOUND) {
        m_error = Win32Code(nError);
    }
}

FolderSearch::~FolderSearch() {
    if (m_handle != INVALID_HANDLE_VALUE) {
        ::FindClose(m_handle);
    }
}

const FoundEntry* FolderSearch::Next() {
    if (m_handle == INVALID_HANDLE_VALUE) {
        return nullptr; // at the end, or Failure() has said why since the start
    }
    if (!m_bPending && !::FindNextFileW(m_handle, m_pData.get())) {
        const DWORD nError = ::GetLastError();
        if (nError != ERROR_NO_MORE_FILES) {
            m_error = Win32Code(nError);
        }
        ::FindClose(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return nullptr;
    }
    m_bPending = false;
    m_entry.name = WideToWtf8(m_pData->cFileName);
    m_entry.attributes = m_pData->dwFileAttributes;
    return &m_entry;
}

std::uint32_t FolderSearch::KindAttributes() const {
    std::uint32_t bits = m_entry.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if ((m_entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        bits |= FollowedKind(m_folder + m_pData->cFileName);
    } else {
        bits |= m_entry.attributes & FILE_ATTRIBUTE_DIRECTORY;
    }
    return bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL;
}

Status ForEachFolderEntry(std::string_view folder, const std::function<void(FoundEntry&&)>& visit) {
    const std::string what = "cannot read the folder " + std::string(folder);
    Expected<std::wstring> extended = ExtendedPath(folder);
    if (!extended) {
        return Error(extended.error().code, what + ": " + extended.error().Words());
    }
    FolderSearch search(std::move(*extended));
    while (const FoundEntry* pEntry = search.Next()) {
        visit(FoundEntry(*pEntry));
    }
    if (search.Failure()) {
        return Win32Failure(search.Failure(), what);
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
