// Takes the screenshots of scripts/screenshots-windows.sh: runs the program's own application
// object, and with it the real form (CRenameDlg), under Wine on the display it is given, works the
// controls through their own messages as the form's suite does, and saves the screen around the
// program's windows after every step that opens one, as a 24-bit BMP (the script makes PNGs of
// them). Every window that shows must lie wholly on the screen, frame included; the driver fails
// when one does not, and when a window it waits for does not come.
//
//   tolvane.exe <output folder> <folder with sample files> [<suffix of the pictures' names>]
//
// The steps run from a timer of the thread, which every modal loop of the program dispatches:
// the form's, the message box's, the folder picker's and the menu's. A step that opens a modal
// window sets the timer of the next step first, so that the steps go on from inside that
// window's own loop.
#include "res/resource.h"
#include "ui/RenameApp.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

std::wstring g_outDir;
std::wstring g_sampleFolder;
std::wstring g_suffix;
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;
int g_shots = 0;
int g_failures = 0;

// The time a step leaves the screen to be drawn before the next one looks at it.
constexpr UINT kStepMilliseconds = 600;
// A run that has not ended by then waits for a window that never came.
constexpr DWORD kGiveUpMilliseconds = 120000;

void Fail(const char* what) {
    std::fprintf(stderr, "screenshots: %s\n", what);
    std::fflush(stderr);
    ++g_failures;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int nBytes = ::WideCharToMultiByte(
        CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(),
                          nBytes, nullptr, nullptr);
    return utf8;
}

std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

HWND Dialog() {
    CWnd* pMain = AfxGetApp()->m_pMainWnd;
    return pMain ? pMain->GetSafeHwnd() : nullptr;
}

