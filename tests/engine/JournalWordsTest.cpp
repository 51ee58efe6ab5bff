// The sentences the user is told about a journal that cannot be trusted, around the journal's
// own words.
#include "engine/JournalWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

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

namespace {

// Undo's and the recovery's own texts: the run named by its start in local time and one file,
// counts with their thousands set apart.
class JournalWordsInUtc : public ::testing::Test {
protected:
    void SetUp() override {
        const char* psz = std::getenv("TZ");
        m_bHad = psz != nullptr;
        m_old = psz ? psz : "";
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (m_bHad) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_bHad = false;
    std::string m_old;
};

// 2027-01-04 06:13:05 UTC, and a little more.
constexpr std::int64_t kStart = 1799043185LL * 1000000000LL + 123456789;

TEST_F(JournalWordsInUtc, TheRunIsNamedByItsStartAndOneFile) {
    EXPECT_EQ(tolvane::WhenText(kStart), "2027-01-04 06:13:05");
    const struct {
        const char* name;
        std::size_t n;
        const char* now;
        const char* old;
        bool bLastOffered;
        const char* text;
    } rows[] = {
        {"one file", 1, "Trip_0010.jpg", "IMG_2001.jpg", false,
         "Undo the rename of 2027-01-04 06:13:05 in /photos/Trip?\n1 file gets its old name back: "
         "Trip_0010.jpg becomes IMG_2001.jpg again."},
        {"many", 1901, "Trip_0010.jpg", "IMG_2001.jpg", false,
         "Undo the rename of 2027-01-04 06:13:05 in /photos/Trip?\n1,901 files get their old "
         "names back; Trip_0010.jpg, for one, becomes IMG_2001.jpg again."},
        {"none to name", 0, "", "", false,
         "Undo the rename of 2027-01-04 06:13:05 in /photos/Trip?\n0 files get their old names "
         "back."},
        {"the last that can be undone", 105178, "a", "b", true,
         "Undo the rename of 2027-01-04 06:13:05 in /photos/Trip?\n105,178 files get their old "
         "names back; a, for one, becomes b again.\nNo rename before it can be undone: an "
         "earlier one could not be journaled."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tolvane::UndoQuestionText("/photos/Trip", row.n, kStart, row.now, row.old,
                                            row.bLastOffered),
                  row.text);
    }
    EXPECT_EQ(tolvane::PassedOverText(kStart, "/mnt/share/Trip",
                                      "the folder /mnt/share/Trip cannot be read: No such file "
                                      "or directory"),
              "The rename of 2027-01-04 06:13:05 in /mnt/share/Trip is passed over: the folder "
              "/mnt/share/Trip cannot be read: No such file or directory. Undo offers it again "
              "once its folder can be used.\n\n");
    EXPECT_EQ(tolvane::CutShortQuestionText("/photos", 103328, 300000),
              "The last rename did not finish: in /photos, 103,328 of 300,000 files had been "
              "renamed when it stopped.\nUndo it, so that they get their old names back?");
}

} // namespace
