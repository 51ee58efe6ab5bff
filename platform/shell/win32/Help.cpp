// The help engine of the Windows build: the same help calls as the Qt build's answers, with the
// same help file, shown in a window of our own (HelpWindow.h). A help file named without a folder
// is looked for beside the program, then in the help folder beside it (where the download puts
// the pages), then among the pages built into the program.
#include "platform/shell/Help.h"

#include "platform/MessageBox.h"
#include "platform/files/windows/WideNames.h"
#include "platform/shell/help/HelpIndex.h"
#include "platform/shell/win32/HelpFiles.h"
#include "platform/shell/win32/HelpWindow.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// The viewer's windows by their names in lowercase. A window the user closed keeps its object,
// which makes the window anew on the next call.
std::map<std::string, std::unique_ptr<tolvane::HelpWindow>>& Windows() {
    static std::map<std::string, std::unique_ptr<tolvane::HelpWindow>> windows;
    return windows;
}

std::function<void(const CString&, UINT, DWORD_PTR)>& Handler() {
    static std::function<void(const CString&, UINT, DWORD_PTR)> handler;
    return handler;
}

const tolvane::HelpWindow* FindWindowNamed(const char* pszWindow) {
    const auto it = Windows().find(Lowered(pszWindow ? pszWindow : ""));
    if (it == Windows().end() || !it->second->GetSafeHwnd()) {
        return nullptr;
    }
    return it->second.get();
}

void QuitViewer() {
    // Out of the table first: a window's going must find the table as it is to be.
    auto windows = std::move(Windows());
    Windows().clear();
    windows.clear();
}

BOOL ShowTopic(const std::string& fileName, const std::string& windowName, UINT uCommand,
               DWORD_PTR dwData, HWND hWndMain) {
    const CString strFile(fileName.c_str());
    const CString strPath = tolvane::FindHelpFile(strFile, tolvane::GetHelpSearchPath());
    const std::optional<std::string> text =
        strPath.IsEmpty() ? std::nullopt : tolvane::ReadHelpText(strPath);
    if (!text) {
        AfxMessageBox("Cannot find the help file " + strFile + ".", MB_OK);
        return FALSE;
    }
    const tolvane::HelpIndex index = tolvane::ReadHelpIndex(*text);
    const tolvane::HelpTopic topic = tolvane::TopicOfHelpCall(index, uCommand, dwData);
    if (!topic.known) {
        CString strMessage;
        strMessage.Format("The help file %s has no topic for context %lu.", strFile.GetString(),
                          static_cast<unsigned long>(dwData));
        AfxMessageBox(strMessage, MB_OK);
    }
    if (topic.page.empty()) {
        return FALSE;
    }
    const std::string name = windowName.empty() ? "main" : windowName;
    std::unique_ptr<tolvane::HelpWindow>& window = Windows()[Lowered(name)];
    if (!window) {
        window = std::make_unique<tolvane::HelpWindow>(name);
    }
    return window->Open(strPath, strFile, index, topic.page, hWndMain);
}

// The help engine's answer to WinHelpA, which it registers with the seam (platform/WinHelp.h).
BOOL AnswerHelpCall(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData) {
    if (Handler()) {
        Handler()(CString(pszHelp), uCommand, dwData);
        return TRUE;
    }
    if (uCommand == HELP_QUIT) {
        // The program no longer needs help: every viewer window it opened goes.
        QuitViewer();
        return TRUE;
    }
    if (!tolvane::ShowsHelpPage(uCommand)) {
        return FALSE;
    }
    const tolvane::HelpFileName name = tolvane::SplitHelpFileName(pszHelp ? pszHelp : "");
    return ShowTopic(name.file, name.window, uCommand, dwData, hWndMain);
}

} // namespace

namespace tolvane {

void UseHelpViewer() {
    SetHelpViewer(AnswerHelpCall);
}

void SetHelpHandler(
    std::function<void(const CString& file, UINT command, DWORD_PTR data)> handler) {
    Handler() = std::move(handler);
}

std::vector<CString> GetHelpSearchPath() {
    std::vector<CString> path;
    std::wstring program(32768, L'\0');
    const DWORD nLength =
        ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    program.resize(nLength < program.size() ? nLength : 0);
    const size_t nFolder = program.find_last_of(L"\\/");
    if (nFolder != std::wstring::npos) {
        const std::string folder = WideToWtf8(std::wstring_view(program).substr(0, nFolder));
        path.push_back(CString(folder.c_str()));
        // The download's help folder beside the program.
        path.push_back(CString((folder + "\\help").c_str()));
    }
    path.push_back(CString(kBuiltInHelpFolder));
    return path;
}

CString FindHelpFile(const CString& strFile, const std::vector<CString>& searchPath) {
    const std::string name = strFile.GetString();
    if (name.empty()) {
        return CString();
    }
    if (name.find_first_of("/\\") != std::string::npos) {
        return IsHelpFileThere(strFile) ? strFile : CString();
    }
    for (const CString& strFolder : searchPath) {
        // The file system compares names without regard to case, and so do the built-in pages.
        const std::string folder = strFolder.GetString();
        const char* pszSeparator = folder == kBuiltInHelpFolder ? "/" : "\\";
        const CString strPath((folder + pszSeparator + name).c_str());
        if (IsHelpFileThere(strPath)) {
            return strPath;
        }
    }
    return CString();
}

HWND GetHelpWindow(const char* pszWindow) {
    const HelpWindow* window = FindWindowNamed(pszWindow);
    return window ? window->GetSafeHwnd() : nullptr;
}

CString GetHelpWindowPage(const char* pszWindow) {
    const HelpWindow* window = FindWindowNamed(pszWindow);
    return window ? CString(window->GetPage().c_str()) : CString();
}

} // namespace tolvane
