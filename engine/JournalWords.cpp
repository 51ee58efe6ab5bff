#include "engine/JournalWords.h"

namespace tolvane {

CString UntrustedJournalText(const std::string& path, journal::Status status,
                             const std::string& why, const std::string& aside) {
    const bool bDamaged = status == journal::Status::Damaged;
    std::string text = "The journal of the last rename, " + path +
                       (bDamaged ? ", cannot be used: " : ", is not used: ") + why + ".";
    if (bDamaged && !aside.empty()) {
        text += " It was put aside as " + aside + ".";
    }
    text += " The last rename cannot be undone.";
    return CString(text);
}

} // namespace tolvane
