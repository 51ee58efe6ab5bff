// The program's dialog templates made into the system's own dialogs: the frame with its caption,
// and every control of the template, in template order, found by its number, of its class, with
// its caption, its styles and its place. Run under Wine on an X server (scripts/test-windows.sh
// starts one for this suite).
#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"
#include "platform/window/win32/ControlClasses.h"
#include "platform/window/win32/MemoryTemplate.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* utf8) {
    tolvane::Expected<std::wstring> wide = tolvane::Wtf8ToWide(utf8 ? utf8 : "");
    return wide ? *wide : L"(not UTF-8)";
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return s;
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

DWORD ExStyle(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
}

// An image static names its image as "#number", which the window holds as the image's ordinal:
// the unit 0xFFFF and the number, as the template has it.
bool NamesImage(const tolvane::DialogItem& item) {
    const DWORD type = item.style & SS_TYPEMASK;
    return Lower(Wide(item.className)) == L"static" && (type == SS_ICON || type == SS_BITMAP) &&
           item.text && item.text[0] == '#';
}

std::wstring Caption(const tolvane::DialogItem& item) {
    if (NamesImage(item)) {
        return {wchar_t{0xFFFF}, static_cast<wchar_t>(std::stoi(item.text + 1))};
    }
    return Wide(item.text);
}

// What the system does to the styles of a template as it makes its windows, by the window's
// class (#32770 is the dialog itself; an empty class is every control). A bit the system may
// take is not asked of the window, a bit it may add is allowed beside the template's; any other
// difference fails.
struct SystemChange {
    const wchar_t* className;
    DWORD styleTaken;
    DWORD styleAdded;
    DWORD exStyleAdded;
    const char* why;
};

const SystemChange kSystemChanges[] = {
    {L"#32770", 0, WS_CLIPSIBLINGS | DS_3DLOOK,
     WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT,
     "the frame DS_MODALFRAME and WS_CAPTION ask for, the three-dimensional look every dialog "
     "of a program for Windows 4.0 and later gets, a popup with a caption clipping its siblings, "
     "and (Wine) a dialog being a parent whose controls Tab walks"},
    {L"", 0, 0, WS_EX_NOPARENTNOTIFY,
     "the dialog manager makes every control without the parent's notifications of creation "
     "and destruction"},
    {L"edit", WS_BORDER, 0, WS_EX_CLIENTEDGE,
     "a bordered edit of a dialog draws the sunken client edge in place of the flat border"},
    {L"combobox", WS_VSCROLL, 0, 0, "a simple combo box hands its scroll bar to its list"},
    {L"msctls_progress32", WS_BORDER, 0, WS_EX_STATICEDGE, "the bar draws its frame itself"},
};

struct Allowed {
    DWORD styleTaken = 0;
    DWORD styleAdded = 0;
    DWORD exStyleAdded = 0;
};

Allowed AllowedChanges(const std::wstring& className, bool control) {
    Allowed allowed;
    for (const SystemChange& change : kSystemChanges) {
        const std::wstring name = change.className;
        if (name == Lower(className) || (control && name.empty())) {
            allowed.styleTaken |= change.styleTaken;
            allowed.styleAdded |= change.styleAdded;
            allowed.exStyleAdded |= change.exStyleAdded;
        }
    }
    return allowed;
}

// The window's styles are the template's, but for what the system may take or add.
void ExpectStyles(HWND hwnd, DWORD style, DWORD exStyle, bool control) {
    const Allowed allowed = AllowedChanges(ClassName(hwnd), control);
    const DWORD got = Style(hwnd);
    const DWORD gotEx = ExStyle(hwnd);
    EXPECT_EQ(style & ~got & ~allowed.styleTaken, 0u)
        << std::hex << "missing from the style " << got << " of the template's " << style;
    EXPECT_EQ(got & ~style & ~allowed.styleAdded, 0u)
        << std::hex << "not in the template's style " << style << " but in " << got;
    EXPECT_EQ(exStyle & ~gotEx, 0u) << std::hex << "missing from the extended style " << gotEx
                                    << " of the template's " << exStyle;
    EXPECT_EQ(gotEx & ~exStyle & ~allowed.exStyleAdded, 0u)
        << std::hex << "not in the template's extended style " << exStyle << " but in " << gotEx;
}