// The program's windows that show: the form, its boxes, the picker and the open menus.
std::vector<HWND> ShownWindows() {
    std::vector<HWND> windows;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            if (::IsWindowVisible(hwnd)) {
                reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The shown window of the program, other than the form, whose title is title (a menu has none;
// the system's name of its class, "#32768", finds it).
HWND ShownWindow(const wchar_t* title) {
    for (HWND hwnd : ShownWindows()) {
        if (hwnd != Dialog() && (TextOf(hwnd) == title || ClassOf(hwnd) == title)) {
            return hwnd;
        }
    }
    return nullptr;
}

// The shown window of the program whose title begins with these words ("Preview - tolvane").
HWND ShownWindowTitled(const wchar_t* words) {
    for (HWND hwnd : ShownWindows()) {
        if (hwnd != Dialog() && TextOf(hwnd).rfind(words, 0) == 0) {
            return hwnd;
        }
    }
    return nullptr;
}

// The window the form's modal loop has given way to: the box, the picker or the About box.
HWND ModalWindow() {
    HWND hActive = ::GetActiveWindow();
    return hActive && hActive != Dialog() ? hActive : nullptr;
}

RECT ScreenRect() {
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

std::string Describe(HWND hwnd) {
    const std::wstring title = TextOf(hwnd);
    return Narrow(title.empty() ? ClassOf(hwnd) : title);
}

// Every window that shows lies wholly on the screen, its frame included (Wine draws the frames
// itself: the window's rectangle is its frame's).
void CheckOnScreen(const char* name) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (HWND hwnd : ShownWindows()) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        if (r.left < work.left || r.top < work.top || r.right > work.right ||
            r.bottom > work.bottom) {
            std::fprintf(stderr,
                         "screenshots: %s: \"%s\" at %ld,%ld %ldx%ld leaves the screen %ldx%ld\n",
                         name, Describe(hwnd).c_str(), r.left, r.top, r.right - r.left,
                         r.bottom - r.top, work.right - work.left, work.bottom - work.top);
            ++g_failures;
        }
    }
}

// A window that belongs beside another lies over none of it, where the screen has room for both
// side by side: the plan beside its question and the form, the preview beside the form.
void CheckApart(HWND hwnd, HWND hOther, const char* name, const char* otherName) {
    RECT a{};
    RECT b{};
    RECT both{};
    ::GetWindowRect(hwnd, &a);
    ::GetWindowRect(hOther, &b);
    const RECT screen = ScreenRect();
    const bool bRoom = (a.right - a.left) + (b.right - b.left) <= screen.right - screen.left;
    if (::IntersectRect(&both, &a, &b) && bRoom) {
        std::fprintf(stderr, "screenshots: %s at %ld,%ld lies over %s at %ld,%ld\n", name, a.left,
                     a.top, otherName, b.left, b.top);
        ++g_failures;
    }
}

bool WriteBitmapFile(const std::wstring& file, const void* pBits, int nWidth, int nHeight,
                     int nStride) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = nWidth;
    info.biHeight = nHeight;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const DWORD nImageBytes = static_cast<DWORD>(nStride) * static_cast<DWORD>(nHeight);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42; // "BM"
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + nImageBytes;
    FILE* f = _wfopen(file.c_str(), L"wb");
    if (!f) {
        return false;
    }
    const bool bWritten = std::fwrite(&header, sizeof(header), 1, f) == 1 &&
                          std::fwrite(&info, sizeof(info), 1, f) == 1 &&
                          std::fwrite(pBits, nImageBytes, 1, f) == 1;
    return std::fclose(f) == 0 && bWritten;
}

// The screen within r, as the display shows it, into a 24-bit BMP.
bool SaveScreen(const RECT& r, const std::wstring& file) {
    const int nWidth = r.right - r.left;
    const int nHeight = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = nHeight; // bottom-up, as a BMP file has its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    bool bSaved = false;
    if (hBitmap) {
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        if (::BitBlt(hMemory, 0, 0, nWidth, nHeight, hScreen, r.left, r.top,
                     SRCCOPY | CAPTUREBLT)) {
            ::GdiFlush();
            const int nStride = (nWidth * 3 + 3) & ~3;
            bSaved = WriteBitmapFile(file, pBits, nWidth, nHeight, nStride);
        }
        ::SelectObject(hMemory, hOld);
        ::DeleteObject(hBitmap);
    }
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return bSaved;
}

// The screen around every window that shows, the form, its boxes and its menus.
void Shot(const char* name) {
    CheckOnScreen(name);
    RECT area{};
    for (HWND hwnd : ShownWindows()) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        ::UnionRect(&area, &area, &r);
    }
    if (::IsRectEmpty(&area)) {
        Fail("nothing to take a picture of");
        return;
    }
    ::InflateRect(&area, 8, 8);
    const RECT screen = ScreenRect();
    ::IntersectRect(&area, &area, &screen);
    wchar_t file[64];
    std::swprintf(file, 64, L"%02d-", ++g_shots);
    const std::wstring path =
        g_outDir + L"\\" + file + std::wstring(name, name + std::strlen(name)) + g_suffix + L".bmp";
    if (!SaveScreen(area, path)) {
        Fail("cannot save a screenshot");
        return;
    }
    std::printf("%s\n", Narrow(path).c_str());
    std::fflush(stdout);
}

// What the system and the form say of the pixels: the dots per inch the program is given, its
// awareness of them, the form's size, the font it asked for and the one the system gave it, and
// the dialog units that follow from that font.
void ReportScale() {
    HWND hDlg = Dialog();
    RECT r{};
    ::GetWindowRect(hDlg, &r);
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(hDlg, WM_GETFONT, 0, 0));
    LOGFONTW asked{};
    ::GetObjectW(hFont, sizeof(asked), &asked);
    HDC hdc = ::GetDC(hDlg);
    const int nScreenDpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    HGDIOBJ hOld = ::SelectObject(hdc, hFont);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(hdc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(hdc, &metrics);
    ::SelectObject(hdc, hOld);
    ::ReleaseDC(hDlg, hdc);
    RECT units{0, 0, 4, 8};
    ::MapDialogRect(hDlg, &units);
    const DPI_AWARENESS awareness =
        ::GetAwarenessFromDpiAwarenessContext(::GetWindowDpiAwarenessContext(hDlg));
    static const char* const kAwareness[] = {"unaware", "system aware", "per-monitor aware"};
    std::printf("screenshots: system %u dpi, screen DC %d dpi, the form %u dpi, %s; the form "
                "%ldx%ld pixels at %ld,%ld; its font \"%s\" %ld pixels high, given \"%s\" %ld "
                "high, %ld wide on average; dialog units %ldx%ld pixels per 4x8; screen %dx%d\n",
                ::GetDpiForSystem(), nScreenDpi, ::GetDpiForWindow(hDlg),
                awareness >= 0 && awareness <= 2 ? kAwareness[awareness] : "awareness unknown",
                r.right - r.left, r.bottom - r.top, r.left, r.top, Narrow(asked.lfFaceName).c_str(),
                asked.lfHeight, Narrow(face).c_str(), metrics.tmHeight, metrics.tmAveCharWidth,
                units.right, units.bottom, ::GetSystemMetrics(SM_CXSCREEN),
                ::GetSystemMetrics(SM_CYSCREEN));
    std::fflush(stdout);
}

