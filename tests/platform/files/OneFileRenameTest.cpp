// The one-file rename of the file layer on real folders: what it returns, as data, by each road,
// and that it never shows a box (the shell words the outcome; see tests/platform/shell).
#include "platform/files/OneFileRename.h"

#include "platform/files/CollisionNames.h"
#include "platform/files/RenameRoad.h"
#include "support/Boxes.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using tolvane::LeftBehind;
using tolvane::RenameStep;
using tolvane::RenameWay;
using tolvane::RoadKind;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::TempFolder;

namespace {

// An open descriptor of a folder, closed with the object.
class FolderFd {
public:
    explicit FolderFd(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderFd() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Fails the listed steps with their errno, every time they come.
tolvane::RenameStepHook FailingSteps(std::vector<std::pair<RenameStep, int>> faults) {
    return [faults = std::move(faults)](RenameStep step, int, const std::string&) {
        for (const auto& [failing, err] : faults) {
            if (failing == step) {
                return std::error_code(err, std::generic_category());
            }
        }
        return std::error_code();
    };
}

struct OutcomeCase {
    const char* title;
    RoadKind kind;
    std::vector<std::pair<RenameStep, int>> faults;
    std::vector<std::string> files; // besides a.txt
    std::string to;
    int err; // 0: renamed
    RenameWay way;
    std::string name;  // the name a.txt has afterwards
    std::string tried; // the outcome's tried name
    LeftBehind left;
    std::string leftName;
    std::string leftSecondName;
    std::vector<std::string> names; // the folder afterwards
};

const std::string kLongExtension = "a." + std::string(253, 'e'); // 255 bytes, all extension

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
    ScopedMessageBoxes boxes;
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const OutcomeCase& c) {
        TempFolder folder;
        folder.write("a.txt");
        for (const std::string& name : c.files) {
            folder.write(name);
        }
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        tolvane::RenameRoad road(fd.get(), c.kind, FailingSteps(c.faults));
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
        EXPECT_EQ(folder.names(), c.names);
        EXPECT_EQ(folder.read(c.name), "content of a.txt");
    };
    for (const OutcomeCase& c : kCases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST(OneFileRenameTest, AFolderThatCannotBeOpenedIsToldAfterTheNames) {
    TempFolder folder;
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
    tolvane::CollisionMemo memo;
    struct Step {
        const char* from;
        const char* to;
        const char* expected;
    };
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
        EXPECT_FALSE(outcome.left);
        EXPECT_EQ(folder.read("a.txt"), "content of a.txt");
        EXPECT_EQ(folder.read("b.txt"), "content of b.txt");
        EXPECT_EQ(road.RenameNoReplace("a.txt", "c.txt").error, std::error_code());
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"b.txt", "c.txt"}));
    }
}

TEST(RenameRoadTest, TheFactoryChoosesTheRoadOfEveryRename) {
    TempFolder folder;
    folder.write("a.txt");
    FolderFd fd(folder.path());
    ASSERT_GE(fd.get(), 0);
    std::vector<RenameStep> steps;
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
        tolvane::RenameRoad opened = tolvane::RenameRoad::OnFolder(folder.cpath());
        EXPECT_EQ(opened.OpenError(), std::error_code());
        EXPECT_EQ(opened.RenameNoReplace("b.txt", "c.txt").error, std::error_code());
    }
    tolvane::SetRenameRoadFactory({});
    EXPECT_EQ(steps,
              (std::vector<RenameStep>{RenameStep::Reserve, RenameStep::RenameOverReservation,
                                       RenameStep::Reserve, RenameStep::RenameOverReservation}));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"c.txt"}));
    EXPECT_EQ(tolvane::MakeRenameRoad(fd.get()).Kind(), RoadKind::Auto);
}

} // namespace
