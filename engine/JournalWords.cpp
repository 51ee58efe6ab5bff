#include "engine/JournalWords.h"

#include "engine/RunWords.h"

#include <ctime>

namespace tolvane {

namespace {

CString Files(std::size_t n) {
    return CString(CountText(static_cast<long long>(n))) + (n == 1 ? " file" : " files");
}

} // namespace

CString WhenText(std::int64_t ns) {
    const std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
    std::tm local{};
    char text[32] = "";
    if (const std::tm* pLocal = std::localtime(&seconds)) {
        local = *pLocal;
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return CString(text);
}

CString PassedOverText(std::int64_t startNs, const std::string& folder, const std::string& why) {
    return "The rename of " + WhenText(startNs) + " in " + CString(folder) +
           " is passed over: " + CString(why) +
           ". Undo offers it again once its folder can be used.\n\n";
}

CString UndoQuestionText(const std::string& folder, std::size_t nElsewhere, std::int64_t startNs,
                         const std::string& exampleNow, const std::string& exampleOld,
                         bool bLastOffered) {
    CString strQuestion = "Undo the rename of ";
    strQuestion += WhenText(startNs);
    strQuestion += " in ";
    strQuestion += CString(folder);
    strQuestion += "?\n";
    strQuestion += Files(nElsewhere);
    const bool bOne = nElsewhere == 1;
    strQuestion += bOne ? " gets its old name back" : " get their old names back";
    if (!exampleNow.empty()) {
        strQuestion += bOne ? ": " : "; ";
        strQuestion += CString(exampleNow);
        strQuestion += bOne ? "" : ", for one,";
        strQuestion += " becomes ";
        strQuestion += CString(exampleOld);
        strQuestion += " again";
    }
    strQuestion += ".";
    if (bLastOffered) {
        strQuestion +=
            "\nNo rename before it can be undone: an earlier one could not be journaled.";
    }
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
    strQuestion += CString(CountText(static_cast<long long>(nElsewhere)));
    strQuestion += " of ";
    strQuestion += Files(nTotal);
    strQuestion += " had been renamed when it stopped.\nUndo it, so that they get their old names "
                   "back?";
    return strQuestion;
}

CString UndoCutShortCannotFinishText(const std::string& why) {
    return "The last Undo did not finish, and it cannot be finished now: " + CString(why) +
           ". Undo offers it again once its folder can be used.";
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
