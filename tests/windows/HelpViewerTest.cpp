// The help viewer of the Windows build, through the help calls the program makes (WinHelpA) and
// the window's own controls: a context opens its topic beside the window that asked, a link
// followed (by a click and by Enter) shows its page, the contents, back and forward, one window
// for later calls, Esc and HELP_QUIT close it, and what cannot be found is said. The program's
// own help file is the one built into the suite (res/tolvane.rc); the others are written to a
// scratch folder. Needs an X server, as the other window tests.
#include "ScratchFolder.h"
#include "platform/MessageBox.h"
#include "platform/WinHelp.h"
#include "platform/files/windows/WideNames.h"
#include "platform/shell/Help.h"
#include "platform/shell/help/HelpIndex.h"
#include "platform/shell/help/HelpPage.h"
#include "platform/shell/win32/HelpFiles.h"

#include <windows.h>

#include <richedit.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using tolvane::test::ScratchFolder;

namespace {

constexpr const char* kProgramHelp = "Glenwick.hlp>cmd";
constexpr DWORD_PTR kDialogTopic = 3080;

std::string Utf8(const std::wstring& wide) {
    return tolvane::WideToWtf8(wide);
}

std::string WindowText(HWND hWnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hWnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

// Handles the messages the window's controls posted to themselves (a close, a repaint).
void Pump() {
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

HWND TextOf(HWND hViewer) {
    for (HWND hChild = GetWindow(hViewer, GW_CHILD); hChild;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(hChild, name, 64);
        if (_wcsnicmp(name, L"RichEdit", 8) == 0) {
            return hChild;
        }
    }
    return nullptr;
}

HWND ButtonOf(HWND hViewer, const wchar_t* pszText) {
    return FindWindowExW(hViewer, nullptr, L"Button", pszText);
}

// The text the viewer shows, its paragraphs ended by "\r" as the control keeps them.
std::wstring ShownTextOf(HWND hViewer) {
    HWND hText = TextOf(hViewer);
    GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const auto nLength =
        SendMessageW(hText, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    GETTEXTEX get{static_cast<DWORD>(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr,
                  nullptr};
    text.resize(
        static_cast<size_t>(SendMessageW(hText, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                         reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::string Shown(HWND hViewer) {
    return Utf8(ShownTextOf(hViewer));
}

// Where words stand in the text, or -1.
LONG PositionOf(HWND hViewer, const wchar_t* pszWords) {
    const size_t at = ShownTextOf(hViewer).find(pszWords);
    return at == std::wstring::npos ? -1 : static_cast<LONG>(at);
}

// The words on the first line in sight.
std::string FirstVisibleLine(HWND hViewer) {
    HWND hText = TextOf(hViewer);
    const auto line = SendMessageW(hText, EM_GETFIRSTVISIBLELINE, 0, 0);
    const auto start = SendMessageW(hText, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const std::wstring text = ShownTextOf(hViewer);
    const size_t end = text.find(L'\r', static_cast<size_t>(start));
    return Utf8(text.substr(static_cast<size_t>(start), end - static_cast<size_t>(start)));
}

LONG FirstLineInSight(HWND hViewer) {
    return static_cast<LONG>(SendMessageW(TextOf(hViewer), EM_GETFIRSTVISIBLELINE, 0, 0));
}

// Whether the line of the words is within the text's window.
bool InSight(HWND hViewer, const wchar_t* pszWords) {
    HWND hText = TextOf(hViewer);
    POINTL point{};
    SendMessageW(hText, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point),
                 PositionOf(hViewer, pszWords));
    RECT client{};
    GetClientRect(hText, &client);
    return point.y >= 0 && point.y < client.bottom;
}

// How far the further lines of the paragraph that holds the words are indented, in twips.
LONG HangingIndentAt(HWND hViewer, const wchar_t* pszWords) {
    HWND hText = TextOf(hViewer);
    const LONG at = PositionOf(hViewer, pszWords);
    CHARRANGE caret{at, at};
    SendMessageW(hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    PARAFORMAT2 paragraph{};
    paragraph.cbSize = sizeof paragraph;
    SendMessageW(hText, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    return at < 0 ? -1 : paragraph.dxOffset;
}

// A click on the words, as the mouse gives it: the control's own link notification follows.
void ClickWords(HWND hViewer, const wchar_t* pszWords) {
    HWND hText = TextOf(hViewer);
    const LONG at = PositionOf(hViewer, pszWords);
    ASSERT_GE(at, 0);
    CHARRANGE caret{at, at};
    SendMessageW(hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    SendMessageW(hText, EM_SCROLLCARET, 0, 0);
    POINTL point{};
    SendMessageW(hText, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), at + 1);
    const LPARAM where = MAKELPARAM(point.x + 2, point.y + 4);
    SendMessageW(hText, WM_MOUSEMOVE, 0, where);
    SendMessageW(hText, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(hText, WM_LBUTTONUP, 0, where);
    Pump();
}

// The caret put in the words and Enter pressed, as from the keyboard.
void EnterOnWords(HWND hViewer, const wchar_t* pszWords) {
    HWND hText = TextOf(hViewer);
    const LONG at = PositionOf(hViewer, pszWords);
    ASSERT_GE(at, 0);
    CHARRANGE caret{at + 1, at + 1};
    SendMessageW(hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    SendMessageW(hText, WM_KEYDOWN, VK_RETURN, 0);
    Pump();
}

void Press(HWND hButton) {
    ASSERT_NE(hButton, nullptr);
    SendMessageW(hButton, BM_CLICK, 0, 0);
    Pump();
}

class HelpViewerTest : public testing::Test {
protected:
    void SetUp() override {
        tolvane::UseHelpViewer();
        tolvane::SetHelpHandler({});
        SetMessageBoxHandler([this](const CString& strText, unsigned) {
            m_boxes.push_back(strText.GetString());
            return IDOK;
        });
        // The window that asks for help, at the left of the screen, as the program's dialog.
        m_hAsker = CreateWindowExW(0, L"STATIC", L"Asker", WS_POPUP | WS_VISIBLE | WS_BORDER, 40,
                                   60, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hAsker, nullptr);
    }

    void TearDown() override {
        WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
        DestroyWindow(m_hAsker);
        SetMessageBoxHandler(nullptr);
        Pump();
    }

    // A help file of the test's own, beside its pages, and its path.
    std::string WriteHelpFile(const std::string& index) {
        EXPECT_TRUE(m_folder.Write("Mine.hlp", index));
        EXPECT_TRUE(m_folder.Write("start.html", "<html><head><title>Start</title></head><body>"
                                                 "<h2>Start</h2><p>The start page.</p></body>"
                                                 "</html>"));
        EXPECT_TRUE(m_folder.Write("ten.html", "<html><body><p>Topic ten, see "
                                               "<a href=\"start.html\">the start</a> or "
                                               "<a href=\"http://example.org/\">the web</a>."
                                               "</p></body></html>"));
        return m_folder / "Mine.hlp";
    }

    HWND m_hAsker = nullptr;
    ScratchFolder m_folder;
    std::vector<std::string> m_boxes;
};

TEST_F(HelpViewerTest, AContextOpensItsTopicBesideTheWindowThatAsked) {
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    EXPECT_TRUE(IsWindowVisible(hViewer));
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "dialog.html");
    EXPECT_EQ(WindowText(hViewer), "Renaming the files of a folder - Tolvane Help");
    const std::string text = Shown(hViewer);
    EXPECT_EQ(text.rfind("Renaming the files of a folder\r", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\rStep by step\r"), std::string::npos);
    EXPECT_NE(text.find("1. Type the folder into Folder containing files to rename"),
              std::string::npos);
    EXPECT_EQ(text.find('<'), std::string::npos) << "no markup in the text";
    EXPECT_TRUE(m_boxes.empty());

    // Beside the window that asked, over none of it, within the screen.
    RECT asker{};
    RECT viewer{};
    GetWindowRect(m_hAsker, &asker);
    GetWindowRect(hViewer, &viewer);
    EXPECT_EQ(viewer.left, asker.right);
    EXPECT_EQ(viewer.top, asker.top);
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &asker, &viewer));
    EXPECT_LE(viewer.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(viewer.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The size the help file gives its window "cmd", 560 x 680, inside the frame.
    RECT client{};
    GetClientRect(hViewer, &client);
    EXPECT_EQ(client.right, 560);
    EXPECT_EQ(client.bottom, 680);

    // A list item's further lines start under its words; a paragraph after the list does not
    // hang as the items do.
    EXPECT_GT(HangingIndentAt(hViewer, L"Type the folder into"), 0);
    EXPECT_EQ(HangingIndentAt(hViewer, L"A folder holds"), 0);
    EXPECT_EQ(HangingIndentAt(hViewer, L"Every piece but"), 0);

    // Read-only: typing changes nothing.
    HWND hText = TextOf(hViewer);
    EXPECT_TRUE(GetWindowLongW(hText, GWL_STYLE) & ES_READONLY);
    SendMessageW(hText, WM_CHAR, L'x', 0);
    EXPECT_EQ(Shown(hViewer), text);
}

// Where the screen gives the window less room than its size (a wide dialog, large text), the
// window is narrower beside the dialog, and its buttons share its width: Close stays in it.
TEST_F(HelpViewerTest, ANarrowWindowKeepsEveryButtonInIt) {
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    for (const int nWidth : {560, 300, 200}) {
        SCOPED_TRACE(nWidth);
        RECT frame{0, 0, nWidth, 400};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        SetWindowPos(hViewer, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        RECT client{};
        GetClientRect(hViewer, &client);
        ASSERT_EQ(client.right, nWidth);
        int nRightmost = 0;
        for (const wchar_t* pszButton : {L"&Contents", L"&Back", L"&Forward", L"C&lose"}) {
            HWND hButton = ButtonOf(hViewer, pszButton);
            ASSERT_NE(hButton, nullptr);
            RECT button{};
            GetWindowRect(hButton, &button);
            MapWindowPoints(nullptr, hViewer, reinterpret_cast<POINT*>(&button), 2);
            EXPECT_GE(button.left, nRightmost) << "over the button before it";
            EXPECT_LE(button.right, client.right) << "past the window's edge";
            EXPECT_GT(button.right - button.left, 0);
            nRightmost = button.right;
        }
    }
}

TEST_F(HelpViewerTest, ALinkFollowedShowsItsPage) {
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);

    // "See also: The controls of the dialog", clicked.
    ClickWords(hViewer, L"The controls of the dialog,");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "controls.html");
    EXPECT_EQ(WindowText(hViewer), "The controls of the dialog - Tolvane Help");
    EXPECT_NE(Shown(hViewer).find("Folder containing files to rename"), std::string::npos);

    // A link with an anchor, from the keyboard: the page opens scrolled to the anchor's heading,
    // as far as the text goes (the journals' part is the page's last, shorter than the window).
    EnterOnWords(hViewer, L"The journals of the renames");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "remember.html");
    EXPECT_GT(FirstLineInSight(hViewer), 0);
    EXPECT_TRUE(InSight(hViewer, L"The journals of the renames"));

    // Enter where there is no link does nothing.
    EnterOnWords(hViewer, L"Tolvane keeps two things");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "remember.html");

    // Back and forward retrace the way.
    HWND hBack = ButtonOf(hViewer, L"&Back");
    HWND hForward = ButtonOf(hViewer, L"&Forward");
    EXPECT_FALSE(IsWindowEnabled(hForward));
    Press(hBack);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "controls.html");
    Press(hBack);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "dialog.html");
    EXPECT_FALSE(IsWindowEnabled(hBack));
    ASSERT_TRUE(IsWindowEnabled(hForward));
    Press(hForward);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "controls.html");

    // An anchor in the middle of a long page: its heading is the first line in sight.
    Press(hBack);
    EnterOnWords(hViewer, L"the question");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "messages.html");
    EXPECT_EQ(FirstVisibleLine(hViewer), "Total files to rename: ... Begin renaming?");
}

TEST_F(HelpViewerTest, TheContentsByTheButtonAndByTheCall) {
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    Press(ButtonOf(hViewer, L"&Contents"));
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "contents.html");
    // The page's title begins with the help file's: said once.
    EXPECT_EQ(WindowText(hViewer), "Tolvane Help: Contents");
    const std::string text = Shown(hViewer);
    EXPECT_NE(text.find("\xE2\x80\xA2 Renaming the files of a folder: what Tolvane does"),
              std::string::npos);
    // Every page of the contents is a link that opens it.
    ClickWords(hViewer, L"Safety");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "safety.html");

    // The contents as a call asks for it, for the finder as for the contents.
    for (UINT command : {0x0003u, 0x000Bu}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, command, 0), TRUE);
        EXPECT_EQ(tolvane::GetHelpWindow("cmd"), hViewer);
        EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "contents.html");
    }
    // A call without a window's name has the file's main window.
    ASSERT_EQ(WinHelpA(m_hAsker, "Glenwick.hlp", 0x000B, 0), TRUE);
    HWND hMain = tolvane::GetHelpWindow("main");
    ASSERT_NE(hMain, nullptr);
    EXPECT_NE(hMain, hViewer);
    EXPECT_EQ(tolvane::GetHelpWindowPage("main"), "contents.html");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HelpViewerTest, LaterCallsReuseTheWindow) {
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    Press(ButtonOf(hViewer, L"&Contents"));
    // The user moved the window: the next call leaves it where it is.
    SetWindowPos(hViewer, nullptr, 700, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, 3081), TRUE);
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), hViewer);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "controls.html");
    RECT viewer{};
    GetWindowRect(hViewer, &viewer);
    EXPECT_EQ(viewer.left, 700);
    EXPECT_EQ(viewer.top, 20);
    // The way back leads through the pages shown before.
    Press(ButtonOf(hViewer, L"&Back"));
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "contents.html");
    int nViewers = 0;
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(hWnd, name, 64);
            if (wcscmp(name, L"TolvaneHelpWindow") == 0 && IsWindowVisible(hWnd)) {
                ++*reinterpret_cast<int*>(lParam);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&nViewers));
    EXPECT_EQ(nViewers, 1);
}

