// The steps of a path as written, and the clean absolute path they make.
#include "platform/files/PathSteps.h"

#include <gtest/gtest.h>

namespace {

// ".." takes away the step before it, and at the root does nothing: in the first row c is dropped,
// leaving a, b, d. Three dots are an ordinary name, and bytes that are not valid UTF-8 pass
// through unchanged.
TEST(PathStepsTest, DotsAndDoubledSeparatorsAreReadAsAShellDoes) {
    using Steps = std::vector<std::string>;
    struct Case {
        const char* path;
        Steps steps;
        const char* clean;
    } cases[] = {
        {"/a/./b//c/../d/", {"a", "b", "d"}, "/a/b/d"},
        {"/", {}, "/"},
        {"", {}, "/"},
        {"/..", {}, "/"},
        {"/../../a", {"a"}, "/a"},
        {"//a//", {"a"}, "/a"},
        {"/a/b/../..", {}, "/"},
        {"/a/.../b", {"a", "...", "b"}, "/a/.../b"},
        {"/.hidden/x", {".hidden", "x"}, "/.hidden/x"},
        {"relative/x", {"relative", "x"}, "/relative/x"},
        {"/caf\xc3\xa9/\xff", {"caf\xc3\xa9", "\xff"}, "/caf\xc3\xa9/\xff"},
        {"/back\\slash", {"back\\slash"}, "/back\\slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tolvane::PathSteps(c.path), c.steps);
        // A relative path is simply placed under the root; the working folder plays no part.
        EXPECT_EQ(tolvane::CleanAbsolutePath(c.path), c.clean);
    }
}

TEST(PathStepsTest, APathOfTheFirstSteps) {
    const std::vector<std::string> steps = {"home", "ann", "Pictures"};
    // The index is the number of steps taken: 0 gives the root, 3 the whole path, and 4, one more
    // than there are, still the whole path.
    const char* paths[] = {"/", "/home", "/home/ann", "/home/ann/Pictures", "/home/ann/Pictures"};
    for (size_t n = 0; n < std::size(paths); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(tolvane::PathOfSteps(steps, n), paths[n]);
    }
}

} // namespace
