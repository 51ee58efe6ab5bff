// The numbered names of a crowded folder: the memo of a run must give exactly the names of the
// plain first-free search, which tries " (2)", " (3)", ... from 2 for every file. Checked on
// given cases and on random folders, each renamed twice, with and without a memo.
#include "platform/files/CollisionNames.h"

#include "platform/MessageBox.h"
#include "platform/shell/ShellRename.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <set>

using tolvane::test::TempFolder;

namespace {

// Answers the error boxes with OK, and counts them.
class QuietBoxes {
public:
    // The handler holds a pointer to this object, so the object has to stay where it is until its
    // destructor takes the handler out.
    QuietBoxes() {
        SetMessageBoxHandler([this](const CString&, unsigned) {
            ++m_nBoxes;
            return IDOK;
        });
    }
    // Puts in an empty handler instead of the one that was there before, so these guards do not
    // nest as the scoped ones do.
    ~QuietBoxes() { SetMessageBoxHandler({}); }
    int count() const { return m_nBoxes; }

private:
    int m_nBoxes = 0;
};

// One rename: the file's present name, and the name it wants before any number is added.
struct Step {
    std::string from;
    std::string to;
};

// Renames in order, in the folder, every step with one memo for all (or none); the names the
// files got.
std::vector<std::string> RenameAll(const std::string& folder, const std::vector<Step>& steps,
                                   bool bMemo) {
    // One memo for one call, and so for one folder: the numbers it remembers as taken would be
    // wrong in another folder.
    tolvane::CollisionMemo memo;
    std::vector<std::string> results;
    for (const Step& step : steps) {
        tolvane::ShellRename op;
        op.strFolder = CString(folder);
        op.strFrom = CString(step.from);
        op.strTo = CString(step.to);
        // With a null pointer the rename falls back on the plain search, which is the yardstick
        // for the memo.
        op.pCollisions = bMemo ? &memo : nullptr;
        tolvane::ShellRenameFile(&op);
        results.push_back(op.strResultName.str());
    }
    return results;
}

// The steps and the expected names run in parallel: expected[i] is what steps[i] gives.
struct MemoCase {
    const char* title;
    std::vector<std::string> files; // in the folder before the run
    std::vector<Step> steps;
    std::vector<std::string> expected; // the names the steps give
};

// The row of freed numbers, traced: a.1 gets x.txt, and a.2 finds 2, 3 and 4 held and gets 5. Then
// x (4).txt leaves for z and x (2).txt for z (2), which frees 4 and 2 in that order. a.3 takes 2,
// and a.4 takes 4, since 3 is still held.
const MemoCase kCases[] = {
    {"many files want one name",
     {"a.1", "a.2", "a.3", "a.4"},
     {{"a.1", "x.txt"}, {"a.2", "x.txt"}, {"a.3", "x.txt"}, {"a.4", "x.txt"}},
     {"x.txt", "x (2).txt", "x (3).txt", "x (4).txt"}},
    {"a number held by a file of the folder is passed over",
     {"a.1", "a.2", "a.3", "x (3).txt"},
     {{"a.1", "x.txt"}, {"a.2", "x.txt"}, {"a.3", "x.txt"}},
     {"x.txt", "x (2).txt", "x (4).txt"}},
    {"a file that carries its own number keeps it",
     {"a.1", "a.2", "a.3", "x (3).txt"},
     {{"a.1", "x.txt"}, {"a.2", "x.txt"}, {"a.3", "x.txt"}, {"x (3).txt", "x.txt"}},
     {"x.txt", "x (2).txt", "x (4).txt", "x (3).txt"}},
    {"a number freed by a file renamed away is taken again",
     {"a.1", "a.2", "a.3", "x (2).txt", "a.4"},
     {{"a.1", "x.txt"},
      {"a.2", "x.txt"},
      {"x (2).txt", "y.txt"},
      {"a.3", "x.txt"},
      {"a.4", "x.txt"}},
     {"x.txt", "x (3).txt", "y.txt", "x (2).txt", "x (4).txt"}},
    {"freed numbers are taken lowest first",
     {"a.1", "a.2", "x (2).txt", "x (3).txt", "x (4).txt", "a.3", "a.4"},
     {{"a.1", "x.txt"},
      {"a.2", "x.txt"},
      {"x (4).txt", "z"},
      {"x (2).txt", "z"},
      {"a.3", "x.txt"},
      {"a.4", "x.txt"}},
     {"x.txt", "x (5).txt", "z", "z (2)", "x (2).txt", "x (4).txt"}},
    {"the wanted name itself, once freed, is the first choice",
     {"a.1", "x.txt", "a.2"},
     {{"a.1", "x.txt"}, {"x.txt", "w"}, {"a.2", "x.txt"}},
     {"x (2).txt", "w", "x.txt"}},
    {"names without an extension and names of dots",
     {"a.1", "a.2", "b.1", "b.2"},
     {{"a.1", "x"}, {"a.2", "x"}, {"b.1", ".x"}, {"b.2", ".x"}},
     {"x", "x (2)", ".x", ".x (2)"}},
};

class CollisionMemoTest : public ::testing::Test {};

TEST_F(CollisionMemoTest, GivesTheFirstFreeNumberLikeThePlainSearch) {
    for (const MemoCase& c : kCases) {
        SCOPED_TRACE(c.title);
        // The plain search goes first, so a wrong row in the table shows up as a failure without
        // the memo too.
        for (bool bMemo : {false, true}) {
            SCOPED_TRACE(bMemo ? "with the memo" : "without");
            // A new folder for each run, because the renames of the run before have changed the
            // names.
            TempFolder folder;
            for (const std::string& name : c.files) {
                folder.write(name);
            }
            QuietBoxes boxes;
            EXPECT_EQ(RenameAll(folder.path(), c.steps, bMemo), c.expected);
            // A taken name is settled by a number and is no error, so no box may appear.
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}

TEST_F(CollisionMemoTest, NeverTriesAgainANumberFoundTaken) {
    // The tries of a run in which every file wants x.txt: each number is tried once.
    tolvane::CollisionMemo memo;
    // A set plays the folder. It holds x.txt from the start, so the first file already needs a
    // number.
    std::set<std::string> folder = {"x.txt"};
    int nTries = 0;
    for (int i = 0; i < 500; ++i) {
        std::string from = "a." + std::to_string(i);
        folder.insert(from);
        tolvane::CollisionResult result = tolvane::FindCollisionName(
            from, "x.txt", 255, &memo, [&](const std::string& candidate) {
                ++nTries;
                // A failed insert is a name already there. The file_exists answer sends the search
                // on to the next number, while a success also drops the old name, as a rename
                // would.
                if (!folder.insert(candidate).second) {
                    return std::make_error_code(std::errc::file_exists);
                }
                folder.erase(from);
                return std::error_code();
            });
        ASSERT_EQ(result.error, std::error_code());
        // Round 0 gives "x (2).txt" and round 499 gives "x (501).txt".
        EXPECT_EQ(result.name, "x (" + std::to_string(i + 2) + ").txt");
    }
    // One try a file. Starting from 2 each time, round i would need i + 1 tries, 125,250 in all.
    EXPECT_EQ(nTries, 500);
}

TEST_F(CollisionMemoTest, ReportsAnExtensionThatLeavesNoRoom) {
    tolvane::CollisionMemo memo;
    // The extension with its dot is 251 bytes and " (2)" takes 4 more, which makes 255 and leaves
    // no byte for the base.
    std::string wanted = "x." + std::string(250, 'e');
    tolvane::CollisionResult result =
        tolvane::FindCollisionName("a", wanted, 255, &memo, [](const std::string&) {
            // Each try reports a taken name, so the error expected below has to come from the
            // length check and not from the try.
            return std::make_error_code(std::errc::file_exists);
        });
    EXPECT_EQ(result.error, std::errc::filename_too_long);
}

// ---- Random folders: the same steps with and without a memo give the same names. ----

const std::vector<std::string> kWanted = {"x.txt",         "x.txt", "x.txt",   "X.TXT", "x (2).txt",
                                          "x (3).txt",     "x",     "x (2)",   "y.txt", "x.TXT",
                                          "x (2) (2).txt", ".x",    "z.tar.gz"};

// The number of draws depends on the earlier ones, so a draw added or moved here gives the seeds
// other folders than before.
std::string RandomName(std::mt19937& gen) {
    static const std::vector<std::string> kNames = {
        "x.txt",     "x (2).txt", "x (3).txt", "x (4).txt", "x (7).txt",
        "X (2).TXT", "x",         "x (2)",     "x (3)",     "y.txt",
        "y (2).txt", "a",         "b.txt",     "z.tar.gz",  "z (2).tar.gz"};
    if (gen() % 3 == 0) {
        return "f" + std::to_string(gen() % 1000) + ".dat";
    }
    if (gen() % 8 == 0) {
        // Near the file system's limit, so that numbered names get a shorter base.
        return std::string(246 + gen() % 5, 'L') + ".txt";
    }
    return kNames[gen() % kNames.size()];
}

TEST_F(CollisionMemoTest, RandomFoldersGetTheNamesOfThePlainSearch) {
    const char* pszSeed = std::getenv("TOLVANE_SEED");
    // Without the variable the seeds 0 to 59 run; with it, that one seed.
    const int nSeeds = pszSeed ? 1 : 60;
    for (int i = 0; i < nSeeds; ++i) {
        const unsigned seed =
            pszSeed ? static_cast<unsigned>(std::atol(pszSeed)) : static_cast<unsigned>(i);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (TOLVANE_SEED=" + std::to_string(seed) +
                     " runs it alone)");
        std::mt19937 gen(seed);
        std::set<std::string> names;
        size_t nFiles = 5 + gen() % 60;
        // The set drops repeated names, so the loop counts distinct ones, 5 to 64 of them, and not
        // draws.
        while (names.size() < nFiles) {
            names.insert(RandomName(gen));
        }
        std::vector<std::string> order(names.begin(), names.end());
        // The order std::shuffle gives is up to the standard library, so a seed repeats a run for
        // sure only with the same library.
        std::shuffle(order.begin(), order.end(), gen);
        std::vector<Step> steps;
        for (const std::string& from : order) {
            std::string to = kWanted[gen() % kWanted.size()];
            if (gen() % 6 == 0) {
                // Wanted names of 252 to 257 bytes, so some are already past 255 before a number
                // is added.
                to = std::string(248 + gen() % 6, 'L') + ".txt";
            }
            steps.push_back({from, to});
        }
        TempFolder plain;
        TempFolder memo;
        for (const std::string& name : names) {
            plain.write(name);
            memo.write(name);
        }
        // Unlike in the table test, boxes may appear here; they are answered so that the run goes
        // on.
        QuietBoxes boxes;
        std::vector<std::string> expected = RenameAll(plain.path(), steps, false);
        std::vector<std::string> got = RenameAll(memo.path(), steps, true);
        for (size_t s = 0; s < steps.size(); ++s) {
            // RenameAll() gives one result for each step, even for a rename that failed, so the
            // index fits both lists.
            EXPECT_EQ(got[s], expected[s])
                << "step " << s << ": " << steps[s].from << " -> " << steps[s].to;
        }
        // Equal result names alone would not show a file lost or mixed up on the way, so the
        // folders are compared as well.
        EXPECT_EQ(memo.contents(), plain.contents());
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
