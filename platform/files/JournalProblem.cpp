/*
 * Gives the journal's own problems a place in std::error_code, beside the system's errors.
 * make_error_code pairs a Problem's number with the one Category object, and message later looks
 * that number up in kWords, so a new Problem needs a row there to get words of its own.
 */
#include "platform/files/JournalProblem.h"

namespace tolvane::journal {

namespace {

struct ProblemWords {
    Problem problem;
    const char* pszWords;
};

// Worded to follow "cannot be used: " and the like, the folder's ones to follow its path.
constexpr ProblemWords kWords[] = {
    {Problem::NotOurs, "it is not a journal of this program"},
    {Problem::OtherVersion, "it is of another version, or its header is damaged"},
    {Problem::DamagedInside, "a record in its middle is damaged"},
    {Problem::Senseless, "its records do not make sense"},
    {Problem::NoFiles, "it holds no file of a run"},
    {Problem::SymbolicLink, "it is a symbolic link"},
    {Problem::NotPlainFile, "it is not a plain file"},
    {Problem::FileOfAnotherUser, "it belongs to another user"},
    {Problem::FileOpenToOthers, "other users may read or change it"},
    {Problem::FarTooLarge, "it is far too large"},
    {Problem::NotAFolder, "is not a folder"},
    {Problem::FolderOfAnotherUser, "belongs to another user"},
    {Problem::FolderOpenToOthers, "may be changed by other users"},
    {Problem::EndedAlready, "the run has ended already"},
    {Problem::UndoneAlready, "the run was taken back already"},
};

class Category final : public std::error_category {
public:
    const char* name() const noexcept override { return "tolvane journal"; }
    std::string message(int value) const override {
        // The number may come from any error_code built with this category, so one without a row,
        // such as 0, gets the numbered text below.
        for (const ProblemWords& words : kWords) {
            if (static_cast<int>(words.problem) == value) {
                return words.pszWords;
            }
        }
        return "journal problem " + std::to_string(value);
    }
};

} // namespace

const std::error_category& ProblemCategory() {
    // Error categories compare by address, so all codes must share this one object. It is built on
    // first use, which also serves calls made during static initialization.
    static const Category s_category;
    return s_category;
}

// The standard library's converting constructor finds this by argument-dependent lookup, which
// lets a bare Problem be returned as a std::error_code.
std::error_code make_error_code(Problem problem) {
    return {static_cast<int>(problem), ProblemCategory()};
}

} // namespace tolvane::journal
