// Which folders are mount points, as the system tells it: bind mounts too, which share their
// device with the folder above them.
#include "platform/files/MountPoint.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

using tolvane::test::TempFolder;

namespace {

// A mount for the lifetime of the object, where the system lets us (it needs root).
class ScopedMount {
public:
    ScopedMount(const char* source, const std::string& where, const char* type, unsigned long flags,
                const char* options)
        : m_where(where) {
        m_ok = mount(source, where.c_str(), type, flags, options) == 0;
        m_err = m_ok ? 0 : errno;
    }
    ~ScopedMount() {
        if (m_ok && umount2(m_where.c_str(), MNT_DETACH) != 0) {
            ADD_FAILURE() << "cannot unmount " << m_where;
        }
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool ok() const { return m_ok; }
    std::string why() const { return std::strerror(m_err); }

private:
    std::string m_where;
    bool m_ok = false;
    int m_err = 0;
};

TEST(MountPoint, FoldersThatAreNotMountPoints) {
    TempFolder folder;
    folder.mkdir("sub");
    folder.write("file");
    folder.symlink(folder.file("sub"), "link");
    const struct {
        std::string path;
        bool expected;
    } cases[] = {
        {"/", true},
        {"/proc", true},
        {folder.file("sub"), false},
        {folder.file("sub") + "/", false},
        {folder.file("link"), false},
        {folder.file("file"), false},
        {folder.file("missing"), false},
        {"", false}, // the working folder, a folder of the tests' own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tolvane::IsMountPoint(CString(c.path)), c.expected);
    }
}

TEST(MountPoint, EveryKindOfMountIsOne) {
    TempFolder outside;
    TempFolder tmpfsPoint(outside.path());
    TempFolder bindPoint(outside.path());
    TempFolder source(outside.path());
    source.mkdir("inner");
    ScopedMount tmpfs("tmpfs", tmpfsPoint.path(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m");
    if (!tmpfs.ok()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.why() << "); mounting needs root";
    }
    ScopedMount bind(source.path().c_str(), bindPoint.path(), nullptr, MS_BIND, nullptr);
    if (!bind.ok()) {
        GTEST_SKIP() << "cannot bind-mount here (" << bind.why() << "); mounting needs root";
    }
    outside.symlink(bindPoint.path(), "to-bind");
    const struct {
        std::string path;
        bool expected;
    } cases[] = {
        {tmpfsPoint.path(), true},
        {tmpfsPoint.path() + "/", true},
        {bindPoint.path(), true},
        {bindPoint.path() + "/", true},
        // Through a link to it, as a typed path may reach it.
        {outside.file("to-bind"), true},
        {bindPoint.path() + "/inner", false},
        // The bound folder itself, in its own place, is an ordinary folder.
        {source.path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tolvane::IsMountPoint(CString(c.path)), c.expected);
    }
}

} // namespace
