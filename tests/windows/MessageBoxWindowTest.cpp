// The message box on the screen on Windows, through a real box: found by its title, its buttons
// and icon looked at, a button pressed, the answer checked. Needs an X server, as the other
// dialog tests.
#include "platform/window/win32/MessageBoxWindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// What the box showed, as the timer found it while the box waited for its answer.
struct SeenBox {
    bool found = false;
    std::vector<int> buttons; // of IDOK, IDCANCEL, IDYES, IDNO, in that order
    bool textShown = false;
    HICON icon = nullptr;
    int press = 0; // the button to press
};

SeenBox g_seen;
const wchar_t* g_title = nullptr;
const wchar_t* g_text = nullptr;

BOOL CALLBACK LookAtChild(HWND child, LPARAM) {
    if (TextOf(child) == g_text) {
        g_seen.textShown = true;
    }
    if (auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0))) {
        g_seen.icon = icon;
    }
    return TRUE;
}

// Runs in the box's own modal loop: looks at the box, then presses the button as a click would.
void CALLBACK LookAndPress(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(nullptr, g_title);
    if (!box) {
        return; // not up yet: the timer comes again
    }
    KillTimer(nullptr, id);
    g_seen.found = true;
    for (int button : {IDOK, IDCANCEL, IDYES, IDNO}) {
        if (GetDlgItem(box, button)) {
            g_seen.buttons.push_back(button);
        }
    }
    EnumChildWindows(box, LookAtChild, 0);
    if (HWND button = GetDlgItem(box, g_seen.press)) {
        SendMessageW(button, BM_CLICK, 0, 0);
    }
}

// Gives up on a box that never ends, so that the test fails instead of hanging.
void CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND box = FindWindowW(nullptr, g_title)) {
        PostMessageW(box, WM_CLOSE, 0, 0);
    }
}

TEST(MessageBoxWindow, ButtonsIconAndAnswerOfEachType) {
    struct Case {
        UINT type;
        std::vector<int> buttons;
        LPCWSTR icon;
        int press;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDI_INFORMATION, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDI_WARNING, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDI_WARNING, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDI_QUESTION, IDYES},
        {MB_YESNO, {IDYES, IDNO}, IDI_QUESTION, IDNO},
    };
    for (const Case& c : cases) {
        g_seen = SeenBox{};
        g_seen.press = c.press;
        g_title = L"tolvane_win32_dialog_tests \u00E9";
        g_text = L"Rename 3 files in C:\\Fotos \u00E9t\u00E9?";
        const UINT_PTR look = SetTimer(nullptr, 0, 20, LookAndPress);
        const UINT_PTR giveUp = SetTimer(nullptr, 0, 5000, GiveUp);
        const int answer =
            tolvane::ShowMessageBoxWindow("Rename 3 files in C:\\Fotos \xC3\xA9t\xC3\xA9?",
                                          "tolvane_win32_dialog_tests \xC3\xA9", c.type);
        KillTimer(nullptr, look);
        KillTimer(nullptr, giveUp);

        EXPECT_TRUE(g_seen.found) << "type " << c.type << ": no box with the title";
        EXPECT_EQ(g_seen.buttons, c.buttons) << "type " << c.type;
        EXPECT_TRUE(g_seen.textShown) << "type " << c.type;
        EXPECT_EQ(g_seen.icon, LoadIconW(nullptr, c.icon)) << "type " << c.type;
        EXPECT_EQ(answer, c.press) << "type " << c.type;
    }
}

} // namespace
