// An open folder and the calls on one entry of it, on real folders of Wine's drive C:: what is
// there, what goes, what a small file holds, and the folder's own path, each with the cases that
// fail, and every entry of the folder checked afterwards.
#include "platform/files/OpenedFolder.h"

#include "EntryMaker.h"
#include "ScratchFolder.h"
#include "platform/Types.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tolvane {
namespace {

using test::ScratchFolder;

std::error_code Errc(std::errc e) {
    return std::make_error_code(e);
}

TEST(OpenedFolderTest, OpensAFolderAndTellsWhyNot) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Write("file", "file"));
    struct Case {
        std::string path;
        std::error_code err; // compared as a condition: Windows' own codes
    } cases[] = {
        {folder.Path(), {}},
        {folder.Path() + "\\", {}},
        {folder / "missing", Errc(std::errc::no_such_file_or_directory)},
        {folder / "file", Errc(std::errc::not_a_directory)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OpenedFolder opened(c.path);
        if (c.err) {
            EXPECT_EQ(opened.error(), c.err.default_error_condition());
        } else {
            EXPECT_FALSE(opened.error()) << opened.error().message();
        }
        EXPECT_EQ(opened.fd() >= 0, !c.err);
        opened.Close();
        EXPECT_EQ(opened.fd(), -1);
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"file"}));
}

TEST(OpenedFolderTest, SaysWhatIsThereAndRemovesFilesOnly) {
    ScratchFolder folder;
    for (const char* name : {"file.jpg", "hidden.jpg", "readonly.jpg", "keep.jpg"}) {
        ASSERT_TRUE(folder.Write(name, name));
    }
    ASSERT_TRUE(folder.SetAttributes("hidden.jpg", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(folder.SetAttributes("readonly.jpg", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(folder.MakeFolder("sub"));
    ASSERT_TRUE(folder.Write("sub\\inside.jpg", "inside.jpg"));
    OpenedFolder opened(folder.Path());
    ASSERT_GE(opened.fd(), 0);
    struct Case {
        const char* name;
        bool bThere;
        std::errc removed; // what RemoveEntry gives, std::errc() for nothing
        bool bGone;        // afterwards
    } cases[] = {
        {"file.jpg", true, std::errc(), true},
        {"hidden.jpg", true, std::errc(), true},
        // Windows keeps a read-only file from being removed, where Linux asks the folder only.
        {"readonly.jpg", true, std::errc::permission_denied, false},
        {"sub", true, std::errc::is_a_directory, false},
        {"missing.jpg", false, std::errc::no_such_file_or_directory, true},
        // Names that are no entry of the folder reach no other file.
        {"..", false, std::errc::invalid_argument, true},
        {"sub\\inside.jpg", false, std::errc::invalid_argument, true},
        {"sub/inside.jpg", false, std::errc::invalid_argument, true},
        {"", false, std::errc::invalid_argument, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasEntry(opened.fd(), c.name), c.bThere);
        const std::error_code removed = RemoveEntry(opened.fd(), c.name);
        if (c.removed == std::errc()) {
            EXPECT_FALSE(removed) << removed.message();
        } else {
            EXPECT_EQ(removed, c.removed) << removed.message();
        }
        EXPECT_EQ(!HasEntry(opened.fd(), c.name), c.bGone);
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"keep.jpg", "readonly.jpg", "sub"}));
    EXPECT_EQ(folder.Names("sub"), (std::vector<std::string>{"inside.jpg"}));
    EXPECT_EQ(folder.Read("keep.jpg"), "keep.jpg");
    EXPECT_EQ(folder.Read("readonly.jpg"), "readonly.jpg");
    EXPECT_EQ(folder.Read("sub\\inside.jpg"), "inside.jpg");
    ASSERT_TRUE(folder.SetAttributes("readonly.jpg",
                                     FILE_ATTRIBUTE_NORMAL)); // so that the scratch folder goes
}

TEST(OpenedFolderTest, RemovingALinkLeavesWhatItLeadsTo) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Write("target.jpg", "target.jpg"));
    ASSERT_TRUE(folder.MakeFolder("sub"));
    for (const auto& [link, target, bFolder] :
         {std::tuple{"link.jpg", "target.jpg", false}, std::tuple{"dangling.jpg", "nowhere", false},
          std::tuple{"link-to-sub", "sub", true}}) {
        const unsigned long nError = test::MakeSymbolicLink(folder / link, target, bFolder);
        if (nError != 0) {
            GTEST_SKIP() << "this system makes no symbolic link (error " << nError << ")";
        }
    }
    OpenedFolder opened(folder.Path());
    ASSERT_GE(opened.fd(), 0);
    EXPECT_TRUE(HasEntry(opened.fd(), "dangling.jpg")); // there, wherever it points
    EXPECT_FALSE(RemoveEntry(opened.fd(), "link.jpg"));
    EXPECT_FALSE(RemoveEntry(opened.fd(), "dangling.jpg"));
    // A link to a folder is a folder on Windows: never removed.
    EXPECT_EQ(RemoveEntry(opened.fd(), "link-to-sub"), std::errc::is_a_directory);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link-to-sub", "sub", "target.jpg"}));
    EXPECT_EQ(folder.Read("target.jpg"), "target.jpg");
}