// The place of a control in the dialog's client area in pixels, and the place its template
// gives in dialog units, mapped as the dialog manager maps them: each field on its own.
RECT PlaceInDialog(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

RECT MappedPlace(HWND dialog, short x, short y, short cx, short cy) {
    RECT r{x, y, cx, cy};
    MapDialogRect(dialog, &r);
    return r;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    // TRUE to WM_INITDIALOG: the system puts the focus on the first tab stop, as for the program.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogFromTemplate : public testing::TestWithParam<UINT> {
protected:
    void SetUp() override {
        m_pTemplate = tolvane::FindDialogTemplate(GetParam());
        ASSERT_NE(m_pTemplate, nullptr);
        ASSERT_TRUE(tolvane::InitControlClasses(*m_pTemplate));
        tolvane::Expected<tolvane::MemoryTemplate> built =
            tolvane::BuildMemoryTemplate(*m_pTemplate);
        ASSERT_TRUE(built) << built.error().Words();
        m_built = std::move(*built);
        m_hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                            static_cast<const DLGTEMPLATE*>(m_built.Data()),
                                            nullptr, QuietDialogProc, 0);
        ASSERT_NE(m_hwnd, nullptr) << tolvane::LastWin32Code().message();
    }
    void TearDown() override {
        if (m_hwnd) {
            EXPECT_TRUE(DestroyWindow(m_hwnd));
        }
    }

    const tolvane::DialogTemplate* m_pTemplate = nullptr;
    tolvane::MemoryTemplate m_built;
    HWND m_hwnd = nullptr;
};

TEST_P(DialogFromTemplate, FrameAsTheTemplateSays) {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    EXPECT_EQ(ClassName(m_hwnd), L"#32770");
    EXPECT_EQ(WindowText(m_hwnd), Wide(t.caption));
    ExpectStyles(m_hwnd, t.style, t.exStyle, false);
    RECT client;
    GetClientRect(m_hwnd, &client);
    const RECT size = MappedPlace(m_hwnd, 0, 0, t.cx, t.cy);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
}

// The dialog and its controls speak in the template's typeface, at its size for the screen's
// pixels per inch.
TEST_P(DialogFromTemplate, FontAsTheTemplateSays) {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(m_hwnd, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(font, sizeof(lf), &lf), 0);
    EXPECT_EQ(std::wstring(lf.lfFaceName), Wide(t.typeface));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(lf.lfHeight, -MulDiv(t.pointSize, dpi, 72));
    EXPECT_EQ(lf.lfItalic, FALSE);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    // An image static shows no text, and needs no font.
    HWND child = GetWindow(m_hwnd, GW_CHILD);
    for (int i = 0; i < t.itemCount && child; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        if (!NamesImage(t.items[i])) {
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), font)
                << "control " << i + 1 << ", " << t.items[i].id;
        }
    }
}

