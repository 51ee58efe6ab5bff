// The question Undo asks about the newest run not undone, as the user reads it, made from the
// journals in the state folder and the folder itself: the run's start in local time, the count,
// and as the example the first file of the journal that is in the folder, by its identity, under
// a name the run gave it (any name but its old one, where the run was cut short before its
// result).
#pragma once

#include "platform/files/FileIdentity.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/journal/Store.h"
#include "support/Files.h"

#include <fcntl.h>

#include <ctime>
#include <string>

namespace tolvane::test {

// "12,345"
inline std::string Thousands(long long n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// What the question says of the run the next Undo offers, taken before that Undo.
struct UndoQuestionShape {
    std::string when = "(no run)";
    std::string now; // the example file's name now, and its old name
    std::string old;
};

inline UndoQuestionShape ShapeOfNextUndo(const std::string& folder) {
    UndoQuestionShape shape;
    std::string& when = shape.when;
    std::string& now = shape.now;
    std::string& old = shape.old;
    for (const journal::JournalEntry& entry : journal::ListJournals()) {
        const journal::ReadResult read = journal::ReadJournal(entry.path);
        if (read.status != journal::Status::Ok || read.run.undone) {
            continue;
        }
        const std::time_t seconds = static_cast<std::time_t>(read.run.start.startNs / 1000000000);
        std::tm local{};
        localtime_r(&seconds, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        when = text;
        // The first file of the journal that is in the folder with its recorded identity, under
        // another name than its old one.
        const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::vector<std::string> names = NamesIn(folder);
        for (std::size_t i = 0; i < read.run.size() && now.empty() && dir; ++i) {
            const journal::FileView file = read.run.File(i);
            for (const std::string& name : names) {
                FileIdentity identity;
                // A file with its result is the run's under that name alone; elsewhere it was
                // renamed since.
                const bool bRunsName = file.bHasResult ? name == file.resultName : true;
                if (bRunsName && name != file.oldName && !IdentityAt(dir.get(), name, &identity) &&
                    IsSameFile(file.identity, identity)) {
                    now = name;
                    old = file.oldName;
                    break;
                }
            }
        }
        break;
    }
    return shape;
}

inline std::string UndoQuestionText(const UndoQuestionShape& shape, const std::string& folder,
                                    long long n) {
    std::string question =
        "Undo the rename of " + shape.when + " in " + folder + "?\n" + Thousands(n);
    question += n == 1 ? " file gets its old name back" : " files get their old names back";
    if (!shape.now.empty()) {
        question += (n == 1 ? ": " : "; ") + shape.now + (n == 1 ? "" : ", for one,") +
                    " becomes " + shape.old + " again";
    }
    return question + ".";
}

inline std::string UndoQuestionFor(const std::string& folder, long long n) {
    return UndoQuestionText(ShapeOfNextUndo(folder), folder, n);
}

} // namespace tolvane::test