TEST_F(HelpViewerTest, QuitAndEscCloseTheWindow) {
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    // The quit call names the application's help file, not this one: every window goes.
    EXPECT_EQ(WinHelpA(nullptr, "tolvane_win32_help_tests.hlp", HELP_QUIT, 0), TRUE);
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
    EXPECT_FALSE(IsWindow(hViewer));
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "");

    // Esc in the text, and in a button, closes it; the next call opens it anew.
    for (const wchar_t* pszFocus : {L"text", L"&Contents"}) {
        SCOPED_TRACE(Utf8(pszFocus));
        ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
        hViewer = tolvane::GetHelpWindow("cmd");
        ASSERT_NE(hViewer, nullptr);
        HWND hFocus =
            wcscmp(pszFocus, L"text") == 0 ? TextOf(hViewer) : ButtonOf(hViewer, pszFocus);
        ASSERT_NE(hFocus, nullptr);
        SendMessageW(hFocus, WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
        EXPECT_FALSE(IsWindow(hViewer));
        EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
    }
    // So does Close.
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    hViewer = tolvane::GetHelpWindow("cmd");
    Press(ButtonOf(hViewer, L"C&lose"));
    EXPECT_FALSE(IsWindow(hViewer));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HelpViewerTest, APageThatCannotBeFoundIsSaid) {
    const std::string path = WriteHelpFile("[OPTIONS]\nTITLE=Mine\nCONTENTS=start.html\n"
                                           "[MAP]\n16=missing.html\n0x10a=ten.html\n");
    ASSERT_EQ(WinHelpA(m_hAsker, (path + ">cmd").c_str(), HELP_CONTEXT, 16), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "missing.html");
    EXPECT_EQ(WindowText(hViewer), "Topic not found - Mine");
    const std::string text = Shown(hViewer);
    EXPECT_NE(text.find("The page missing.html of the help file " + path + " cannot be found"),
              std::string::npos)
        << text;
    // It leads on to the contents.
    ClickWords(hViewer, L"Go to the contents");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "start.html");
    EXPECT_EQ(WindowText(hViewer), "Start - Mine");
    EXPECT_NE(Shown(hViewer).find("The start page."), std::string::npos);

    // A page of the file's own, whose link out of the help is not followed.
    ASSERT_EQ(WinHelpA(m_hAsker, (path + ">cmd").c_str(), HELP_CONTEXT, 0x10a), TRUE);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "ten.html");
    EXPECT_EQ(WindowText(hViewer), "Mine");
    ClickWords(hViewer, L"the web");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "ten.html");
    ClickWords(hViewer, L"the start");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "start.html");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HelpViewerTest, AHelpFileThatCannotBeFoundIsSaid) {
    EXPECT_EQ(WinHelpA(m_hAsker, "Nowhere.hlp>cmd", HELP_CONTEXT, kDialogTopic), FALSE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Cannot find the help file Nowhere.hlp.");
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);

    // A context the file has no topic for: said, and the contents shown.
    m_boxes.clear();
    EXPECT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, 77), TRUE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "The help file Glenwick.hlp has no topic for context 77.");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "contents.html");

    // A call the viewer does not know, and none at all without the viewer.
    EXPECT_EQ(WinHelpA(m_hAsker, kProgramHelp, 0x0101, 0), FALSE);
    tolvane::SetHelpViewer({});
    EXPECT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), FALSE);
    tolvane::UseHelpViewer();
}

