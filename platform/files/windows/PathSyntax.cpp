#include "platform/files/PathSyntax.h"

namespace tolvane {

char FolderSeparator() {
    return '\\';
}

bool IsFolderSeparator(char c) {
    return c == '\\' || c == '/';
}

const char* FolderSeparatorsShown() {
    return "\"\\\" or \"/\"";
}

bool IsAbsolutePath(std::string_view path) {
    const bool bDrive =
        path.size() >= 3 &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && IsFolderSeparator(path[2]);
    const bool bShare =
        path.size() >= 2 && IsFolderSeparator(path[0]) && IsFolderSeparator(path[1]);
    return bDrive || bShare;
}

const char* StartFolder() {
    return "C:\\";
}

bool DotNamesAreHidden() {
    return false;
}

} // namespace tolvane
