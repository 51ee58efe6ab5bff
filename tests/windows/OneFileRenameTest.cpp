// The one-file rename on Windows, on real folders of drive C:, through the program's own road
// in a folder opened as the file layer opens one: the road never replaces, each decision of
// RenameOneFile (direct, same name, numbered, case only, bad names) ends with every entry of
// the folder under the name it should have and holding what it held.
#include "platform/files/OneFileRename.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderCase.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "platform/files/windows/FolderHandle.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using tolvane::FolderCase;
using tolvane::RenameOneFile;
using tolvane::RenameOutcome;
using tolvane::RenameRoad;
using tolvane::RenameWay;
using tolvane::RoadKind;
using tolvane::RoadRun;
using tolvane::UniqueFd;
using tolvane::test::ScratchFolder;
using Names = std::vector<std::string>;

namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr int kMoreData = 234; // ERROR_MORE_DATA

// Each file of a test holds what its first name says, so that a file is known by its content
// wherever it ends up.
std::string ContentOf(const std::string& name) {
    return "the file first named " + name;
}

class OneFileRenameTest : public testing::Test {
protected:
    // Makes the files (each holding ContentOf its name) in the folder, or in a folder in it.
    void Make(const Names& names, const std::string& relative = {}) {
        for (const std::string& name : names) {
            ASSERT_TRUE(folder.Write(Inside(relative, name), ContentOf(name))) << name;
        }
    }

    UniqueFd Open(const std::string& relative = {}) {
        tolvane::Expected<UniqueFd> opened =
            tolvane::OpenFolderAt(relative.empty() ? folder.Path() : folder / relative);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().Words());
        return opened ? std::move(*opened) : UniqueFd();
    }

    // Every entry afterwards: exactly these names, each holding the content of the file first
    // named as the map says.
    void ExpectFolder(const std::map<std::string, std::string>& firstNames,
                      const std::string& relative = {}) {
        Names names;
        for (const auto& [name, firstName] : firstNames) {
            names.push_back(name);
            EXPECT_EQ(folder.Read(Inside(relative, name)), ContentOf(firstName)) << name;
        }
        EXPECT_EQ(folder.Names(relative), names);
    }

    static std::string Inside(const std::string& relative, const std::string& name) {
        return relative.empty() ? name : relative + "\\" + name;
    }

    ScratchFolder folder;
};

TEST_F(OneFileRenameTest, TheRoadNeverReplacesATakenName) {
    Make({"a.jpg", "b.jpg"});
    UniqueFd fd = Open();
    RenameRoad road = tolvane::MakeRenameRoad(fd.get(), RoadRun{kToken, FolderCase::Unknown});
    ASSERT_FALSE(road.OpenError());
    for (const char* taken : {"b.jpg", "B.JPG"}) {
        const tolvane::RoadOutcome outcome = road.RenameNoReplace("a.jpg", taken);
        EXPECT_EQ(outcome.error, std::errc::file_exists) << taken << ": " << outcome.error;
        EXPECT_FALSE(outcome.left) << taken;
        ExpectFolder({{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}});
    }
    EXPECT_FALSE(road.RenameNoReplace("a.jpg", "c.jpg").error);
    ExpectFolder({{"b.jpg", "b.jpg"}, {"c.jpg", "a.jpg"}});
}

// The atomic rename refuses a taken name on every file system Windows renames on, so the
// roads that stand in for it on Linux are refused here, with nothing touched.
TEST_F(OneFileRenameTest, TheFallbackRoadsAreRefusedWithNothingTouched) {
    Make({"a.jpg"});
    UniqueFd fd = Open();
    for (RoadKind kind : {RoadKind::LinkThenUnlink, RoadKind::CheckThenRename}) {
        int nSteps = 0;
        RenameRoad road(
            fd.get(), kind,
            [&nSteps](tolvane::RenameStep, int, const std::string&) {
                ++nSteps;
                return std::error_code();
            },
            RoadRun{kToken, FolderCase::Unknown});
        const tolvane::RoadOutcome outcome = road.RenameNoReplace("a.jpg", "b.jpg");
        EXPECT_EQ(outcome.error, std::errc::function_not_supported) << outcome.error;
        EXPECT_FALSE(outcome.left);
        EXPECT_EQ(nSteps, 0);
        ExpectFolder({{"a.jpg", "a.jpg"}});
    }
}