TEST_F(HelpViewerTest, SearchPathIsTheProgramsFolderThenItsHelpFolderThenBuiltIn) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::string folder = Utf8(program);
    folder.resize(folder.find_last_of('\\'));
    const std::vector<CString> path = tolvane::GetHelpSearchPath();
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(std::string(path[0].GetString()), folder);
    EXPECT_EQ(std::string(path[1].GetString()), folder + "\\help");
    EXPECT_EQ(std::string(path[2].GetString()), ":/help");

    // The first folder that holds the file wins, whatever the case of its name.
    ScratchFolder second;
    ASSERT_TRUE(m_folder.MakeFolder("empty"));
    ASSERT_TRUE(m_folder.MakeFolder("Glenwick.hlp")); // a folder is not the file
    ASSERT_TRUE(second.Write("GLENWICK.HLP", "[OPTIONS]\n"));
    const std::vector<CString> folders = {
        CString((m_folder / "missing").c_str()), CString((m_folder / "empty").c_str()),
        CString(m_folder.Path().c_str()), CString(second.Path().c_str()), CString(":/help")};
    EXPECT_EQ(std::string(tolvane::FindHelpFile("Glenwick.hlp", folders).GetString()),
              second / "Glenwick.hlp");
    EXPECT_EQ(std::string(tolvane::FindHelpFile("glenwick.HLP", {CString(":/help")}).GetString()),
              ":/help/glenwick.HLP");
    EXPECT_EQ(std::string(tolvane::FindHelpFile("Other.hlp", folders).GetString()), "");
    EXPECT_EQ(std::string(tolvane::FindHelpFile("", folders).GetString()), "");
    // A name with a folder is taken as it is.
    EXPECT_EQ(std::string(tolvane::FindHelpFile((second / "Glenwick.hlp").c_str(), {}).GetString()),
              second / "Glenwick.hlp");
    EXPECT_EQ(std::string(
                  tolvane::FindHelpFile((m_folder / "Glenwick.hlp").c_str(), folders).GetString()),
              "");
}

