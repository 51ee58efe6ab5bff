#include "platform/files/FolderFromOutside.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>

namespace tolvane {

namespace {

// "/a/./b//c/../d/" -> "/a/b/d", as a shell's cd and a file manager show it; ".." above the root
// stays at the root.
std::string CleanAbsolutePath(const std::string& path) {
    std::vector<std::string> steps;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string step = path.substr(pos, end - pos);
        if (step == "..") {
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        pos = end + 1;
    }
    std::string clean;
    for (const std::string& step : steps) {
        clean += "/" + step;
    }
    return clean.empty() ? "/" : clean;
}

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
