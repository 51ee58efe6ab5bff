#include "platform/files/TemporaryName.h"

#include <algorithm>

namespace tolvane {

namespace {

constexpr std::string_view kMark = ".tolvane-";

bool IsDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string MakeTemporaryName(std::string_view original, long pid, unsigned long n) {
    std::string name(original);
    name += kMark;
    name += std::to_string(pid);
    name += '-';
    name += std::to_string(n);
    return name;
}

std::optional<std::string> OriginalOfTemporaryName(std::string_view name) {
    const size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0) {
        return std::nullopt;
    }
    const std::string_view numbers = name.substr(mark + kMark.size());
    const size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || !IsDigits(numbers.substr(0, dash)) ||
        !IsDigits(numbers.substr(dash + 1))) {
        return std::nullopt;
    }
    return std::string(name.substr(0, mark));
}

} // namespace tolvane
