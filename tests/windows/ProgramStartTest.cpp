// The program itself, tolvane.exe, started as a person or a script starts it: its answer to
// --help, --version and a refused line on the streams its caller gave, in a box where it was
// given none and has no console to take; and a folder named on its command line, in any script,
// in the folder field of the form it opens. Needs an X server, as the form's suite.
#include "ScratchFolder.h"
#include "platform/files/windows/WideNames.h"
#include "res/Version.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using tolvane::test::ScopedVariable;
using tolvane::test::ScratchFolder;

namespace {

std::wstring Wide(const std::string& wtf8) {
    return tolvane::Wtf8ToWide(wtf8).value();
}

// The program, built beside the suites (TOLVANE_PROGRAM_FROM_SUITE: its path from the suite's
// folder).
std::wstring ProgramPath() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + TOLVANE_PROGRAM_FROM_SUITE;
}

std::wstring CommandLineOf(const std::wstring& arguments) {
    return L"\"" + ProgramPath() + L"\" " + arguments;
}

// Everything the pipe's writer writes until it closes its end, each line ended by "\n": the C
// runtime's text streams end a line with "\r\n" on Windows.
std::string ReadToEnd(HANDLE hRead) {
    std::string text;
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(hRead, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0) {
        text.append(buffer, nRead);
    }
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            lines += text[i];
        }
    }
    return lines;
}

struct Answer {
    DWORD nStatus = 0;
    std::string out;
    std::string err;
};

