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

bool DotNamesAreHidden() {
    return true;
}

} // namespace tolvane