// The text of a message box: its static control, which the system numbers 0xFFFF.
std::wstring BoxText(HWND hBox) {
    return TextOf(::GetDlgItem(hBox, 0xFFFF));
}

// A click as the user's: the button's own BM_CLICK, which sends its notification.
void Click(HWND hwnd, int nID) {
    ::SendDlgItemMessageW(hwnd, nID, BM_CLICK, 0, 0);
}

// Closes a modal window with one of its buttons, as a click on it would.
void Answer(HWND hwnd, int nID) {
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, nID)));
}

// A click of the mouse on the entry of an open menu, where the menu shows it.
void ClickMenuEntry(HMENU hMenu, UINT nID) {
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        RECT r{};
        if (::GetMenuItemID(hMenu, i) != nID ||
            !::GetMenuItemRect(Dialog(), hMenu, static_cast<UINT>(i), &r)) {
            continue;
        }
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        INPUT clicks[2] = {};
        clicks[0].type = INPUT_MOUSE;
        clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        clicks[1].type = INPUT_MOUSE;
        clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(2, clicks, sizeof(INPUT));
        return;
    }
    Fail("no such menu entry on the screen");
}

void Expect(bool bTrue, const char* what) {
    if (!bTrue) {
        Fail(what);
    }
}

// Runs the next step a little later, so that the screen has been drawn; a step that opens a
// modal window keeps running the steps from inside that window's own loop.
void CALLBACK RunNext(HWND, UINT, UINT_PTR idTimer, DWORD) {
    ::KillTimer(nullptr, idTimer);
    if (g_next >= g_steps.size()) {
        return;
    }
    auto step = g_steps[g_next++];
    ::SetTimer(nullptr, 0, kStepMilliseconds, RunNext);
    step();
}

void Add(std::function<void()> step) {
    g_steps.push_back(std::move(step));
}

