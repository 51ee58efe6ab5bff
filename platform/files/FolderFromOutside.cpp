#include "platform/files/FolderFromOutside.h"

#include "platform/files/PathSteps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>

namespace tolvane {

namespace {

std::string ParentFolder(const std::string& cleanPath) {
    size_t slash = cleanPath.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : cleanPath.substr(0, slash);
}

} // namespace

CString FolderFromOutside(const CString& strPath, const CString& strWorkingFolder) {
    const std::string& given = strPath.str();
    if (given.empty()) {
        return CString();
    }
    std::string full = given[0] == '/' ? given : strWorkingFolder.str() + "/" + given;
    std::string clean = CleanAbsolutePath(full);
    struct stat st {};
    // Followed through links: a link to a folder is that folder.
    if (stat(clean.c_str(), &st) != 0) {
        return strPath;
    }
    return CString(S_ISDIR(st.st_mode) ? clean.c_str() : ParentFolder(clean).c_str());
}

CString FolderFromDrop(const std::vector<CString>& paths) {
    // Two folders dropped at once name no one folder: the drop is refused rather than guessed.
    if (paths.size() != 1 || paths[0].IsEmpty() || paths[0].str()[0] != '/') {
        return CString();
    }
    struct stat st {};
    if (stat(paths[0].str().c_str(), &st) != 0) {
        return CString();
    }
    return FolderFromOutside(paths[0], "/");
}

CString GetWorkingFolder() {
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return CString();
        }
        buffer.resize(buffer.size() * 2);
    }
    return CString(buffer.c_str());
}

} // namespace tolvane
