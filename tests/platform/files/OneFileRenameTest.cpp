// The one-file rename of the file layer on real folders: what it returns, as data, by each road,
// and that it never shows a box (the shell words the outcome; see tests/platform/shell).
#include "platform/files/OneFileRename.h"

#include "platform/files/CollisionNames.h"
#include "platform/files/FolderCase.h"
#include "platform/files/FolderListing.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "platform/files/journal/Token.h"
#include "support/Boxes.h"
#include "support/Files.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using tolvane::FolderCase;
using tolvane::LeftBehind;
using tolvane::RenameStep;
using tolvane::RenameWay;
using tolvane::RoadKind;
using tolvane::RoadRun;
using tolvane::test::FolderFd;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::TempFolder;

namespace {

// Fails the listed steps with their errno, every time they come.
tolvane::RenameStepHook FailingSteps(std::vector<std::pair<RenameStep, int>> faults) {
    // The hook owns the list, since it outlives this call. It looks at the step alone and ignores
    // the descriptor and the name, so a listed step fails for the wanted name and for a numbered
    // one alike.
    return [faults = std::move(faults)](RenameStep step, int, const std::string&) {
        for (const auto& [failing, err] : faults) {
            if (failing == step) {
                // Two error codes are equal only if number and category both match, so this uses
                // the generic category, as the expected values do.
                return std::error_code(err, std::generic_category());
            }
        }
        // An empty code lets the step run for real.
        return std::error_code();
    };
}

// One row of the outcome table: a folder holding a.txt and the extra files, one rename of a.txt to
// the wanted name, then what the outcome and the folder must say.
struct OutcomeCase {
    const char* title;
    RoadKind kind;
    // Rows with faults also name their road, because a step can only fail on a road that takes it:
    // Link belongs to LinkThenUnlink, RenameOverReservation to CheckThenRename.
    std::vector<std::pair<RenameStep, int>> faults;
    std::vector<std::string> files; // besides a.txt
    std::string to;
    int err; // 0: renamed
    // Set on failure too: a numbered name that does not fit still reports Numbered, along with
    // ENAMETOOLONG.
    RenameWay way;
    std::string name;  // the name a.txt has afterwards
    // Filled in the row where the name that failed differs from the one asked for: b.txt was
    // wanted, "b (2).txt" was tried.
    std::string tried; // the outcome's tried name
    // TwoNames fills both of the names below, the old one first; Reservation fills only the first,
    // with the name of the empty file that stayed.
    LeftBehind left;
    std::string leftName;
    std::string leftSecondName;
    // Compared as an ordered list, so it must be in byte order: "b (2).txt" comes before "b.txt"
    // because a space sorts before a dot.
    std::vector<std::string> names; // the folder afterwards
};

// " (2)" adds 4 bytes, giving 259 where 255 is the usual limit of a name. Even giving up the whole
// stem "a" would leave 4 + 254 = 258, so no numbered name fits.
const std::string kLongExtension = "a." + std::string(253, 'e'); // 255 bytes, all extension

// The rows go from plain names to taken ones to failing steps. With UnlinkOld failing, b.txt has
// already been linked, so undoing the rename means unlinking b.txt; when UnlinkNew fails as well,
// both names remain and the outcome must name them.
const OutcomeCase kCases[] = {
    {"the wanted name",
     RoadKind::Auto,
     {},
     {},
     "b.txt",
     0,
     RenameWay::Direct,
     "b.txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"b.txt"}},
    {"trailing dots dropped",
     RoadKind::Auto,
     {},
     {},
     "b..",
     0,
     RenameWay::Direct,
     "b",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"b"}},
    {"the same name",
     RoadKind::Auto,
     {},
     {},
     "a.txt",
     0,
     RenameWay::SameName,
     "a.txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"a.txt"}},
    {"a name no file can have",
     RoadKind::Auto,
     {},
     {},
     "x/y",
     EINVAL,
     RenameWay::BadName,
     "a.txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"a.txt"}},
    {"taken: a numbered name",
     RoadKind::Auto,
     {},
     {"b.txt"},
     "b.txt",
     0,
     RenameWay::Numbered,
     "b (2).txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"b (2).txt", "b.txt"}},
    {"taken, and no room for a number",
     RoadKind::Auto,
     {},
     {kLongExtension},
     kLongExtension,
     ENAMETOOLONG,
     RenameWay::Numbered,
     "a.txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {kLongExtension, "a.txt"}},
    {"link refused: the reservation road renames",
     RoadKind::LinkThenUnlink,
     {{RenameStep::Link, EPERM}},
     {},
     "b.txt",
     0,
     RenameWay::Direct,
     "b.txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"b.txt"}},
    {"old name stays, the new one is taken away again",
     RoadKind::LinkThenUnlink,
     {{RenameStep::UnlinkOld, EPERM}},
     {},
     "b.txt",
     EPERM,
     RenameWay::Direct,
     "a.txt",
     "",
     LeftBehind::Nothing,
     "",
     "",
     {"a.txt"}},
    {"neither name goes: under two names",
     RoadKind::LinkThenUnlink,
     {{RenameStep::UnlinkOld, EPERM}, {RenameStep::UnlinkNew, EPERM}},
     {},
     "b.txt",
     EPERM,
     RenameWay::Direct,
     "a.txt",
     "",
     LeftBehind::TwoNames,
     "a.txt",
     "b.txt",
     {"a.txt", "b.txt"}},
    {"under two names while looking for a numbered name",
     RoadKind::LinkThenUnlink,
     {{RenameStep::UnlinkOld, EPERM}, {RenameStep::UnlinkNew, EPERM}},
     {"b.txt"},
     "b.txt",
     EPERM,
     RenameWay::Numbered,
     "a.txt",
     "b (2).txt",
     LeftBehind::TwoNames,
     "a.txt",
     "b (2).txt",
     {"a.txt", "b (2).txt", "b.txt"}},
    {"the reservation cannot be removed again",
     RoadKind::CheckThenRename,
     {{RenameStep::RenameOverReservation, EIO}, {RenameStep::RemoveReservation, EIO}},
     {},
     "b.txt",
     EIO,
     RenameWay::Direct,
     "a.txt",
     "",
     LeftBehind::Reservation,
     "b.txt",
     "",
     {"a.txt", "b.txt"}},
};

TEST(OneFileRenameTest, SaysWhatItDidAndShowsNothing) {
    // Outlives every row, so that a box shown by any of the renames is still recorded at the end.
    ScopedMessageBoxes boxes;
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const OutcomeCase& c) {
        TempFolder folder;
        folder.write("a.txt");
        // Each file's content names the file it was written as, which is how the last check of the
        // row tells a.txt from a file that was there before.
        for (const std::string& name : c.files) {
            folder.write(name);
        }
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        tolvane::RenameRoad road(fd.get(), c.kind, FailingSteps(c.faults));
        // A new memo for each row, so that names found taken in one folder do not steer the
        // numbering in the next.
        tolvane::CollisionMemo memo;
        tolvane::RenameOutcome outcome = tolvane::RenameOneFile(road, "a.txt", c.to, &memo);
        EXPECT_EQ(outcome.error,
                  c.err != 0 ? std::error_code(c.err, std::generic_category()) : std::error_code());
        EXPECT_EQ(outcome.way, c.way);
        EXPECT_EQ(outcome.name, c.name);
        EXPECT_EQ(outcome.tried, c.tried);
        EXPECT_FALSE(outcome.bStranded);
        EXPECT_EQ(outcome.left.what, c.left);
        EXPECT_EQ(outcome.left.name, c.leftName);
        EXPECT_EQ(outcome.left.secondName, c.leftSecondName);
        // The full listing is compared, so a forgotten reservation or temporary file fails the row
        // even if the outcome looks right.
        EXPECT_EQ(folder.names(), c.names);
        // Holds for failed renames as well: the name reported must lead to the original content,
        // not to an empty reservation.
        EXPECT_EQ(folder.read(c.name), "content of a.txt");
    };
    for (const OutcomeCase& c : kCases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
    // The message is evaluated only when the check fails, that is when there is a box, so front()
    // is not called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// Pins the order of the checks: ".." is refused as a bad name even though the folder is unusable
// too, while b.txt passes the name check and gets the folder's error.
TEST(OneFileRenameTest, AFolderThatCannotBeOpenedIsToldAfterTheNames) {
    TempFolder folder;
    // Nothing creates "missing", so the open fails; the road keeps that error and both rows below
    // use the same road.
    tolvane::RenameRoad road = tolvane::RenameRoad::OnFolder(CString(folder.file("missing")));
    EXPECT_EQ(road.OpenError(), std::errc::no_such_file_or_directory);
    struct Case {
        const char* to;
        RenameWay way;
        std::errc error;
    };
    for (const Case& c :
         {Case{"b.txt", RenameWay::FolderUnusable, std::errc::no_such_file_or_directory},
          Case{"..", RenameWay::BadName, std::errc::invalid_argument}}) {
        SCOPED_TRACE(c.to);
        // The memo is optional; here none is passed.
        tolvane::RenameOutcome outcome = tolvane::RenameOneFile(road, "a.txt", c.to, nullptr);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.way, c.way);
        EXPECT_EQ(outcome.name, "a.txt");
    }
}

TEST(OneFileRenameTest, TheMemoLearnsOfTheNamesFilesLeave) {
    // A file leaves "x (2).txt", which the memo had found taken: the next file that wants
    // "x.txt" is given that number again, as the plain search would.
    TempFolder folder;
    for (const char* name : {"x.txt", "x (2).txt", "a.1", "a.2"}) {
        folder.write(name);
    }
    FolderFd fd(folder.path());
    ASSERT_GE(fd.get(), 0);
    tolvane::RenameRoad road(fd.get(), RoadKind::Auto);
    // One memo serves all three renames. A new one for each step would have nothing out of date in
    // it, and the test would prove nothing.
    tolvane::CollisionMemo memo;
    struct Step {
        const char* from;
        const char* to;
        const char* expected;
    };
    // The first step finds x.txt and x (2).txt taken and gets 3. The second frees number 2. The
    // third must then get 2; a memo that only counted upwards would go on to 4.
    for (const Step& s : {Step{"a.1", "x.txt", "x (3).txt"}, Step{"x (2).txt", "y.txt", "y.txt"},
                          Step{"a.2", "x.txt", "x (2).txt"}}) {
        SCOPED_TRACE(s.from);
        tolvane::RenameOutcome outcome = tolvane::RenameOneFile(road, s.from, s.to, &memo);
        EXPECT_EQ(outcome.error, std::error_code());
        EXPECT_EQ(outcome.name, s.expected);
    }
}

// ---- The road on its own, and the factory the program's renames take their road from. ----

TEST(RenameRoadTest, EveryRoadRefusesATakenName) {
    // The same expectations for each kind of road, whether it links, reserves or is left to
    // choose.
    for (RoadKind kind : {RoadKind::Auto, RoadKind::LinkThenUnlink, RoadKind::CheckThenRename}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempFolder folder;
        folder.write("a.txt");
        folder.write("b.txt");
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        tolvane::RenameRoad road(fd.get(), kind);
        tolvane::RoadOutcome outcome = road.RenameNoReplace("a.txt", "b.txt");
        EXPECT_EQ(outcome.error, std::errc::file_exists);
        // A refusal must leave nothing to tidy: no second name and no reservation.
        EXPECT_FALSE(outcome.left);
        EXPECT_EQ(folder.read("a.txt"), "content of a.txt");
        EXPECT_EQ(folder.read("b.txt"), "content of b.txt");
        // The same road goes on working after a refusal, this time with a free name.
        EXPECT_EQ(road.RenameNoReplace("a.txt", "c.txt").error, std::error_code());
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"b.txt", "c.txt"}));
    }
}

TEST(RenameRoadTest, TheFactoryChoosesTheRoadOfEveryRename) {
    TempFolder folder;
    folder.write("a.txt");
    FolderFd fd(folder.path());
    ASSERT_GE(fd.get(), 0);
    // Declared before the factory is set, because the hook keeps a reference to it.
    std::vector<RenameStep> steps;
    // The factory stays in force for later roads until it is set again, so it is installed after
    // the ASSERT_ above: an early return there cannot leave it behind for other tests.
    tolvane::SetRenameRoadFactory([&](int dirFd) {
        return tolvane::RenameRoad(dirFd, RoadKind::CheckThenRename,
                                   [&](RenameStep step, int, const std::string&) {
                                       steps.push_back(step);
                                       return std::error_code();
                                   });
    });
    {
        tolvane::RenameRoad made = tolvane::MakeRenameRoad(fd.get());
        EXPECT_EQ(made.Kind(), RoadKind::CheckThenRename);
        EXPECT_EQ(made.RenameNoReplace("a.txt", "b.txt").error, std::error_code());
        // The second way to get a road, by path instead of by descriptor, must go through the
        // factory too; its two steps show up in the list below.
        tolvane::RenameRoad opened = tolvane::RenameRoad::OnFolder(folder.cpath());
        EXPECT_EQ(opened.OpenError(), std::error_code());
        EXPECT_EQ(opened.RenameNoReplace("b.txt", "c.txt").error, std::error_code());
    }
    // An empty factory brings back the default. It is cleared before the checks and before the
    // local list that its hooks refer to goes away.
    tolvane::SetRenameRoadFactory({});
    // Two renames of two steps each: a to b through the first road, b to c through the second.
    EXPECT_EQ(steps,
              (std::vector<RenameStep>{RenameStep::Reserve, RenameStep::RenameOverReservation,
                                       RenameStep::Reserve, RenameStep::RenameOverReservation}));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"c.txt"}));
    EXPECT_EQ(tolvane::MakeRenameRoad(fd.get()).Kind(), RoadKind::Auto);
}

