// The open folder itself, the same on both systems over OpenFolder; the calls on its entries
// are each system's own (OpenedFolderCalls.cpp, windows/OpenedFolderCalls.cpp).
#include "platform/files/OpenedFolder.h"

#include "platform/files/FolderReader.h"

namespace tolvane {

OpenedFolder::OpenedFolder(const std::string& path) {
    Expected<UniqueFd> opened = OpenFolder(path.c_str());
    if (opened) {
        m_fd = std::move(*opened);
    } else {
        m_err = opened.error().code;
    }
}

void OpenedFolder::Close() {
    m_fd.reset();
}

} // namespace tolvane
