// What can be wrong with the journal of the last run, or with the folder that holds it, beyond
// what an errno says: the codes of our own that the journal's calls fail with, beside the
// system's. ReasonText (ErrorText.h) gives their words.
#pragma once

#include <string>
#include <system_error>
#include <utility>

namespace tolvane::journal {

enum class Problem {
    // The bytes.
    NotOurs = 1,   // it is not a journal of this program
    OtherVersion,  // it is of another version, or its header is damaged
    DamagedInside, // a record in its middle is damaged
    Senseless,     // its records do not make sense
    NoFiles,       // it holds no file of a run
    // The file.
    SymbolicLink,
    NotPlainFile,
    FileOfAnotherUser,
    FileOpenToOthers,
    FarTooLarge,
    // The folder that holds it; the words follow the folder's path.
    NotAFolder,
    FolderOfAnotherUser,
    FolderOpenToOthers,
    // A record that cannot be added.
    EndedAlready,  // the run has an end record
    UndoneAlready, // the run has an undone record
};

const std::error_category& ProblemCategory();
std::error_code make_error_code(Problem problem);

// What went wrong with a journal: an errno of the system or a Problem, and when it is the folder
// that holds the journal rather than the file itself, that folder.
struct Fault {
    std::error_code err;
    std::string folder;

    Fault() = default;
    Fault(std::error_code error, std::string inFolder = {})
        : err(error), folder(std::move(inFolder)) {}
    explicit operator bool() const { return static_cast<bool>(err); }
};

} // namespace tolvane::journal

template <> struct std::is_error_code_enum<tolvane::journal::Problem> : std::true_type {};