TEST(RenameRoadTest, CarriesTheRunsTokenOrAFreshOne) {
    TempFolder folder;
    FolderFd fd(folder.path());
    ASSERT_GE(fd.get(), 0);
    const std::string token = "0123456789abcdef0123456789abcdef";
    // The run's token and folder case are handed in together, and the road must report both
    // unchanged.
    tolvane::RenameRoad given(fd.get(), RoadKind::Auto, {}, RoadRun{token, FolderCase::Sensitive});
    EXPECT_EQ(given.token(), token);
    EXPECT_EQ(given.Case(), FolderCase::Sensitive);
    // Its temporary names carry it, counted within the road.
    EXPECT_EQ(given.NextTemporaryName("a.JPG"), tolvane::MakeTemporaryName("a.JPG", token, 1));
    // The count goes up with each name asked for, whatever the original: 1 for a.JPG, then 2 for
    // b.JPG. Roads sharing a token each count from 1.
    EXPECT_EQ(given.NextTemporaryName("b.JPG"), tolvane::MakeTemporaryName("b.JPG", token, 2));
    // With no run given, each road makes a token of its own, so the two must differ, and the
    // folder's case stays Unknown.
    tolvane::RenameRoad fresh(fd.get(), RoadKind::Auto);
    tolvane::RenameRoad another(fd.get(), RoadKind::Auto);
    EXPECT_TRUE(tolvane::journal::IsRunToken(fresh.token())) << fresh.token();
    EXPECT_NE(fresh.token(), another.token());
    EXPECT_EQ(fresh.Case(), FolderCase::Unknown);
    EXPECT_EQ(fresh.NextTemporaryName("a.JPG"),
              tolvane::MakeTemporaryName("a.JPG", fresh.token(), 1));
    // A road the test seam makes serves the run it was asked for all the same.
    tolvane::SetRenameRoadFactory(
        [](int dirFd) { return tolvane::RenameRoad(dirFd, RoadKind::CheckThenRename); });
    // The factory is given only the descriptor and builds a road without a run, so the token and
    // the case checked below must have been put on the road after the factory returned it.
    tolvane::RenameRoad made =
        tolvane::MakeRenameRoad(fd.get(), RoadRun{token, FolderCase::Insensitive});
    tolvane::RenameRoad madeFresh = tolvane::MakeRenameRoad(fd.get());
    tolvane::SetRenameRoadFactory({});
    EXPECT_EQ(made.Kind(), RoadKind::CheckThenRename);
    EXPECT_EQ(made.token(), token);
    EXPECT_EQ(made.Case(), FolderCase::Insensitive);
    EXPECT_TRUE(tolvane::journal::IsRunToken(madeFresh.token())) << madeFresh.token();
    EXPECT_EQ(madeFresh.Case(), FolderCase::Unknown);
}

