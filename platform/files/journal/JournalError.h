// The codes of what the journal itself refuses, beside the generic ones of what the system
// said: the journal's bytes (Format.h) say Damaged, its storage (Store.h) the rest.
#pragma once

#include <string>
#include <system_error>

namespace tolvane::journal {

enum class JournalError {
    Busy = 1,  // another window (of this process or another) holds the lock
    NotLocked, // a writer was begun without the lock held
    Foreign,   // the journal or its folder is not the user's alone
    Damaged,   // not a journal this program wrote, or broken: see the words
    Replaced,  // the journal's name no longer holds the file read, or it holds another run
    Ended,     // the run has its end record already
    Undone,    // the run was taken back already
    Failed,    // the writer failed before, and writes nothing more
};

const std::error_category& JournalCategory();
std::error_code make_error_code(JournalError error);

} // namespace tolvane::journal

template <> struct std::is_error_code_enum<tolvane::journal::JournalError> : std::true_type {};
