// A path as the user reads it, step by step: what a shell's cd and a file manager show for a
// path typed with "." and ".." steps or doubled separators. Only the text is looked at, never
// the file system (a ".." after a symbolic link goes back along the path as written).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The steps of the path: empty steps and "." are dropped, ".." drops the step before it and
// stays at the root above it. "/a/./b//c/../d/" gives a, b, d.
std::vector<std::string> PathSteps(std::string_view path);

// The absolute path of the first nCount steps: "/a/b" for a, b; "/" for none.
std::string PathOfSteps(const std::vector<std::string>& steps, size_t nCount);

// PathOfSteps of all of the path's steps: "/a/./b//c/../d/" -> "/a/b/d".
std::string CleanAbsolutePath(std::string_view path);

} // namespace tolvane
