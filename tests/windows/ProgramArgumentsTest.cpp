// The program's arguments on Windows: the process's own UTF-16 command line, split by the system
// and converted by WTF-8, so that a folder with letters of any script (or an unpaired surrogate,
// which a Windows name may hold) reaches the form as it was named, where the C runtime's argv
// (the ANSI code page) would lose it.
#include "platform/files/ProgramArguments.h"
#include "platform/files/windows/CommandLineWords.h"
#include "platform/files/windows/WideNames.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(ProgramArgumentsTest, ACommandLineIsSplitAsWindowsSplitsItAndGivenInWtf8) {
    const struct {
        const wchar_t* line;
        Words arguments;
    } cases[] = {
        {L"tolvane.exe", {}},
        {L"tolvane.exe C:\\Photos", {"C:\\Photos"}},
        {L"tolvane.exe   C:\\a\tb  ", {"C:\\a", "b"}},
        // The program's name with blanks in quotes, a folder with blanks in quotes.
        {L"\"C:\\Program Files\\Tolvane\\tolvane.exe\" \"C:\\My Photos\\2024\"",
         {"C:\\My Photos\\2024"}},
        {L"tolvane.exe C:\\My\" \"Photos", {"C:\\My Photos"}},
        // Backslashes are the folder's own but before a quote: there two of them are one, and
        // one makes the quote part of the word (the trap of "C:\My Photos\").
        {L"tolvane.exe \"C:\\My Photos\\\\\"", {"C:\\My Photos\\"}},
        {L"tolvane.exe \"C:\\My Photos\\\"", {"C:\\My Photos\""}},
        {L"tolvane.exe C:\\a\\\\b", {"C:\\a\\\\b"}},
        {L"tolvane.exe \"\"", {""}},
        {L"tolvane.exe -- -Photos", {"--", "-Photos"}},
        {L"tolvane.exe --help", {"--help"}},
        // Letters of any script, one beyond the first plane (a pair of surrogates), and an
        // unpaired surrogate, in its three-byte form.
        {L"tolvane.exe \"C:\\Fotos Gr\u00F6\u00DFe\"",
         {"C:\\Fotos Gr\xC3\xB6\xC3\x9F"
          "e"}},
        {L"tolvane.exe C:\\\u5199\u771F C:\\\U0001F4F7",
         {"C:\\\xE5\x86\x99\xE7\x9C\x9F", "C:\\\xF0\x9F\x93\xB7"}},
        {L"tolvane.exe C:\\a\xD800"
         L"b",
         {"C:\\a\xED\xA0\x80"
          "b"}},
        {L"tolvane.exe \"C:\\x\xDC00\"", {"C:\\x\xED\xB0\x80"}},
    };
    for (const auto& c : cases) {
        const std::optional<Words> arguments = tolvane::ArgumentsOfCommandLine(c.line);
        ASSERT_TRUE(arguments.has_value()) << tolvane::WideToWtf8(c.line);
        EXPECT_EQ(*arguments, c.arguments) << tolvane::WideToWtf8(c.line);
    }
}

TEST(ProgramArgumentsTest, TheArgumentsComeBackToWindowsAsTheSameNames) {
    // What the form hands to the file layer is turned back into the very UTF-16 name.
    for (const wchar_t* name : {L"C:\\Fotos Gr\u00F6\u00DFe",
                                L"C:\\a\xD800"
                                L"b",
                                L"C:\\\U0001F4F7"}) {
        const std::optional<Words> arguments =
            tolvane::ArgumentsOfCommandLine(std::wstring(L"tolvane.exe \"") + name + L"\"");
        ASSERT_TRUE(arguments && arguments->size() == 1u);
        EXPECT_EQ(tolvane::Wtf8ToWide((*arguments)[0]).value(), name);
    }
}

TEST(ProgramArgumentsTest, TheProgramsOwnAreItsCommandLinesNotTheRuntimesArgv) {
    // The suite's own line, whatever CTest gave it; argv is not read where the line splits.
    const std::optional<Words> own = tolvane::ArgumentsOfCommandLine(::GetCommandLineW());
    ASSERT_TRUE(own.has_value());
    char program[] = "suite";
    char stale[] = "not-the-command-line";
    char* argv[] = {program, stale, nullptr};
    const std::vector<CString> arguments = tolvane::ProgramArguments(2, argv);
    ASSERT_EQ(arguments.size(), own->size());
    for (size_t i = 0; i < own->size(); ++i) {
        EXPECT_EQ(arguments[i].str(), (*own)[i]);
    }
}

} // namespace
