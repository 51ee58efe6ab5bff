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

bool DotNamesAreHidden() {
    return false;
}

} // namespace tolvane
