// The token of a run: made before anything else the run does, written in its journal's start
// record and carried by every mark the run leaves in a folder (a temporary name, a
// reservation), so that those marks can later be told from anything else by evidence, not by
// how they look. Nobody else can make a name with a token that one of the user's journals
// holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::journal {

// A token's random bytes, written as twice as many hex digits.
constexpr std::size_t kTokenBytes = 16;

// 16 random bytes from the system (FillWithRandomBytes), as 32 lower-case hex digits (IsRunToken).
// Empty when the system gives no random bytes: a run must not start then.
std::string NewRunToken();

// Whether text is a run's token as NewRunToken makes it: 32 lower-case hex digits. (Its
// definition lives with the journal's bytes, Format.cpp, which reads tokens back.)
bool IsRunToken(std::string_view text);

} // namespace tolvane::journal