void BuildSteps() {
    Add([] {
        if (!Dialog()) {
            Fail("the dialog did not open");
            return;
        }
        ReportScale();
        Shot("start");
    });
    // The sample folder and a prefix, typed into their fields.
    Add([] {
        ::SetDlgItemTextW(Dialog(), IDC_FOLDER, g_sampleFolder.c_str());
        ::SetDlgItemTextW(Dialog(), IDC_PREFIX, L"Trip");
    });
    // The folder picker, opened at the folder of the field.
    Add([] { Click(Dialog(), IDC_BROWSE); });
    Add([] {
        HWND hPicker = ModalWindow();
        if (!hPicker) {
            Fail("no folder picker");
            return;
        }
        Shot("folder-picker");
    });
    Add([] {
        if (HWND hPicker = ModalWindow()) {
            Answer(hPicker, IDCANCEL);
        }
    });
    // The confirmation of a run, answered No.
    Add([] { Click(Dialog(), IDC_RENAME); });
    Add([] {
        HWND hBox = ModalWindow();
        if (!hBox) {
            Fail("no confirmation box");
            return;
        }
        const std::wstring text = BoxText(hBox);
        std::printf("screenshots: the confirmation says: %s\n", Narrow(text).c_str());
        Expect(text.find(g_sampleFolder) != std::wstring::npos,
               "the confirmation does not name the folder");
        Shot("confirmation");
    });
    // The plan beside its question: it shows while the box asks, beside the box and the form.
    Add([] {
        HWND hPlan = ShownWindowTitled(L"Files to rename");
        HWND hBox = ModalWindow();
        if (!hPlan || !hBox) {
            Fail("no plan beside the confirmation");
            return;
        }
        CheckApart(hPlan, hBox, "the plan", "its question");
        CheckApart(hPlan, Dialog(), "the plan", "the dialog");
        CheckOnScreen("the plan");
        Shot("plan-beside-its-question");
    });
    Add([] {
        if (HWND hBox = ModalWindow()) {
            Answer(hBox, IDNO);
        } else {
            Fail("no confirmation box to answer");
        }
    });
    // The preview beside the form, from the window menu's Preview..., closed with Esc.
    Add([] {
        if (ShownWindowTitled(L"Files to rename")) {
            Fail("the plan outlived its question");
        }
        ::PostMessageW(Dialog(), WM_SYSCOMMAND, IDM_PREVIEW, 0);
    });
    Add([] {
        HWND hPreview = ShownWindowTitled(L"Preview");
        if (!hPreview) {
            Fail("no preview");
            return;
        }
        CheckApart(hPreview, Dialog(), "the preview", "the dialog");
        CheckOnScreen("the preview");
        Shot("preview-beside-the-dialog");
        ::PostMessageW(hPreview, WM_CLOSE, 0, 0);
    });

    // The window menu, as Alt+Space opens it.
    Add([] { ::PostMessageW(Dialog(), WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE); });
    Add([] {
        if (!ShownWindow(L"#32768")) {
            Fail("no window menu");
            return;
        }
        Shot("window-menu");
    });
    // About, clicked in the menu. (Its access key would not do under Wine, whose own "About
    // Wine" entry above it has the same one.)
    Add([] { ClickMenuEntry(::GetSystemMenu(Dialog(), FALSE), IDM_ABOUTBOX); });
    Add([] {
        HWND hAbout = ShownWindow(L"About Tolvane");
        if (!hAbout) {
            Fail("no About box");
            return;
        }
        Shot("about");
        Answer(hAbout, IDOK);
    });
    // The help of the form, from its Help button, beside the form.
    Add([] { Click(Dialog(), IDC_HELP_BUTTON); });
    Add([] {
        HWND hHelp = nullptr;
        for (HWND hwnd : ShownWindows()) {
            if (hwnd != Dialog() && TextOf(hwnd).find(L"Help") != std::wstring::npos) {
                hHelp = hwnd;
            }
        }
        if (!hHelp) {
            Fail("no help window");
            return;
        }
        CheckApart(hHelp, Dialog(), "the help", "the dialog");
        CheckOnScreen("the help");
        Shot("help-beside-the-dialog");
        ::PostMessageW(hHelp, WM_CLOSE, 0, 0);
    });
    Add([] { Answer(Dialog(), IDCANCEL); });
}

DWORD WINAPI GiveUp(void*) {
    ::Sleep(kGiveUpMilliseconds);
    std::fprintf(stderr, "screenshots: still running after %lu seconds, at step %zu\n",
                 kGiveUpMilliseconds / 1000, g_next);
    std::fflush(stderr);
    ::ExitProcess(3);
}

} // namespace

int main(int argc, char** argv) {
    int nArgs = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!args || nArgs < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <sample folder> [<suffix>]\n",
                     argc > 0 ? argv[0] : "tolvane");
        return 2;
    }
    g_outDir = args[1];
    g_sampleFolder = args[2];
    g_suffix = nArgs > 3 ? args[3] : L"";
    ::LocalFree(args);
    ::CreateDirectoryW(g_outDir.c_str(), nullptr);

    // The application object lives in the library; taking its address here keeps it in the
    // link, where it registers itself before main runs.
    CWinApp* volatile pApp = &theApp;
    static_cast<void>(pApp);
    ::CloseHandle(::CreateThread(nullptr, 0, GiveUp, nullptr, 0, nullptr));

    BuildSteps();
    ::SetTimer(nullptr, 0, 1500, RunNext);
    theApp.InitInstance();
    if (g_next < g_steps.size()) {
        Fail("the dialog closed before the last step");
    }
    return g_failures == 0 ? 0 : 1;
}