TEST_F(OneFileRenameTest, TheRoadAnswersTheRenamesQuestions) {
    Make({"a.jpg", "b.jpg"});
    UniqueFd fd = Open();
    RenameRoad road = tolvane::MakeRenameRoad(fd.get(), RoadRun{kToken, FolderCase::Unknown});
    EXPECT_FALSE(road.LookUp("a.jpg"));
    EXPECT_FALSE(road.LookUp("A.JPG")); // drive C: ignores case
    EXPECT_EQ(road.LookUp("gone.jpg"), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(road.SameEntry("a.jpg", "A.JPG"));
    EXPECT_FALSE(road.SameEntry("a.jpg", "b.jpg"));
    EXPECT_FALSE(road.SameEntry("a.jpg", "gone.jpg"));
    EXPECT_TRUE(road.SpeltExactlyLikeIt("a.jpg"));
    EXPECT_FALSE(road.SpeltExactlyLikeIt("A.JPG"));
    EXPECT_FALSE(road.SpeltExactlyLikeIt("gone.jpg"));
    // NTFS, FAT and Wine's drive C: all take names of 255 UTF-16 units.
    EXPECT_EQ(road.NameMax(), 255u);
    EXPECT_EQ(road.token(), kToken);
    for (unsigned long n : {1ul, 2ul}) {
        const std::optional<tolvane::TemporaryNameParts> parts =
            tolvane::ParseTemporaryName(road.NextTemporaryName("a.jpg"));
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->original, "a.jpg");
        EXPECT_EQ(parts->token, kToken);
        EXPECT_EQ(parts->n, n);
    }
    ExpectFolder({{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}});
}

struct DecisionCase {
    const char* what;
    Names before;
    std::string from;
    std::string wanted;
    RenameWay way;
    std::errc error; // std::errc{}: none
    std::string name;
    std::map<std::string, std::string> after; // each name, and the file first named so
};

const DecisionCase kDecisions[] = {
    {"Direct",
     {"a.jpg"},
     "a.jpg",
     "Trip 01.jpg",
     RenameWay::Direct,
     {},
     "Trip 01.jpg",
     {{"Trip 01.jpg", "a.jpg"}}},
    {"SameName",
     {"a.jpg", "b.jpg"},
     "a.jpg",
     "a.jpg",
     RenameWay::SameName,
     {},
     "a.jpg",
     {{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}}},
    {"NumberedWhenTaken",
     {"a.jpg", "b.jpg"},
     "a.jpg",
     "b.jpg",
     RenameWay::Numbered,
     {},
     "b (2).jpg",
     {{"b (2).jpg", "a.jpg"}, {"b.jpg", "b.jpg"}}},
    {"NumberedWhenTakenInAnotherCase",
     {"a.jpg", "B.JPG"},
     "a.jpg",
     "b.jpg",
     RenameWay::Numbered,
     {},
     "b (2).jpg",
     {{"B.JPG", "B.JPG"}, {"b (2).jpg", "a.jpg"}}},
    {"NextNumberWhenTheFirstIsTaken",
     {"a.jpg", "b.jpg", "b (2).jpg"},
     "a.jpg",
     "b.jpg",
     RenameWay::Numbered,
     {},
     "b (3).jpg",
     {{"b (2).jpg", "b (2).jpg"}, {"b (3).jpg", "a.jpg"}, {"b.jpg", "b.jpg"}}},
    {"CaseOnly",
     {"a.jpg", "b.jpg"},
     "a.jpg",
     "A.JPG",
     RenameWay::CaseOnly,
     {},
     "A.JPG",
     {{"A.JPG", "a.jpg"}, {"b.jpg", "b.jpg"}}},
    {"TrailingDotsDropped",
     {"a.jpg"},
     "a.jpg",
     "x..",
     RenameWay::Direct,
     {},
     "x",
     {{"x", "a.jpg"}}},
    {"EmptyName",
     {"a.jpg"},
     "a.jpg",
     "",
     RenameWay::BadName,
     std::errc::invalid_argument,
     "a.jpg",
     {{"a.jpg", "a.jpg"}}},
    {"DotDot",
     {"a.jpg"},
     "a.jpg",
     "..",
     RenameWay::BadName,
     std::errc::invalid_argument,
     "a.jpg",
     {{"a.jpg", "a.jpg"}}},
    {"Slash",
     {"a.jpg"},
     "a.jpg",
     "sub/x.jpg",
     RenameWay::BadName,
     std::errc::invalid_argument,
     "a.jpg",
     {{"a.jpg", "a.jpg"}}},
    // A name Windows gives no file: refused at the file layer, which reaches no other file.
    {"Backslash",
     {"a.jpg"},
     "a.jpg",
     "sub\\x.jpg",
     RenameWay::Direct,
     std::errc::invalid_argument,
     "a.jpg",
     {{"a.jpg", "a.jpg"}}},
    {"Colon",
     {"a.jpg"},
     "a.jpg",
     "x.jpg:stream",
     RenameWay::Direct,
     std::errc::invalid_argument,
     "a.jpg",
     {{"a.jpg", "a.jpg"}}},
    {"NothingThere",
     {"a.jpg"},
     "gone.jpg",
     "b.jpg",
     RenameWay::Direct,
     std::errc::no_such_file_or_directory,
     "gone.jpg",
     {{"a.jpg", "a.jpg"}}},
};