// First probes the folder directly to confirm the expected answer, then checks that a road made
// from a listing carries the same one.
TEST(RenameRoadTest, TheRoadForAFolderTakesThePlansProbeOfItsCase) {
    struct Case {
        const char* title;
        std::vector<std::string> files;
        FolderCase expected;
    };
    // Only a name with a letter can be looked up in another case. "001" reads the same either way,
    // so it proves nothing and the answer stays Unknown.
    const Case cases[] = {
        {"a name with a letter, found under no other case",
         {"001", "a.jpg"},
         FolderCase::Sensitive},
        {"no name with a letter", {"001", "002"}, FolderCase::Unknown},
        {"an empty folder", {}, FolderCase::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        for (const std::string& name : c.files) {
            folder.write(name);
        }
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        std::vector<std::string> names = c.files;
        // The two entries that a raw folder listing also holds; they have no letters and must not
        // change the answer.
        names.insert(names.end(), {".", ".."});
        ASSERT_EQ(tolvane::ProbeFolderCase(fd.get(), names), c.expected);
        const std::string token = "fedcba9876543210fedcba9876543210";
        // The road is made from the run's listing, which has read the folder already.
        tolvane::FolderListing listing;
        ASSERT_FALSE(listing.Open(CString(folder.path())));
        tolvane::RenameRoad road = tolvane::MakeRoadForFolder(listing, token);
        EXPECT_EQ(road.Case(), c.expected);
        EXPECT_EQ(road.token(), token);
        EXPECT_EQ(road.Kind(), RoadKind::Auto);
        // An empty token asks for a fresh one; it is not carried as it stands.
        EXPECT_TRUE(tolvane::journal::IsRunToken(
            tolvane::MakeRoadForFolder(listing, std::string()).token()));
    }
}

// Turns a step into text, so that a failed comparison shows a readable list of steps.
std::string StepName(RenameStep step) {
    const std::pair<RenameStep, const char*> kNames[] = {
        {RenameStep::Link, "Link"},
        {RenameStep::UnlinkOld, "UnlinkOld"},
        {RenameStep::UnlinkNew, "UnlinkNew"},
        {RenameStep::Reserve, "Reserve"},
        {RenameStep::RenameOverReservation, "RenameOverReservation"},
        {RenameStep::RemoveReservation, "RemoveReservation"},
    };
    for (const auto& [known, pszName] : kNames) {
        if (known == step) {
            return pszName;
        }
    }
    // A step missing from the table gives "?", which matches no expected row and so fails the test
    // that met it.
    return "?";
}

// The steps a change of case takes by the folder's case as the plan decided it, on the
// reservation road, whose every step the hook sees: "temp" for a temporary name of the road's
// token. The folder tells case apart; a road told otherwise still never replaces a name.
struct CaseDecisionCase {
    const char* title;
    // What the road is told, which may differ from the real folder: the Insensitive rows run on a
    // folder that does tell case apart.
    FolderCase folderCase;
    // Hard links, so the other spelling is the same file as a.JPG and comparing the files cannot
    // show whether it is an entry of its own.
    std::vector<std::string> links; // second names of a.JPG
    std::string to;
    std::vector<std::string> steps;
    RenameWay way;
    std::string name;
};

// Steps are noted before they run, so a Reserve with no rename after it is one that found the name
// taken. In the last row the file is already at "temp" when A.jpg proves taken; it goes back to
// a.JPG before the numbered name is looked for.
const CaseDecisionCase kCaseDecisions[] = {
    {"ignoring case: straight through the temporary name, the wanted name never tried first",
     FolderCase::Insensitive,
     {},
     "a.jpg",
     {"Reserve temp", "RenameOverReservation temp", "Reserve a.jpg", "RenameOverReservation a.jpg"},
     RenameWay::CaseOnly,
     "a.jpg"},
    {"telling case apart: an ordinary rename",
     FolderCase::Sensitive,
     {},
     "a.jpg",
     {"Reserve a.jpg", "RenameOverReservation a.jpg"},
     RenameWay::Direct,
     "a.jpg"},
    {"unknown: the direct rename first, as ever",
     FolderCase::Unknown,
     {},
     "a.jpg",
     {"Reserve a.jpg", "RenameOverReservation a.jpg"},
     RenameWay::Direct,
     "a.jpg"},
    {"telling case apart: the other spelling taken is a taken name, with no temporary name",
     FolderCase::Sensitive,
     {"A.jpg"},
     "A.jpg",
     {"Reserve A.jpg", "Reserve A (2).jpg", "RenameOverReservation A (2).jpg"},
     RenameWay::Numbered,
     "A (2).jpg"},
    {"unknown: the other spelling is asked after, and turns out to be an entry of its own",
     FolderCase::Unknown,
     {"A.jpg"},
     "A.jpg",
     {"Reserve A.jpg", "Reserve temp", "RenameOverReservation temp", "Reserve a.JPG",
      "RenameOverReservation a.JPG", "Reserve A (2).jpg", "RenameOverReservation A (2).jpg"},
     RenameWay::Numbered,
     "A (2).jpg"},
    {"ignoring case: the step to the wanted name finds it taken, and the file goes back",
     FolderCase::Insensitive,
     {"A.jpg"},
     "A.jpg",
     {"Reserve temp", "RenameOverReservation temp", "Reserve A.jpg", "Reserve a.JPG",
      "RenameOverReservation a.JPG", "Reserve A (2).jpg", "RenameOverReservation A (2).jpg"},
     RenameWay::Numbered,
     "A (2).jpg"},
};

TEST(OneFileRenameTest, AChangeOfCaseTakesTheRoadTheFoldersCaseCallsFor) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    for (const CaseDecisionCase& c : kCaseDecisions) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        folder.write("a.JPG");
        for (const std::string& name : c.links) {
            ASSERT_EQ(link(folder.file("a.JPG").c_str(), folder.file(name).c_str()), 0);
        }
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        std::vector<std::string> steps;
        tolvane::RenameRoad road(
            fd.get(), RoadKind::CheckThenRename,
            [&](RenameStep step, int, const std::string& name) {
                // Temporary names are recognised by the run's token and noted as "temp", so the
                // table does not depend on how they are spelled.
                const bool bOurs = tolvane::OriginalOfTemporaryName(name, token).has_value();
                steps.push_back(StepName(step) + " " + (bOurs ? "temp" : name));
                return std::error_code();
            },
            RoadRun{token, c.folderCase});
        // No memo, so the steps listed are those of a search that starts from nothing.
        tolvane::RenameOutcome outcome = tolvane::RenameOneFile(road, "a.JPG", c.to, nullptr);
        EXPECT_EQ(outcome.error, std::error_code());
        EXPECT_EQ(outcome.way, c.way);
        EXPECT_EQ(outcome.name, c.name);
        EXPECT_EQ(steps, c.steps);
        // The links share this content, so it alone cannot tell A.jpg from A (2).jpg; the listing
        // below settles which names exist.
        EXPECT_EQ(folder.read(c.name), "content of a.JPG");
        // The links must all survive and a.JPG must be gone. Sorted, since the new name may belong
        // before a link: "A (2).jpg" comes before "A.jpg".
        std::vector<std::string> expected = c.links;
        expected.push_back(c.name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.names(), expected);
    }
}