TEST_P(DialogFromTemplate, EveryControlAsTheTemplateSays) {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    // The controls' windows stack in template order, the first on top.
    HWND child = GetWindow(m_hwnd, GW_CHILD);
    for (int i = 0; i < t.itemCount; ++i) {
        const tolvane::DialogItem& item = t.items[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1 << " of " << t.itemCount << ", "
                                        << item.id << " \"" << item.text << "\"");
        ASSERT_NE(child, nullptr) << "fewer windows than the template's controls";
        EXPECT_EQ(GetDlgCtrlID(child), item.id);
        if (item.id != IDC_STATIC) {
            EXPECT_EQ(GetDlgItem(m_hwnd, item.id), child);
        }
        EXPECT_EQ(Lower(ClassName(child)), Lower(Wide(item.className)));
        EXPECT_EQ(WindowText(child), Caption(item));
        ExpectStyles(child, item.style, item.exStyle, true);

        const RECT got = PlaceInDialog(m_hwnd, child);
        const RECT want = MappedPlace(m_hwnd, item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        // An icon static takes the size of its icon, whatever the template says.
        if (!NamesImage(item) || (item.style & SS_TYPEMASK) != SS_ICON) {
            EXPECT_EQ(got.right, want.right) << "width";
            EXPECT_EQ(got.bottom, want.bottom) << "height";
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "more windows than the template's controls";
}

// TRUE from WM_INITDIALOG leaves the focus on the template's first tab stop (OK on the form), so
// that the keyboard starts where the template says.
TEST_P(DialogFromTemplate, FocusOnTheFirstTabStop) {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    const tolvane::DialogItem* first = nullptr;
    for (int i = 0; i < t.itemCount && !first; ++i) {
        if (t.items[i].style & WS_TABSTOP) {
            first = &t.items[i];
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(m_hwnd, first->id));
}

// The system's own walk of the Tab key, GetNextDlgTabItem, visits the template's tab stops in
// template order, skipping those hidden or disabled (1439 starts disabled), and comes back round.
TEST_P(DialogFromTemplate, TabWalksTheTemplatesTabStops) {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    std::vector<int> want;
    for (int i = 0; i < t.itemCount; ++i) {
        const DWORD style = t.items[i].style;
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
            want.push_back(t.items[i].id);
        }
    }
    ASSERT_FALSE(want.empty());
    std::vector<int> got;
    HWND first = GetDlgItem(m_hwnd, want.front());
    HWND at = first;
    do {
        got.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(m_hwnd, at, FALSE);
    } while (at && at != first && got.size() <= want.size());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogFromTemplate,
                         testing::Values(IDD_RENAME_DIALOG, IDD_ABOUTBOX),
                         [](const testing::TestParamInfo<UINT>& param) {
                             return "Template" + std::to_string(param.param);
                         });

// The form run modally by the system's own loop (DialogBoxIndirectParamW), whose IsDialogMessage
// gives the keyboard: Enter in any edit field, the extension list's too, presses the default
// button OK, and Esc presses Cancel.
struct KeyCase {
    const char* what;
    int control;
    bool comboEdit; // the edit field of the simple combo box, not the box itself
    WPARAM key;
    INT_PTR result;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

constexpr UINT_PTR kGiveUpTimer = 1;

INT_PTR CALLBACK KeyDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const KeyCase& c = *reinterpret_cast<const KeyCase*>(lParam);
        HWND target = GetDlgItem(hwnd, c.control);
        if (c.comboEdit) {
            target = FindWindowExW(target, nullptr, L"Edit", nullptr);
        }
        SetFocus(target);
        PostMessageW(target, WM_KEYDOWN, c.key, 1);
        // A key the dialog does not take ends the run all the same, and the test says so.
        SetTimer(hwnd, kGiveUpTimer, 5000, nullptr);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hwnd, LOWORD(wParam));
        }
        return TRUE;
    case WM_TIMER:
        EndDialog(hwnd, -2);
        return TRUE;
    default:
        return FALSE;
    }
}

class ModalKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ModalKeys, ThroughTheSystemsDialogLoop) {
    const tolvane::DialogTemplate* t = tolvane::FindDialogTemplate(IDD_RENAME_DIALOG);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(tolvane::InitControlClasses(*t));
    tolvane::Expected<tolvane::MemoryTemplate> built = tolvane::BuildMemoryTemplate(*t);
    ASSERT_TRUE(built) << built.error().Words();
    const KeyCase& c = GetParam();
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), static_cast<const DLGTEMPLATE*>(built->Data()), nullptr,
        KeyDialogProc, reinterpret_cast<LPARAM>(&c));
    EXPECT_EQ(result, c.result) << "-2: nothing pressed OK or Cancel in five seconds";
}

INSTANTIATE_TEST_SUITE_P(
    Form, ModalKeys,
    testing::Values(KeyCase{"EnterInTheFolder", 1430, false, VK_RETURN, IDOK},
                    KeyCase{"EnterInThePrefix", 1431, false, VK_RETURN, IDOK},
                    KeyCase{"EnterInTheExtensionList", 1003, true, VK_RETURN, IDOK},
                    KeyCase{"EscInTheSuffix", 1436, false, VK_ESCAPE, IDCANCEL},
                    KeyCase{"EscOnRename", 1000, false, VK_ESCAPE, IDCANCEL}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.what); });

} // namespace
