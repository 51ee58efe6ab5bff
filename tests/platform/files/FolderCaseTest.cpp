// Whether a folder tells names apart that differ in case: the plan of a run asks it, changing
// nothing in the folder.
#include "platform/files/FolderCase.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using tolvane::FolderCase;
using tolvane::test::TempFolder;

namespace {

struct CaseProbe {
    const char* title;
    std::vector<std::string> files;
    FolderCase expected; // in a temp folder of this machine, which tells case apart
};

const CaseProbe kProbes[] = {
    {"a name with letters is looked up in other case", {"a.jpg"}, FolderCase::Sensitive},
    {"both spellings are entries", {"a.jpg", "A.JPG"}, FolderCase::Sensitive},
    {"names with letters after names without", {"001", "002", "b"}, FolderCase::Sensitive},
    {"no name with an ASCII letter", {"001", "\xc3\xa9\xc3\xa9"}, FolderCase::Unknown},
    {"an empty folder", {}, FolderCase::Unknown},
};

TEST(FolderCaseTest, TellsWhatTheFolderShows) {
    for (const CaseProbe& c : kProbes) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        for (const std::string& name : c.files) {
            folder.write(name);
        }
        int fd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::vector<std::string> names = c.files;
        names.insert(names.begin(), {".", ".."});
        EXPECT_EQ(tolvane::ProbeFolderCase(fd, names), c.expected);
        close(fd);
        EXPECT_EQ(folder.names().size(), c.files.size()) << "the probe changed the folder";
    }
}

} // namespace