class RenameDecisionTest : public OneFileRenameTest,
                           public testing::WithParamInterface<DecisionCase> {};

// Each decision in a folder whose case the plan's probe decided, as a run's road has it.
TEST_P(RenameDecisionTest, EndsWithEveryEntryWhereItShouldBe) {
    const DecisionCase& c = GetParam();
    Make(c.before);
    UniqueFd fd = Open();
    const FolderCase folderCase = tolvane::ProbeFolderCase(fd.get(), c.before);
    EXPECT_EQ(folderCase, FolderCase::Insensitive);
    RenameRoad road = tolvane::MakeRenameRoad(fd.get(), RoadRun{kToken, folderCase});
    tolvane::CollisionMemo memo;
    const RenameOutcome outcome = RenameOneFile(road, c.from, c.wanted, &memo);
    EXPECT_EQ(outcome.way, c.way);
    if (c.error == std::errc{}) {
        EXPECT_FALSE(outcome.error) << outcome.error.message();
    } else {
        EXPECT_EQ(outcome.error, c.error) << outcome.error.message();
    }
    EXPECT_EQ(outcome.name, c.name);
    EXPECT_FALSE(outcome.bStranded);
    EXPECT_FALSE(outcome.left);
    ExpectFolder(c.after);
}

INSTANTIATE_TEST_SUITE_P(Decisions, RenameDecisionTest, testing::ValuesIn(kDecisions),
                         [](const testing::TestParamInfo<DecisionCase>& param) {
                             return std::string(param.param.what);
                         });

