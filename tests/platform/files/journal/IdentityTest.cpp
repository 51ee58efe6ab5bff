// A file's identity on the file systems at hand: the temporary folder (whatever it lies on), a
// tmpfs and an overlay of our own where the machine lets us mount them. Which rule applies
// where, that a file keeps its identity through a rename and under a second name, and that a
// file put in another's place under the same name is another file by the rule that applies.
#include "platform/files/FileIdentity.h"
#include "platform/files/FolderReader.h"
#include "support/Fixtures.h"
#include "support/Mounts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using tolvane::FileIdentity;
using tolvane::IdentityReader;
using tolvane::IdentityRule;
using tolvane::IsSameFile;
using tolvane::test::ScopedMount;
using tolvane::test::TempFolder;

namespace {

// A folder of a file system of one kind, and what the journal's rule should be there.
class FileSystem {
public:
    explicit FileSystem(const std::string& kind) : m_kind(kind) {
        if (kind == "tmpfs") {
            m_scratch.mkdir("m");
            m_pMount = std::make_unique<ScopedMount>("tmpfs", m_scratch.file("m"), "tmpfs", 0,
                                                     "size=1m,mode=0700");
            m_folder = m_scratch.file("m");
        } else if (kind == "overlay") {
            for (const char* name : {"lower", "upper", "work", "m"}) {
                m_scratch.mkdir(name);
            }
            m_pMount = std::make_unique<ScopedMount>("overlay", m_scratch.file("m"), "overlay", 0,
                                                     "lowerdir=" + m_scratch.file("lower") +
                                                         ",upperdir=" + m_scratch.file("upper") +
                                                         ",workdir=" + m_scratch.file("work"));
            m_folder = m_scratch.file("m");
        } else {
            m_folder = m_scratch.path();
        }
    }
    // Empty when the folder is there; else why not.
    std::string Missing() const {
        return m_pMount && !m_pMount->ok() ? m_kind + ": " + m_pMount->why() : std::string();
    }
    const std::string& folder() const { return m_folder; }
    std::string file(const std::string& name) const { return m_folder + "/" + name; }
    int fd() {
        if (!m_fd) {
            m_fd = tolvane::OpenFolder(m_folder.c_str()).value_or(tolvane::UniqueFd());
        }
        return m_fd.get();
    }
    // A file of an overlay's lower layer, seen through the overlay (there from the start).
    void writeBelow(const std::string& name, const std::string& content) {
        m_scratch.write("lower/" + name, content);
    }
    bool IsOverlay() const { return m_kind == "overlay"; }

private:
    std::string m_kind;
    TempFolder m_scratch;
    std::unique_ptr<ScopedMount> m_pMount;
    std::string m_folder;
    tolvane::UniqueFd m_fd;
};

bool Write(const std::string& path, const std::string& content) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    bool bOk = fd >= 0 &&
               write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return close(fd) == 0 && bOk;
}