// The download's layout: the help file and its pages in the folder help beside the program,
// which come before the pages built in. The folder is made for the test and removed after it.
TEST_F(HelpViewerTest, TheHelpFolderBesideTheProgramComesBeforeTheBuiltInPages) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder = program;
    folder.resize(folder.find_last_of(L'\\'));
    folder += L"\\help";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr))
        << "a help folder is beside the suite already";
    struct Written {
        std::wstring folder;
        std::vector<std::wstring> files;
        ~Written() {
            for (const std::wstring& file : files) {
                DeleteFileW(file.c_str());
            }
            RemoveDirectoryW(folder.c_str());
        }
    } written{folder, {}};
    const auto write = [&](const wchar_t* pszName, const std::string& text) {
        const std::wstring path = folder + L"\\" + pszName;
        HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        written.files.push_back(path);
        DWORD nWritten = 0;
        EXPECT_TRUE(
            WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr));
        CloseHandle(hFile);
    };
    write(L"Glenwick.hlp", "[OPTIONS]\r\nTITLE=From the folder\r\nCONTENTS=dialog.html\r\n"
                           "[MAP]\r\n3080=dialog.html\r\n");
    write(L"dialog.html", "<html><head><title>Beside</title></head><body><p>The folder's own "
                          "page.</p></body></html>");
    ASSERT_EQ(WinHelpA(m_hAsker, kProgramHelp, HELP_CONTEXT, kDialogTopic), TRUE);
    HWND hViewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(hViewer, nullptr);
    EXPECT_EQ(WindowText(hViewer), "Beside - From the folder");
    EXPECT_EQ(Shown(hViewer), "The folder's own page.");
    WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
}