TEST(OpenedFolderTest, ReadsASmallPlainFileOnly) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Write("line", "one line\n"));
    ASSERT_TRUE(folder.Write("empty", ""));
    ASSERT_TRUE(folder.Write("limit", std::string(16, 'x')));
    ASSERT_TRUE(folder.Write("below", std::string(15, 'x')));
    ASSERT_TRUE(folder.Write("hidden", "hidden\n"));
    ASSERT_TRUE(folder.SetAttributes("hidden", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(folder.MakeFolder("sub"));
    const bool bLinks = test::MakeSymbolicLink(folder / "link", "line", false) == 0;
    OpenedFolder opened(folder.Path());
    ASSERT_GE(opened.fd(), 0);
    struct Case {
        const char* name;
        std::errc err; // std::errc() for none
        std::string content;
    };
    std::vector<Case> cases = {
        {"line", std::errc(), "one line\n"},
        {"empty", std::errc(), ""},
        {"below", std::errc(), std::string(15, 'x')},
        {"hidden", std::errc(), "hidden\n"},
        {"limit", std::errc::file_too_large, ""},
        {"sub", std::errc::invalid_argument, ""},
        {"missing", std::errc::no_such_file_or_directory, ""},
        {"..", std::errc::invalid_argument, ""},
        {"sub\\..\\line", std::errc::invalid_argument, ""},
    };
    if (bLinks) {
        cases.push_back({"link", std::errc::too_many_symbolic_link_levels, ""}); // never followed
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = "left from before";
        const std::error_code err = ReadSmallFile(opened.fd(), c.name, 16, &content);
        if (c.err == std::errc()) {
            EXPECT_FALSE(err) << err.message();
        } else {
            EXPECT_EQ(err, c.err) << err.message();
        }
        EXPECT_EQ(content, c.content);
    }
    std::vector<std::string> expected = {"below", "empty", "hidden", "limit", "line", "sub"};
    if (bLinks) {
        expected.insert(expected.begin() + 5, "link");
    }
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(folder.Read("line"), "one line\n");
    EXPECT_EQ(folder.Read("limit"), std::string(16, 'x'));
}

// The path a user would read, which opens the very folder again.
void ExpectPathOpensTheFolder(const std::string& path, const std::string& marker) {
    OpenedFolder again(path);
    ASSERT_GE(again.fd(), 0) << path << ": " << again.error().message();
    EXPECT_TRUE(HasEntry(again.fd(), marker)) << path;
}

TEST(OpenedFolderTest, KnowsItsPathInTheFormAUserReads) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.MakeFolder("Photos"));
    ASSERT_TRUE(folder.MakeFolder("Photos\\Trip"));
    ASSERT_TRUE(folder.Write("Photos\\Trip\\marker", "trip"));
    OpenedFolder opened(folder / "Photos\\Trip");
    ASSERT_GE(opened.fd(), 0);
    std::string path = "left from before";
    EXPECT_FALSE(PathOfOpenFolder(opened.fd(), &path));
    EXPECT_EQ(path, folder / "Photos\\Trip");
    ExpectPathOpensTheFolder(path, "marker");

    // Typed in another case, through "..", with "/": the path is the folder's own spelling.
    OpenedFolder retyped(folder / "PHOTOS\\x\\..\\trip/");
    ASSERT_GE(retyped.fd(), 0);
    EXPECT_FALSE(PathOfOpenFolder(retyped.fd(), &path));
    EXPECT_EQ(path, folder / "Photos\\Trip");

    // A drive's root keeps its "\".
    OpenedFolder root("C:\\");
    ASSERT_GE(root.fd(), 0);
    EXPECT_FALSE(PathOfOpenFolder(root.fd(), &path));
    EXPECT_TRUE(path == "C:\\" || path == "c:\\") << path;
}

