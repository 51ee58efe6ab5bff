// The words of a run under way: the question Esc asks, the count and the time left that the
// window's title and the bar's value show.
#include "engine/RunWords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(RunWordsTest, TheQuestionGivesTheCountsAsTheyStand) {
    using tolvane::RunKind;
    const struct {
        RunKind kind;
        int nNamed;
        int nTotal;
        const char* words;
    } cases[] = {
        {RunKind::Rename, 0, 1,
         "Stop renaming? 0 of 1 files have their new names; Undo can take them back."},
        {RunKind::Rename, 3, 10,
         "Stop renaming? 3 of 10 files have their new names; Undo can take them back."},
        {RunKind::Rename, 12345, 100000,
         "Stop renaming? 12,345 of 100,000 files have their new names; Undo can take them back."},
        {RunKind::UndoLook, 0, 1901,
         "Stop undoing? 0 of 1,901 files have their old names back; the others keep their new "
         "names, and Undo can take them back."},
        {RunKind::Undo, 105178, 300000,
         "Stop undoing? 105,178 of 300,000 files have their old names back; the others keep "
         "their new names, and Undo can take them back."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tolvane::StopQuestionText(c.kind, c.nNamed, c.nTotal), c.words);
    }
}

TEST(RunWordsTest, CountsHaveTheirThousandsSetApart) {
    const struct {
        long long n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {105178, "105,178"},
        {-1234, "-1,234"},
        {1000000, "1,000,000"},
        {12345678901, "12,345,678,901"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tolvane::CountText(c.n), c.text);
    }
}

TEST(RunWordsTest, TheTimeLeftIsRoundedAsAPersonSaysIt) {
    const struct {
        std::chrono::seconds left;
        const char* words;
    } cases[] = {
        {-5s, "a few seconds left"},
        {0s, "a few seconds left"},
        {9s, "a few seconds left"},
        {10s, "about 10 seconds left"},
        {14s, "about 10 seconds left"},
        {15s, "about 20 seconds left"},
        {54s, "about 50 seconds left"},
        {55s, "about a minute left"},
        {89s, "about a minute left"},
        {90s, "about 2 minutes left"},
        {12min + 20s, "about 12 minutes left"},
        {12min + 40s, "about 13 minutes left"},
        {54min + 59s, "about 55 minutes left"},
        {55min, "about an hour left"},
        {89min, "about an hour left"},
        {90min, "about 2 hours left"},
        {26h, "about 26 hours left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left.count());
        EXPECT_EQ(tolvane::TimeLeftText(c.left), c.words);
    }
}

TEST(RunWordsTest, TheCountShowsAfterAMomentAndTheTimeLeftOnceThePaceTellsIt) {
    using tolvane::RunKind;
    const struct {
        RunKind kind;
        int nDone;
        int nTotal;
        std::chrono::milliseconds elapsed;
        const char* words;
    } cases[] = {
        {RunKind::Rename, 500, 1000, 999ms, ""},
        {RunKind::Rename, 500, 1000, 1s, "Renaming 500 of 1,000"},
        {RunKind::Rename, 500, 1000, 1999ms, "Renaming 500 of 1,000"},
        // A file a second: half of the run has half a minute left.
        {RunKind::Rename, 30, 60, 30s, "Renaming 30 of 60, about 30 seconds left"},
        {RunKind::Rename, 12345, 100000, 2min, "Renaming 12,345 of 100,000, about 14 minutes left"},
        // Nothing done yet tells no pace; all done has nothing left to tell.
        {RunKind::Rename, 0, 1000, 5s, "Renaming 0 of 1,000"},
        {RunKind::Rename, 1000, 1000, 5s, "Renaming 1,000 of 1,000"},
        // A large folder at a slow pace: the estimate does not overflow.
        {RunKind::Rename, 1, 1000000, 10h, "Renaming 1 of 1,000,000, about 9,999,990 hours left"},
        // Undo's look at its files before the question, and its renames back.
        {RunKind::UndoLook, 500, 1901, 999ms, ""},
        {RunKind::UndoLook, 950, 1901, 1s, "Looking at 950 of 1,901 files"},
        {RunKind::UndoLook, 950, 1900, 3s, "Looking at 950 of 1,900 files, a few seconds left"},
        {RunKind::Undo, 30, 60, 30s, "Undoing 30 of 60, about 30 seconds left"},
        {RunKind::Undo, 103328, 300000, 1s, "Undoing 103,328 of 300,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(tolvane::RunProgressText(c.kind, c.nDone, c.nTotal, c.elapsed), c.words);
    }
}

} // namespace
