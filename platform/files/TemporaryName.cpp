#include "platform/files/TemporaryName.h"

#include "platform/files/journal/Token.h"

#include <algorithm>
#include <limits>

namespace tolvane {

namespace {

constexpr std::string_view kMark = ".tolvane-";
constexpr std::string_view kReservation = "tolvane reservation ";
constexpr size_t kTokenDigits = 2 * journal::kTokenBytes;

// Whether s could be the beginning of a token: what follows it could make one.
bool CouldBeTokenBeginning(std::string_view s) {
    return s.size() <= kTokenDigits &&
           journal::IsRunToken(std::string(s) + std::string(kTokenDigits - s.size(), '0'));
}

// The value of n's digits as MakeTemporaryName writes them (no leading zero); nothing for any
// other text, or digits that do not fit.
std::optional<unsigned long> Count(std::string_view digits) {
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    constexpr unsigned long kMost = std::numeric_limits<unsigned long>::max();
    unsigned long value = 0;
    for (char c : digits) {
        const auto digit = static_cast<unsigned long>(c - '0');
        if (value > (kMost - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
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

std::optional<TemporaryNameParts> ParseTemporaryName(std::string_view name) {
    // Every name of a run passes here; almost none ends in a digit.
    if (name.empty() || name.back() < '0' || name.back() > '9') {
        return std::nullopt;
    }
    const size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || dash < kMark.size() + kTokenDigits + 1) {
        return std::nullopt;
    }
    const size_t tokenAt = dash - kTokenDigits;
    if (name.substr(tokenAt - kMark.size(), kMark.size()) != kMark) {
        return std::nullopt;
    }
    const std::string_view token = name.substr(tokenAt, kTokenDigits);
    const std::optional<unsigned long> n = Count(name.substr(dash + 1));
    if (!journal::IsRunToken(token) || !n) {
        return std::nullopt;
    }
    return TemporaryNameParts{std::string(name.substr(0, tokenAt - kMark.size())),
                              std::string(token), *n};
}

std::optional<std::string> OriginalOfTemporaryName(std::string_view name) {
    std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
    if (!parts) {
        return std::nullopt;
    }
    return std::move(parts->original);
}

std::optional<std::string> OriginalOfTemporaryName(std::string_view name, std::string_view token) {
    std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
    if (!parts || parts->token != token) {
        return std::nullopt;
    }
    return std::move(parts->original);
}

std::optional<std::string> TokenOfTemporaryName(std::string_view name) {
    std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
    if (!parts) {
        return std::nullopt;
    }
    return std::move(parts->token);
}

std::string MakeReservationContent(std::string_view token) {
    std::string content(kReservation);
    content += token;
    content += '\n';
    return content;
}

bool IsReservationOf(std::string_view content, std::string_view token) {
    return journal::IsRunToken(token) && content == MakeReservationContent(token);
}

std::optional<std::string> TokenOfReservation(std::string_view content) {
    if (content.size() != kReservation.size() + kTokenDigits + 1 || content.back() != '\n' ||
        content.substr(0, kReservation.size()) != kReservation) {
        return std::nullopt;
    }
    const std::string_view token = content.substr(kReservation.size(), kTokenDigits);
    if (!journal::IsRunToken(token)) {
        return std::nullopt;
    }
    return std::string(token);
}

bool CouldBeCutReservation(std::string_view content) {
    if (content.size() <= kReservation.size()) {
        return kReservation.substr(0, content.size()) == content;
    }
    return content.substr(0, kReservation.size()) == kReservation &&
           CouldBeTokenBeginning(content.substr(kReservation.size()));
}

} // namespace tolvane
