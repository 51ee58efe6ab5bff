// Which folders are mount points, as the system tells it: bind mounts too, which share their
// device with the folder above them.
#include "platform/files/MountPoint.h"
#include "support/Fixtures.h"
#include "support/Mounts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mount.h>

using tolvane::test::ScopedMount;
using tolvane::test::TempFolder;

namespace {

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
    ScopedMount tmpfs = ScopedMount::Tmpfs(tmpfsPoint.path(), MS_NOSUID | MS_NODEV, "size=1m");
    if (!tmpfs.ok()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(tmpfs.error())
                     << "); mounting needs root";
    }
    ScopedMount bind = ScopedMount::Bind(source.path(), bindPoint.path());
    if (!bind.ok()) {
        GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(bind.error())
                     << "); mounting needs root";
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