struct PathFormCase {
    const char* title;
    std::string relative; // of the scratch folder, made before
    bool bExtended;       // whether PathOfOpenFolder must give the extended form
};

// Opens the folder by its extended path and checks the form of the path it has, and that the
// path opens it again; skips, saying why, where Wine cannot open or tell such a path.
void ExpectPathForm(const ScratchFolder& folder, const PathFormCase& c) {
    ASSERT_TRUE(folder.Write(c.relative + "\\marker", c.title));
    OpenedFolder opened("\\\\?\\" + (folder / c.relative));
    if (opened.fd() < 0 && test::RunsUnderWine()) {
        // Windows reads an extended path as it stands; Wine does not find such a folder by it.
        GTEST_SKIP() << "Wine cannot open the folder by its extended path: " << c.title;
    }
    ASSERT_GE(opened.fd(), 0) << opened.error().message();
    std::string path;
    const std::error_code error = PathOfOpenFolder(opened.fd(), &path);
    if (error == std::errc::value_too_large && test::RunsUnderWine()) {
        // Wine's GetFinalPathNameByHandleW answers ERROR_MORE_DATA past MAX_PATH.
        GTEST_SKIP() << "Wine cannot tell the path of an open folder past MAX_PATH";
    }
    EXPECT_FALSE(error) << error.message();
    const char last = c.relative.back();
    if (test::RunsUnderWine() && (last == '.' || last == ' ') &&
        path == folder / c.relative.substr(0, c.relative.size() - 1)) {
        // Windows names the folder as it is; Wine's GetFinalPathNameByHandleW drops the end.
        GTEST_SKIP() << "Wine tells the path of a folder without its trailing dot or space";
    }
    EXPECT_EQ(path, c.bExtended ? "\\\\?\\" + (folder / c.relative) : folder / c.relative);
    ExpectPathOpensTheFolder(path, "marker");
    EXPECT_EQ(folder.Read(c.relative + "\\marker"), c.title);
}

TEST(OpenedFolderTest, TheExtendedFormPastMaxPath) {
    ScratchFolder folder;
    std::string deep;
    for (int i = 0; i < 12; ++i) {
        deep += (i ? "\\" : "") + std::string("a-folder-whose-name-is-long-") + std::to_string(i);
        ASSERT_TRUE(folder.MakeFolder(deep)) << deep;
    }
    ASSERT_GT((folder / deep).size(), 260u);
    ExpectPathForm(folder, {"past MAX_PATH", deep, true});
}

TEST(OpenedFolderTest, TheExtendedFormWhereWin32WouldReadAnotherName) {
    // Win32 drops a name's last dot or space from a plain path, and reads CON as the console:
    // only the extended form names these folders.
    const PathFormCase cases[] = {
        {"a device's name", "con", true},
        {"a device's name with an extension", "aux.photos", true},
        {"a name like a device's", "console", false},
        {"dots inside", "v1.2.photos", false},
    };
    ScratchFolder folder;
    for (const PathFormCase& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(folder.MakeFolder(c.relative));
        ExpectPathForm(folder, c);
    }
}

TEST(OpenedFolderTest, TheExtendedFormWhereWin32WouldDropTheEnd) {
    const PathFormCase cases[] = {
        {"a trailing dot", "ends with a dot.", true},
        {"a trailing space", "ends with a space ", true},
    };
    ScratchFolder folder;
    for (const PathFormCase& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(folder.MakeFolder(c.relative));
        ExpectPathForm(folder, c);
    }
}

TEST(OpenedFolderTest, TheFolderStaysWhereItIsWhileOpen) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.MakeFolder("a"));
    ASSERT_TRUE(folder.Write("a\\marker", "a"));
    OpenedFolder opened(folder / "a");
    ASSERT_GE(opened.fd(), 0);
    // On Windows the open folder can be neither moved nor removed, so its path holds.
    EXPECT_FALSE(test::MoveEntry(folder / "a", folder / "c"));
    std::string path;
    EXPECT_FALSE(PathOfOpenFolder(opened.fd(), &path));
    EXPECT_EQ(path, folder / "a");
    opened.Close();
    std::string closed = "left from before";
    EXPECT_TRUE(PathOfOpenFolder(opened.fd(), &closed));
    EXPECT_EQ(closed, "");
    EXPECT_TRUE(test::MoveEntry(folder / "a", folder / "c"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(folder.Read("c\\marker"), "a");
}

} // namespace
} // namespace tolvane