// Sets the time of change of one file to that of another, as a copy that keeps it does.
bool SameTimeAs(const std::string& path, const std::string& model) {
    struct stat st;
    if (stat(model.c_str(), &st) != 0) {
        return false;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

FileIdentity Take(FileSystem& fs, const std::string& name) {
    IdentityReader reader(fs.fd());
    FileIdentity identity;
    const std::error_code error = reader.Take(name.c_str(), &identity);
    EXPECT_FALSE(error) << name << ": " << error.message();
    return identity;
}

class JournalIdentity : public ::testing::TestWithParam<const char*> {};

TEST_P(JournalIdentity, TheRuleIsTheBirthTimeWhereThereIsOneAndNoOverlay) {
    const char* kind = GetParam();
    FileSystem fs(kind);
    if (!fs.Missing().empty()) {
        GTEST_SKIP() << fs.Missing();
    }
    {
        ASSERT_TRUE(Write(fs.file("a.jpg"), "12345"));
        IdentityReader reader(fs.fd());
        EXPECT_EQ(reader.IsOverlay(), fs.IsOverlay());
        FileIdentity identity;
        ASSERT_FALSE(reader.Take("a.jpg", &identity));
        EXPECT_EQ(identity.size, 5u);
        EXPECT_NE(identity.mtimeNs, 0);
        struct stat st;
        ASSERT_EQ(stat(fs.file("a.jpg").c_str(), &st), 0);
        EXPECT_EQ(identity.inode, st.st_ino) << "statx's inode, as stat gives it";
        const IdentityRule expected = !fs.IsOverlay() && identity.birthNs != 0
                                          ? IdentityRule::ByInodeAndBirth
                                          : IdentityRule::BySizeAndTime;
        EXPECT_EQ(identity.rule, expected);
        std::cout << "[     INFO ] " << kind << ": "
                  << (identity.rule == IdentityRule::ByInodeAndBirth ? "inode and birth time"
                                                                     : "size and time")
                  << (identity.birthNs != 0 ? " (a birth time is kept)" : " (no birth time)")
                  << "\n";
        // Something that is not there has no identity.
        EXPECT_EQ(reader.Take("missing", &identity), std::errc::no_such_file_or_directory);
    }
}

// What becomes of a file, and whether it is still the file recorded before: by the rule the
// file system gives.
TEST_P(JournalIdentity, AFileIsKnownAgainByItsRule) {
    struct Case {
        const char* what;
        // Changes the folder; the file recorded was "a.jpg", the one looked at now is named.
        std::function<bool(FileSystem&)> change;
        const char* now;
        bool bSameByInodeAndBirth;
        bool bSameBySizeAndTime;
    } cases[] = {
        {"left as it was", [](FileSystem&) { return true; }, "a.jpg", true, true},
        {"renamed in the folder",
         [](FileSystem& fs) {
             return rename(fs.file("a.jpg").c_str(), fs.file("b.jpg").c_str()) == 0;
         },
         "b.jpg", true, true},
        {"given a second name",
         [](FileSystem& fs) {
             return link(fs.file("a.jpg").c_str(), fs.file("b.jpg").c_str()) == 0;
         },
         "b.jpg", true, true},
        // A copy that kept size and time, put in the file's place: only the inode and the birth
        // time tell it from the file, where the file system keeps them.
        {"replaced by a copy that kept its size and time",
         [](FileSystem& fs) {
             return Write(fs.file("copy"), "12345") &&
                    SameTimeAs(fs.file("copy"), fs.file("a.jpg")) &&
                    rename(fs.file("copy").c_str(), fs.file("a.jpg").c_str()) == 0;
         },
         "a.jpg", false, true},
        // Removed and made anew under its name: the inode number may well come back, the birth
        // time does not.
        {"removed and made anew with its size and time",
         [](FileSystem& fs) {
             return Write(fs.file("model"), "") && SameTimeAs(fs.file("model"), fs.file("a.jpg")) &&
                    unlink(fs.file("a.jpg").c_str()) == 0 && Write(fs.file("a.jpg"), "12345") &&
                    SameTimeAs(fs.file("a.jpg"), fs.file("model"));
         },
         "a.jpg", false, true},
        {"replaced by another file",
         [](FileSystem& fs) {
             return Write(fs.file("other"), "another file") &&
                    rename(fs.file("other").c_str(), fs.file("a.jpg").c_str()) == 0;
         },
         "a.jpg", false, false},
        // Its content changed where it is: the same file by its inode, another by its size.
        {"written to", [](FileSystem& fs) { return Write(fs.file("a.jpg"), "123456789"); }, "a.jpg",
         true, false},
    };
    if (!FileSystem(GetParam()).Missing().empty()) {
        GTEST_SKIP() << FileSystem(GetParam()).Missing();
    }
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            FileSystem fs(GetParam());
            if (fs.IsOverlay()) {
                fs.writeBelow("a.jpg", "12345"); // a file of the layer below, as overlays hold
            } else {
                ASSERT_TRUE(Write(fs.file("a.jpg"), "12345"));
            }
            const FileIdentity recorded = Take(fs, "a.jpg");
            ASSERT_TRUE(c.change(fs));
            const FileIdentity now = Take(fs, c.now);
            const bool bExpected = recorded.rule == IdentityRule::ByInodeAndBirth
                                       ? c.bSameByInodeAndBirth
                                       : c.bSameBySizeAndTime;
            EXPECT_EQ(IsSameFile(recorded, now), bExpected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, JournalIdentity,
                         ::testing::Values("the temporary folder", "tmpfs", "overlay"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             return name == "the temporary folder" ? std::string("temp") : name;
                         });

TEST(JournalIdentityOfALink, IsTheLinkItself) {
    TempFolder folder;
    folder.write("target", "a long content of the target");
    folder.symlink("target", "link");
    const tolvane::Expected<tolvane::UniqueFd> opened = tolvane::OpenFolder(folder.path().c_str());
    ASSERT_TRUE(opened) << opened.error().Words();
    IdentityReader reader(opened->get());
    FileIdentity link;
    FileIdentity target;
    ASSERT_FALSE(reader.Take("link", &link));
    ASSERT_FALSE(reader.Take("target", &target));
    EXPECT_NE(link.inode, target.inode);
    EXPECT_EQ(link.size, 6u); // the length of "target", what the link holds
    EXPECT_FALSE(IsSameFile(target, link));
}

} // namespace