// Runs the program with these arguments, its standard output and error pipes of the test's.
std::optional<Answer> RunWithStreams(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE hOutRead = nullptr, hOutWrite = nullptr, hErrRead = nullptr, hErrWrite = nullptr;
    if (!::CreatePipe(&hOutRead, &hOutWrite, &inherited, 0) ||
        !::CreatePipe(&hErrRead, &hErrWrite, &inherited, 0)) {
        return std::nullopt;
    }
    ::SetHandleInformation(hOutRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(hErrRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = hOutWrite;
    startup.hStdError = hErrWrite;
    PROCESS_INFORMATION info{};
    std::wstring line = CommandLineOf(arguments);
    const BOOL bStarted = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                           nullptr, &startup, &info);
    ::CloseHandle(hOutWrite);
    ::CloseHandle(hErrWrite);
    std::optional<Answer> answer;
    if (bStarted) {
        answer.emplace();
        // Each pipe is read to its end: the answers are a few lines, well within a pipe's
        // buffer, so the program never waits on the other one.
        answer->out = ReadToEnd(hOutRead);
        answer->err = ReadToEnd(hErrRead);
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::GetExitCodeProcess(info.hProcess, &answer->nStatus);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
    ::CloseHandle(hOutRead);
    ::CloseHandle(hErrRead);
    return answer;
}

// The program started as Explorer starts it: no standard streams, no console.
class Detached {
public:
    explicit Detached(const std::wstring& arguments) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring line = CommandLineOf(arguments);
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                             nullptr, nullptr, &startup, &m_info)) {
            ::CloseHandle(m_info.hThread);
        }
    }
    ~Detached() {
        if (m_info.hProcess && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(m_info.hProcess, 9);
        }
        if (m_info.hProcess) {
            ::CloseHandle(m_info.hProcess);
        }
    }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

    bool Started() const { return m_info.hProcess != nullptr; }

    // The first visible top-level window of the program's that has a control of that number,
    // waited for up to twenty seconds; null when none came.
    HWND WaitForWindowWith(int nControl) const {
        for (int i = 0; i < 400; ++i) {
            Search search{m_info.dwProcessId, nControl, nullptr};
            ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
            if (search.hFound || ::WaitForSingleObject(m_info.hProcess, 50) != WAIT_TIMEOUT) {
                return search.hFound;
            }
        }
        return nullptr;
    }

    // The exit status, waited for up to twenty seconds; nothing when it is still running.
    std::optional<DWORD> Wait() const {
        if (::WaitForSingleObject(m_info.hProcess, 20000) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD nStatus = 0;
        ::GetExitCodeProcess(m_info.hProcess, &nStatus);
        return nStatus;
    }

private:
    struct Search {
        DWORD nProcess;
        int nControl;
        HWND hFound;
    };
    static BOOL CALLBACK FindWindowOf(HWND hWnd, LPARAM lParam) {
        auto* pSearch = reinterpret_cast<Search*>(lParam);
        DWORD nProcess = 0;
        ::GetWindowThreadProcessId(hWnd, &nProcess);
        if (nProcess == pSearch->nProcess && ::IsWindowVisible(hWnd) &&
            ::GetDlgItem(hWnd, pSearch->nControl)) {
            pSearch->hFound = hWnd;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION m_info{};
};

// The text of another process's window (WM_GETTEXT, which the system carries across).
std::wstring TextOf(HWND hWnd) {
    wchar_t text[1024] = {};
    DWORD_PTR nLength = 0;
    ::SendMessageTimeoutW(hWnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          5000, &nLength);
    return std::wstring(text, nLength);
}

// Every text of the window's children: a box's message is one of them.
std::wstring ChildTexts(HWND hWnd) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        hWnd,
        [](HWND hChild, LPARAM lParam) {
            reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hChild);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    std::wstring texts;
    for (HWND hChild : children) {
        texts += TextOf(hChild) + L"\n";
    }
    return texts;
}

// The program's settings key, left as it was found: the program stores its default extensions
// the first time it starts for a user, which a suite must not leave behind on Wine's prefix.
class SettingsKeyKept {
public:
    SettingsKeyKept() {
        HKEY hKey = nullptr;
        m_bExisted = ::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS;
        if (hKey) {
            ::RegCloseKey(hKey);
        }
    }
    ~SettingsKeyKept() {
        if (!m_bExisted) {
            ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
            ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Corvell Software");
        }
    }
    SettingsKeyKept(const SettingsKeyKept&) = delete;
    SettingsKeyKept& operator=(const SettingsKeyKept&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Corvell Software\\Hexmoor";
    bool m_bExisted = false;
};

TEST(ProgramStartTest, AnswersOnTheStreamsItIsGiven) {
    const struct {
        const wchar_t* arguments;
        DWORD nStatus;
        const char* out;
        const char* err;
    } cases[] = {
        {L"--version", 0, "tolvane " TOLVANE_VERSION_TEXT "\n", ""},
        {L"--bogus", 2, "", "tolvane: unknown option --bogus\nTry tolvane --help.\n"},
        {L"C:\\a C:\\b", 2, "", "tolvane: one folder at most, not 2\nTry tolvane --help.\n"},
        // The option named back in UTF-8 as it was typed: the C runtime's argv would have
        // lost the letters outside the ANSI code page.
        {L"--Gr\u00F6\u00DFe-\u5199\u771F", 2, "",
         "tolvane: unknown option --Gr\xC3\xB6\xC3\x9F"
         "e-\xE5\x86\x99\xE7\x9C\x9F\n"
         "Try tolvane --help.\n"},
    };
    for (const auto& c : cases) {
        const std::optional<Answer> answer = RunWithStreams(c.arguments);
        ASSERT_TRUE(answer.has_value()) << "not started: " << tolvane::WideToWtf8(ProgramPath());
        EXPECT_EQ(answer->nStatus, c.nStatus) << tolvane::WideToWtf8(c.arguments);
        EXPECT_EQ(answer->out, c.out) << tolvane::WideToWtf8(c.arguments);
        EXPECT_EQ(answer->err, c.err) << tolvane::WideToWtf8(c.arguments);
    }
    const std::optional<Answer> help = RunWithStreams(L"--help");
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->nStatus, 0u);
    EXPECT_EQ(help->out.rfind("Usage: tolvane [FOLDER]\n", 0), 0u) << help->out;
}

TEST(ProgramStartTest, WithNoStreamsAndNoConsoleARefusedLineIsToldInABox) {
    // A program started from Explorer has no console of its parent's to take either: the suite
    // lets go of its own, if it has one (under CTest it writes to pipes, which stay), so that
    // the program's AttachConsole finds none.
    ::FreeConsole();
    Detached program(L"--bogus");
    ASSERT_TRUE(program.Started());
    // The system's box: its message is a static control, its button IDOK.
    const HWND hBox = program.WaitForWindowWith(IDOK);
    ASSERT_NE(hBox, nullptr) << "no box came, and the program ended with " << *program.Wait();
    EXPECT_EQ(TextOf(hBox), L"tolvane");
    EXPECT_NE(ChildTexts(hBox).find(L"tolvane: unknown option --bogus"), std::wstring::npos)
        << tolvane::WideToWtf8(ChildTexts(hBox));
    ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.Wait(), std::optional<DWORD>(2));
}

TEST(ProgramStartTest, AFolderNamedOnTheCommandLineIsInTheFormsFolderField) {
    ScratchFolder work;
    const std::string name = "Fotos Gr\xC3\xB6\xC3\x9F"
                             "e \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7";
    ASSERT_TRUE(work.MakeFolder(name));
    ASSERT_TRUE(work.MakeFolder("LocalAppData"));
    // The program's journals in a state folder of the test's own.
    const ScopedVariable localAppData(L"LOCALAPPDATA", work / "LocalAppData");
    const SettingsKeyKept settings;
    const std::vector<std::string> folders = {work / name, work / name + "\\file-less\\.."};
    for (const std::string& folder : folders) {
        Detached program(L"\"" + Wide(folder) + L"\"");
        ASSERT_TRUE(program.Started());
        const HWND hForm = program.WaitForWindowWith(IDC_FOLDER);
        ASSERT_NE(hForm, nullptr) << "no form came for " << folder;
        EXPECT_EQ(TextOf(::GetDlgItem(hForm, IDC_FOLDER)), Wide(work / name)) << folder;
        // Cancel: the form closes and nothing is stored.
        ::PostMessageW(hForm, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.Wait(), std::optional<DWORD>(0)) << folder;
    }
}

} // namespace
