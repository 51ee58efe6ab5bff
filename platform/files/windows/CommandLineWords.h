// A Windows command line split into its words by the system (CommandLineToArgvW), by the rules
// the C runtime's argv follows too: blanks between words, double quotes around a word with
// blanks, a backslash before a quote making the quote part of the word. The Windows side of
// ProgramArguments.h splits the program's own line with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// The words after the first (the program's name) of the UTF-16 command line, each in WTF-8 (an
// unpaired surrogate kept in its three-byte form); nothing when the system cannot split it.
std::optional<std::vector<std::string>> ArgumentsOfCommandLine(const std::wstring& commandLine);

} // namespace tolvane
