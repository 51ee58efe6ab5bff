// The words the user is told when the journal cannot be kept or used: from the codes of the
// journal's calls, and from a writer that failed on a real state folder at each of its steps.
#include "engine/JournalWords.h"
#include "support/Files.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace journal = tolvane::journal;
using tolvane::test::ScopedEnv;
using tolvane::test::TempFolder;

std::error_code Errno(int err) {
    return {err, std::generic_category()};
}

TEST(JournalWordsTest, AFaultOfTheFileOrOfItsFolder) {
    using journal::Problem;
    struct Case {
        journal::Fault fault;
        const char* words;
    } cases[] = {
        {{Problem::FileOpenToOthers}, "other users may read or change it"},
        {{Problem::NotOurs}, "it is not a journal of this program"},
        {{Problem::SymbolicLink}, "it is a symbolic link"},
        {{Problem::UndoneAlready}, "the run was taken back already"},
        {{Errno(EACCES)}, "Permission denied"},
        {{Problem::NotAFolder, "/s/tolvane"}, "/s/tolvane is not a folder"},
        {{Problem::FolderOfAnotherUser, "/s/tolvane"}, "/s/tolvane belongs to another user"},
        {{Problem::FolderOpenToOthers, "/s/tolvane"}, "/s/tolvane may be changed by other users"},
        {{Errno(ENOENT), "/s/tolvane"}, "/s/tolvane: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(tolvane::JournalWhy(c.fault), c.words);
    }
}

journal::Run StartOf(const std::string& folder) {
    journal::Run run;
    run.user = static_cast<std::uint32_t>(::geteuid());
    run.pid = static_cast<std::uint32_t>(::getpid());
    run.folder = folder;
    run.total = 1;
    return run;
}

// Makes the state home under root unusable for one step of the writer; the state home.
using Spoil = std::function<std::string(TempFolder& root)>;

std::string StateFolderIn(TempFolder& root) {
    root.mkdir("state");
    root.mkdir("state/tolvane");
    return root.file("state");
}

TEST(JournalWordsTest, AWriterThatGaveUpSaysWhereAndWhy) {
    struct Case {
        const char* what;
        Spoil spoil;
        std::string words; // "{folder}" stands for the state folder
    } cases[] = {
        {"a file where the state home should be",
         [](TempFolder& root) {
             root.write("file");
             return root.file("file/state");
         },
         "the folder {folder} cannot be made: Not a directory"},
        {"the state folder a link to a folder",
         [](TempFolder& root) {
             root.mkdir("state");
             root.mkdir("elsewhere");
             root.symlink(root.file("elsewhere"), "state/tolvane");
             return root.file("state");
         },
         "the journal cannot be kept safe: {folder} is not a folder"},
        {"a folder under the name of the new journal",
         [](TempFolder& root) {
             const std::string home = StateFolderIn(root);
             root.mkdir("state/tolvane/last-run.journal.new-" + std::to_string(::getpid()));
             return home;
         },
         "the journal cannot be made in {folder}: File exists"},
        {"a folder that is not empty under the journal's name",
         [](TempFolder& root) {
             const std::string home = StateFolderIn(root);
             root.mkdir("state/tolvane/last-run.journal");
             root.write("state/tolvane/last-run.journal/in");
             return home;
         },
         "the journal cannot be written in {folder}: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string stateHome = c.spoil(root);
        ScopedEnv state("XDG_STATE_HOME", stateHome);
        journal::Writer writer;
        writer.Begin(StartOf(root.path()));
        EXPECT_NE(writer.WriteBatch({{1, "a", "b"}}), std::error_code());
        std::string words = c.words;
        words.replace(words.find("{folder}"), 8, stateHome + "/tolvane");
        EXPECT_EQ(tolvane::WriterWhy(writer), words);
    }
}

} // namespace