// A folder whose road takes the step to a name that differs in case alone and keeps the old case
// says operation_not_supported with nothing touched (as Wine does): where nobody told the road
// the folder's case, the change then goes through the temporary name. Any other rename refused
// so stays refused.
TEST(OneFileRenameTest, AFolderThatKeepsTheCaseInPlaceGoesThroughTheTemporaryName) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* to;
        std::vector<std::string> steps;
        RenameWay way;
        std::errc error; // std::errc{}: renamed
        std::string name;
    };
    const Case cases[] = {
        {"a.jpg",
         {"Reserve a.jpg", "Reserve temp", "RenameOverReservation temp", "Reserve a.jpg",
          "RenameOverReservation a.jpg"},
         RenameWay::CaseOnly,
         {},
         "a.jpg"},
        {"b.jpg",
         {"Reserve b.jpg"},
         RenameWay::Direct,
         std::errc::operation_not_supported,
         "a.JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        TempFolder folder;
        folder.write("a.JPG");
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        std::vector<std::string> steps;
        bool bRefused = false;
        tolvane::RenameRoad road(
            fd.get(), RoadKind::CheckThenRename,
            [&](RenameStep step, int, const std::string& name) {
                const bool bOurs = tolvane::OriginalOfTemporaryName(name, token).has_value();
                steps.push_back(StepName(step) + " " + (bOurs ? "temp" : name));
                if (step == RenameStep::Reserve && !bOurs && !bRefused) {
                    bRefused = true; // the first step to the wanted name only
                    return std::make_error_code(std::errc::operation_not_supported);
                }
                return std::error_code();
            },
            RoadRun{token, FolderCase::Unknown});
        tolvane::RenameOutcome outcome = tolvane::RenameOneFile(road, "a.JPG", c.to, nullptr);
        if (c.error == std::errc{}) {
            EXPECT_FALSE(outcome.error) << outcome.error.message();
        } else {
            EXPECT_EQ(outcome.error, c.error);
        }
        EXPECT_EQ(outcome.way, c.way);
        EXPECT_EQ(outcome.name, c.name);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(folder.names(), std::vector<std::string>{c.name});
        EXPECT_EQ(folder.read(c.name), "content of a.JPG");
    }
}

