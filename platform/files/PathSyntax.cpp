#include "platform/files/PathSyntax.h"

namespace tolvane {

char FolderSeparator() {
    return '/';
}

bool IsFolderSeparator(char c) {
    return c == '/';
}

const char* FolderSeparatorsShown() {
    return "\"/\"";
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path[0] == '/';
}

const char* StartFolder() {
    return "/";
}

bool DotNamesAreHidden() {
    return true;
}

} // namespace tolvane