// The help built into the program: the index maps its contexts to pages that are built in too,
// and every link of every page reached from the contents leads to a page that is built in.
TEST_F(HelpViewerTest, EveryPageOfTheBuiltInHelpIsBuiltIn) {
    const std::optional<std::string> index = tolvane::ReadHelpText(":/help/Glenwick.hlp");
    ASSERT_TRUE(index.has_value());
    const tolvane::HelpIndex help = tolvane::ReadHelpIndex(*index);
    EXPECT_EQ(help.title, "Tolvane Help");
    EXPECT_EQ(help.topics.count(3080), 1u);
    std::vector<std::string> toRead = {help.contents};
    for (const auto& [context, page] : help.topics) {
        toRead.push_back(page);
    }
    std::set<std::string> read;
    while (!toRead.empty()) {
        const std::string page = toRead.back();
        toRead.pop_back();
        if (!read.insert(page).second) {
            continue;
        }
        SCOPED_TRACE(page);
        const std::optional<std::string> html =
            tolvane::ReadHelpText(CString((":/help/" + page).c_str()));
        ASSERT_TRUE(html.has_value());
        for (const tolvane::HelpRun& run : tolvane::ReadHelpPage(*html).runs) {
            if (!run.href.empty()) {
                EXPECT_FALSE(tolvane::LeavesHelpFile(run.href)) << run.href;
                const std::string target = tolvane::TargetOfHelpLink(run.href).page;
                if (!target.empty()) {
                    toRead.push_back(target);
                }
            }
        }
    }
    EXPECT_EQ(read, (std::set<std::string>{"contents.html", "dialog.html", "controls.html",
                                           "messages.html", "safety.html", "remember.html"}));
    EXPECT_FALSE(tolvane::ReadHelpText(":/help/nothing.html").has_value());
}

} // namespace
