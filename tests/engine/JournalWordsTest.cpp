// The sentences the user is told about a journal that cannot be trusted, around the journal's
// own words.
#include "engine/JournalWords.h"

#include <gtest/gtest.h>

namespace {

namespace journal = tolvane::journal;

TEST(JournalWordsTest, AJournalThatCannotBeTrustedIsNamedWithWhy) {
    // The expected sentences below spell this path out in full, so a change here has to be made in
    // every row too.
    const std::string path = "/s/tolvane/run-1.journal";
    struct Case {
        // Picks the verb: Damaged gives "cannot be used", while Foreign and Unreadable give "is
        // not used".
        journal::Status status;
        // Goes in word for word after the colon, and the sentence's full stop follows it, so a
        // reason carries none of its own.
        const char* why;
        // Where the journal was moved to. When empty, as in the second row, the whole "It was put
        // aside as" sentence drops out and the closing one follows directly.
        const char* aside;
        const char* words;
    } cases[] = {
        {journal::Status::Damaged, "it is not a journal of this program",
         "/s/tolvane/run-1.journal.damaged",
         "The journal of the last rename, /s/tolvane/run-1.journal, cannot be used: it is not a "
         "journal of this program. It was put aside as /s/tolvane/run-1.journal.damaged. The "
         "last rename cannot be undone."},
        {journal::Status::Damaged, "it holds no file of a run", "",
         "The journal of the last rename, /s/tolvane/run-1.journal, cannot be used: it holds no "
         "file of a run. The last rename cannot be undone."},
        {journal::Status::Foreign, "it belongs to another user", "",
         "The journal of the last rename, /s/tolvane/run-1.journal, is not used: it belongs to "
         "another user. The last rename cannot be undone."},
        {journal::Status::Unreadable, "Input/output error", "",
         "The journal of the last rename, /s/tolvane/run-1.journal, is not used: Input/output "
         "error. The last rename cannot be undone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(tolvane::UntrustedJournalText(path, c.status, c.why, c.aside), c.words);
    }
}

} // namespace
