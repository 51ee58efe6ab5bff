// The Windows side of FolderReader.h: the folder opened by OpenFolderAt, read by FolderSearch
// over the path the open handle has (which names that folder while it is open). Types.h is
// included through the header, so the Win32 calls stay in FolderEntries and FolderHandle.
#include "platform/files/FolderReader.h"

#include "platform/files/windows/FolderEntries.h"
#include "platform/files/windows/FolderHandle.h"

#include <string>
#include <utility>

namespace tolvane {

struct FolderReader::State {
    explicit State(std::wstring folder) : search(std::move(folder)) {}
    FolderSearch search;
};

Expected<UniqueFd> OpenFolder(const char* pszPath) {
    return OpenFolderAt(pszPath);
}

FolderReader::FolderReader(int dirFd) : m_dirFd(dirFd) {
    Expected<std::wstring> folder = FolderPathOf(dirFd);
    if (!folder) {
        m_error = folder.error().code;
        return;
    }
    m_pState = std::make_unique<State>(std::move(*folder));
    m_error = m_pState->search.Failure();
}

FolderReader::~FolderReader() = default;

const char* FolderReader::Next() {
    if (!m_pState) {
        return nullptr; // Error() has said why since the start
    }
    const FoundEntry* pEntry = m_pState->search.Next();
    if (!pEntry) {
        m_error = m_pState->search.Failure();
        return nullptr;
    }
    return pEntry->name.c_str();
}

DWORD FolderReader::Attributes() const {
    return m_pState->search.KindAttributes();
}

unsigned long long FolderReader::Inode() const {
    return 0;
}

} // namespace tolvane