// Where nobody told the road the folder's case, the change of case alone is tried in place:
// Windows renames the file so, Wine takes the step and keeps the old case, and then the
// temporary name of the run's token is taken. Either way the file ends under the new case, alone.
TEST_F(OneFileRenameTest, ACaseChangeWithTheFoldersCaseUnknown) {
    Make({"a.jpg", "b.jpg"});
    UniqueFd fd = Open();
    RenameRoad road = tolvane::MakeRenameRoad(fd.get(), RoadRun{kToken, FolderCase::Unknown});
    const RenameOutcome outcome = RenameOneFile(road, "a.jpg", "A.jpg", nullptr);
    EXPECT_FALSE(outcome.error) << outcome.error.message();
    EXPECT_TRUE(outcome.way == RenameWay::Direct || outcome.way == RenameWay::CaseOnly);
    EXPECT_EQ(outcome.name, "A.jpg");
    ExpectFolder({{"A.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}});
}

// Names long enough that the paths of the entries pass MAX_PATH while the folder's does not:
// every step reaches them through the extended-length form.
TEST_F(OneFileRenameTest, EntriesWhosePathsPassMaxPath) {
    const std::string relative = "a-folder-whose-name-is-long-" + std::string(60, 'f');
    ASSERT_TRUE(folder.MakeFolder(relative));
    const std::string a = std::string(200, 'a') + ".jpg";
    const std::string b = std::string(200, 'b') + ".jpg";
    const std::string numbered = std::string(200, 'b') + " (2).jpg";
    const std::string cased = std::string(200, 'B') + ".JPG";
    ASSERT_GT((folder / relative).size() + 1 + a.size(), 260u);
    Make({a, b}, relative);
    UniqueFd fd = Open(relative);
    RenameRoad road = tolvane::MakeRenameRoad(
        fd.get(), RoadRun{kToken, tolvane::ProbeFolderCase(fd.get(), {a, b})});
    EXPECT_EQ(road.Case(), FolderCase::Insensitive);
    EXPECT_EQ(RenameOneFile(road, a, b, nullptr).name, numbered);
    const RenameOutcome changed = RenameOneFile(road, b, cased, nullptr);
    EXPECT_FALSE(changed.error) << changed.error.message();
    EXPECT_EQ(changed.way, RenameWay::CaseOnly);
    ExpectFolder({{cased, b}, {numbered, a}}, relative);
}

// A folder whose own path passes MAX_PATH, opened and renamed in as any other.
TEST_F(OneFileRenameTest, InAFolderPastMaxPath) {
    std::string relative;
    for (int i = 0; i < 12; ++i) {
        relative +=
            (i ? "\\" : "") + std::string("a-folder-whose-name-is-long-") + std::to_string(i);
        ASSERT_TRUE(folder.MakeFolder(relative)) << relative;
    }
    ASSERT_GT((folder / relative).size(), 260u);
    Make({"a.jpg", "b.jpg"}, relative);
    UniqueFd fd = Open(relative);
    const tolvane::Expected<std::wstring> path = tolvane::FolderPathOf(fd.get());
    if (!path && path.error().code.value() == kMoreData) {
        // Wine's GetFinalPathNameByHandleW names no path longer than MAX_PATH.
        GTEST_SKIP() << "this system does not tell the path of an open folder past MAX_PATH: "
                     << path.error().Words();
    }
    ASSERT_TRUE(path) << path.error().Words();
    const Names names{"a.jpg", "b.jpg"};
    RenameRoad road = tolvane::MakeRenameRoad(
        fd.get(), RoadRun{kToken, tolvane::ProbeFolderCase(fd.get(), names)});
    EXPECT_EQ(RenameOneFile(road, "a.jpg", "b.jpg", nullptr).name, "b (2).jpg");
    const RenameOutcome cased = RenameOneFile(road, "b.jpg", "B.JPG", nullptr);
    EXPECT_FALSE(cased.error) << cased.error.message();
    EXPECT_EQ(cased.way, RenameWay::CaseOnly);
    ExpectFolder({{"B.JPG", "b.jpg"}, {"b (2).jpg", "a.jpg"}}, relative);
}

TEST_F(OneFileRenameTest, ANameWithAnUnpairedSurrogate) {
    if (!folder.HoldsUnpairedSurrogates()) {
        GTEST_SKIP() << "this system cannot hold a name with an unpaired surrogate (Wine keeps "
                        "names as UTF-8 on the Unix side)";
    }
    const std::string lone = "lone-\xED\xA0\x80.jpg";
    Make({lone, "b.jpg"});
    UniqueFd fd = Open();
    RenameRoad road = tolvane::MakeRenameRoad(fd.get(), RoadRun{kToken, FolderCase::Unknown});
    const RenameOutcome outcome = RenameOneFile(road, lone, "b.jpg", nullptr);
    EXPECT_FALSE(outcome.error) << outcome.error.message();
    EXPECT_EQ(outcome.name, "b (2).jpg");
    const RenameOutcome back = RenameOneFile(road, "b (2).jpg", "x-\xED\xB8\x80.jpg", nullptr);
    EXPECT_FALSE(back.error) << back.error.message();
    ExpectFolder({{"b.jpg", "b.jpg"}, {"x-\xED\xB8\x80.jpg", lone}});
}

} // namespace
