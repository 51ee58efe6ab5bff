#include "platform/files/TemporaryName.h"

#include <algorithm>

namespace tolvane {

namespace {

constexpr std::string_view kMark = ".tolvane-";
constexpr std::string_view kReservation = "tolvane: name held for a rename by process ";

bool IsDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a process id's digits; nothing for ten digits or more, which no process id of
// this system has.
std::optional<long> ProcessId(std::string_view digits) {
    if (digits.size() > 9) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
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

namespace {

// Where the mark of a temporary name begins, with the digits of its process id after it; npos
// for a name that is not one.
size_t MarkOf(std::string_view name, std::string_view* pPid) {
    // Every name of a run passes here; almost none ends in a digit.
    if (name.empty() || name.back() < '0' || name.back() > '9') {
        return std::string_view::npos;
    }
    const size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0) {
        return std::string_view::npos;
    }
    const std::string_view numbers = name.substr(mark + kMark.size());
    const size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || !IsDigits(numbers.substr(0, dash)) ||
        !IsDigits(numbers.substr(dash + 1))) {
        return std::string_view::npos;
    }
    *pPid = numbers.substr(0, dash);
    return mark;
}

} // namespace

std::optional<std::string> OriginalOfTemporaryName(std::string_view name) {
    std::string_view pid;
    const size_t mark = MarkOf(name, &pid);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name.substr(0, mark));
}

std::optional<long> OwnerOfTemporaryName(std::string_view name) {
    std::string_view pid;
    if (MarkOf(name, &pid) == std::string_view::npos) {
        return std::nullopt;
    }
    return ProcessId(pid);
}

std::string MakeReservationContent(long pid) {
    return std::string(kReservation) + std::to_string(pid) + "\n";
}

std::optional<long> OwnerOfReservation(std::string_view content) {
    if (content.substr(0, kReservation.size()) != kReservation || content.back() != '\n') {
        return std::nullopt;
    }
    const std::string_view digits =
        content.substr(kReservation.size(), content.size() - kReservation.size() - 1);
    return IsDigits(digits) ? ProcessId(digits) : std::nullopt;
}

bool IsReservationContent(std::string_view content) {
    if (content.size() <= kReservation.size()) {
        return kReservation.substr(0, content.size()) == content;
    }
    if (content.substr(0, kReservation.size()) != kReservation) {
        return false;
    }
    std::string_view rest = content.substr(kReservation.size());
    if (rest.back() == '\n') {
        rest.remove_suffix(1);
    }
    return rest.size() <= 9 &&
           std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

constexpr std::string_view kReservationLine = "tolvane reservation ";
constexpr size_t kTokenDigits = 32;

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsToken(std::string_view s) {
    return s.size() == kTokenDigits && std::all_of(s.begin(), s.end(), IsLowerHex);
}

} // namespace

std::string MakeTemporaryName(std::string_view original, std::string_view token, unsigned long n) {
    std::string name(original);
    name += kMark;
    name += token;
    name += '-';
    name += std::to_string(n);
    return name;
}

std::optional<TemporaryName> ParseTemporaryName(std::string_view name) {
    // Every name of a run passes here; almost none ends in a digit.
    if (name.empty() || name.back() < '0' || name.back() > '9') {
        return std::nullopt;
    }
    const size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0) {
        return std::nullopt;
    }
    const std::string_view rest = name.substr(mark + kMark.size());
    if (rest.size() <= kTokenDigits + 1 || rest[kTokenDigits] != '-' ||
        !IsToken(rest.substr(0, kTokenDigits))) {
        return std::nullopt;
    }
    // At most 19 digits: every such counter fits.
    const std::string_view counter = rest.substr(kTokenDigits + 1);
    if (!IsDigits(counter) || counter.size() > 19) {
        return std::nullopt;
    }
    TemporaryName parts;
    parts.original.assign(name.substr(0, mark));
    parts.token.assign(rest.substr(0, kTokenDigits));
    for (char c : counter) {
        parts.n = parts.n * 10 + static_cast<unsigned long>(c - '0');
    }
    return parts;
}

std::string MakeReservationContent(std::string_view token) {
    std::string content(kReservationLine);
    content += token;
    content += '\n';
    return content;
}

bool IsReservationOf(std::string_view content, std::string_view token) {
    return IsToken(token) && content.size() == kReservationLine.size() + kTokenDigits + 1 &&
           content.substr(0, kReservationLine.size()) == kReservationLine &&
           content.substr(kReservationLine.size(), kTokenDigits) == token && content.back() == '\n';
}

bool CouldBeCutReservation(std::string_view content) {
    const size_t nWhole = kReservationLine.size() + kTokenDigits + 1;
    if (content.size() >= nWhole) {
        return false;
    }
    if (content.size() <= kReservationLine.size()) {
        return kReservationLine.substr(0, content.size()) == content;
    }
    const std::string_view digits = content.substr(kReservationLine.size());
    return content.substr(0, kReservationLine.size()) == kReservationLine &&
           std::all_of(digits.begin(), digits.end(), IsLowerHex);
}

} // namespace tolvane