// What the hook after each step sees: the step, what it returned, and the folder as the step
// left it, before anything else is done (a reservation made and its line not written yet).
struct StepDoneCase {
    const char* title;
    RoadKind kind;
    // Such a step is absent from the list below, as the hook after a step is not called for one
    // that was stopped beforehand.
    std::vector<std::pair<RenameStep, int>> faults; // failed before they run
    std::vector<std::string> seen;                  // "step: what the name holds then", in order
};

// "empty" right after Reserve shows that the reservation is a real, empty file, which the next
// step then replaces or removes.
const StepDoneCase kStepDoneCases[] = {
    {"a reservation, then the rename over it",
     RoadKind::CheckThenRename,
     {},
     {"Reserve b.txt: empty", "RenameOverReservation b.txt: content of a.txt"}},
    {"a rename over the reservation that fails, then the reservation removed",
     RoadKind::CheckThenRename,
     {{RenameStep::RenameOverReservation, EIO}},
     {"Reserve b.txt: empty", "RemoveReservation b.txt: gone"}},
    {"a link, then the old name removed",
     RoadKind::LinkThenUnlink,
     {},
     {"Link b.txt: content of a.txt", "UnlinkOld a.txt: gone"}},
};

TEST(RenameRoadTest, TheHookAfterEachStepSeesTheFolderAsTheStepLeftIt) {
    for (const StepDoneCase& c : kStepDoneCases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        folder.write("a.txt");
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        std::vector<std::string> seen;
        // The hook is set on a road that is then returned by value, so this also checks that it
        // survives the handover to the caller.
        tolvane::SetRenameRoadFactory([&](int dirFd) {
            tolvane::RenameRoad road(dirFd, c.kind, FailingSteps(c.faults));
            road.SetStepDoneHook(
                [&](RenameStep step, int, const std::string& name, std::error_code result) {
                    // The failing step in the table never reaches this hook, so each result seen
                    // here is a success.
                    EXPECT_EQ(result, std::error_code()) << StepName(step);
                    // Existence is asked first: a missing file and an empty one would otherwise
                    // both give an empty string.
                    const bool bThere = access(folder.file(name).c_str(), F_OK) == 0;
                    const std::string content = bThere ? folder.read(name) : std::string();
                    seen.push_back(StepName(step) + " " + name + ": " +
                                   (!bThere           ? "gone"
                                    : content.empty() ? "empty"
                                                      : content));
                });
            return road;
        });
        // Made through the factory, as the program makes it: the hook goes with the road.
        tolvane::RenameRoad road = tolvane::MakeRenameRoad(fd.get());
        // The road already made keeps its hooks. The factory refers to this row's locals, so it
        // must not outlive the row.
        tolvane::SetRenameRoadFactory({});
        // The outcome is not checked, because one row fails on purpose; only the steps matter
        // here.
        road.RenameNoReplace("a.txt", "b.txt");
        EXPECT_EQ(seen, c.seen);
    }
}

} // namespace
