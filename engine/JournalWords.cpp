#include "engine/JournalWords.h"

namespace tolvane {

namespace {

CString Files(std::size_t n) {
    return CString(std::to_string(n)) + (n == 1 ? " file" : " files");
}

} // namespace

CString CannotUndoText(const std::string& why) {
    return "The last rename cannot be undone: " + CString(why) + ".";
}

CString UndoQuestionText(const std::string& folder, std::size_t nElsewhere) {
    CString strQuestion = "Undo the last rename in ";
    strQuestion += CString(folder);
    strQuestion += "?\n";
    strQuestion += Files(nElsewhere);
    strQuestion += nElsewhere == 1 ? " gets its old name back." : " get their old names back.";
    return strQuestion;
}

CString CutShortCannotUndoText(const std::string& why) {
    return "The last rename did not finish, and it cannot be undone: " + CString(why) + ".";
}

CString CutShortQuestionText(const std::string& folder, std::size_t nElsewhere,
                             std::size_t nTotal) {
    CString strQuestion = "The last rename did not finish: in ";
    strQuestion += CString(folder);
    strQuestion += ", ";
    strQuestion += CString(std::to_string(nElsewhere));
    strQuestion += " of ";
    strQuestion += Files(nTotal);
    strQuestion += " had been renamed when it stopped.\nUndo it, so that they get their old names "
                   "back?";
    return strQuestion;
}

CString UndoCutShortQuestionText(const std::string& folder, std::size_t nElsewhere) {
    CString strQuestion = "The last Undo did not finish: in ";
    strQuestion += CString(folder);
    strQuestion += ", ";
    strQuestion += Files(nElsewhere);
    strQuestion += nElsewhere == 1 ? " is still to get its old name back."
                                   : " are still to get their old names back.";
    strQuestion += "\nFinish it now?";
    return strQuestion;
}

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

CString UnjournaledRunText(const std::string& why) {
    return "Undo will not be available for this rename: " + CString(why) + ".";
}

} // namespace tolvane
