#include "engine/JournalWords.h"

#include "platform/files/ErrorText.h"

namespace tolvane {

namespace {

// The step of the writer, and the words about the place it failed at, before the reason.
struct StepWords {
    journal::Step step;
    const char* pszBefore;
    bool bFile; // the place is the journal itself, not its folder
    const char* pszAfter;
};

constexpr StepWords kStepWords[] = {
    {journal::Step::MakeFolder, "the folder ", false, " cannot be made: "},
    {journal::Step::MakeFile, "the journal cannot be made in ", false, ": "},
    {journal::Step::WriteFirst, "the journal cannot be written in ", false, ": "},
    {journal::Step::Write, "the journal ", true, " could not be written: "},
};

} // namespace

std::string JournalWhy(const journal::Fault& fault) {
    if (fault.folder.empty()) {
        return ReasonText(fault.err);
    }
    // The system's reason is given after a colon; ours says what the folder is.
    return fault.folder + (IsSystemError(fault.err) ? ": " : " ") + ReasonText(fault.err);
}

std::string WriterWhy(const journal::Writer& writer) {
    if (writer.FailedStep() == journal::Step::CheckFolder) {
        return "the journal cannot be kept safe: " +
               JournalWhy(journal::Fault{writer.Error(), writer.Folder()});
    }
    for (const StepWords& words : kStepWords) {
        if (words.step == writer.FailedStep()) {
            return words.pszBefore + (words.bFile ? writer.Path() : writer.Folder()) +
                   words.pszAfter + ReasonText(writer.Error());
        }
    }
    return ReasonText(writer.Error());
}

} // namespace tolvane
