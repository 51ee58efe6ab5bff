/*
 * Splits a path into a stack of steps, resolving ".." on the way, and joins steps behind slashes,
 * so relative "a/b" also comes out as "/a/b".
 */
#include "platform/files/PathSteps.h"

namespace tolvane {

std::vector<std::string> PathSteps(std::string_view path) {
    std::vector<std::string> steps;
    size_t pos = 0;
    // After the last step pos is size() + 1, which ends the loop; pos equal to size(), as after a
    // trailing slash, just yields an empty step.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view step = path.substr(pos, end - pos);
        if (step == "..") {
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (!step.empty() && step != ".") {
            steps.emplace_back(step);
        }
        pos = end + 1;
    }
    return steps;
}

std::string PathOfSteps(const std::vector<std::string>& steps, size_t nCount) {
    std::string path;
    // An nCount beyond the number of steps gives the whole path.
    for (size_t i = 0; i < nCount && i < steps.size(); ++i) {
        path += "/";
        path += steps[i];
    }
    return path.empty() ? "/" : path;
}

std::string CleanAbsolutePath(std::string_view path) {
    const std::vector<std::string> steps = PathSteps(path);
    return PathOfSteps(steps, steps.size());
}

} // namespace tolvane
