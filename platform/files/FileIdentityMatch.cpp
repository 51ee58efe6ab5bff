// What two identities say of each other is the same on every system; only taking them is the
// system's (FileIdentity.cpp here, windows/FileIdentity.cpp on Windows).
#include "platform/files/FileIdentity.h"

namespace tolvane {

bool IsSameFile(const FileIdentity& recorded, const FileIdentity& now) {
    if (recorded.rule == IdentityRule::ByInodeAndBirth) {
        return recorded.inode == now.inode && recorded.birthNs == now.birthNs;
    }
    return recorded.size == now.size && recorded.mtimeNs == now.mtimeNs;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

} // namespace tolvane
