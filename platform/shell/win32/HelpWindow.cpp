#include "platform/shell/win32/HelpWindow.h"

#include "platform/shell/help/HelpBeside.h"
#include "platform/shell/win32/HelpFiles.h"
#include "platform/window/win32/ShownText.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>

namespace tolvane {

namespace {

constexpr const wchar_t* kWindowClass = L"TolvaneHelpWindow";

// The controls of the window, by their ids.
enum : UINT { kContentsId = 1, kBackId, kForwardId, kCloseId, kTextId };

// The window's size when the help file names none, as the Qt viewer has it (96 dpi pixels).
constexpr int kDefaultWidth = 520;
constexpr int kDefaultHeight = 600;

// The sizes of the text, in twips (a twentieth of a point).
constexpr LONG kTextSize = 200;
constexpr LONG kHeadingSize = 240;
constexpr LONG kTitleSize = 300;

// The rich edit control's class: msftedit's where it is, else riched20's. Loaded once, for the
// life of the process.
const wchar_t* RichEditClass() {
    static const wchar_t* const name = [] {
        if (::LoadLibraryW(L"msftedit.dll")) {
            return MSFTEDIT_CLASS;
        }
        if (::LoadLibraryW(L"riched20.dll")) {
            return RICHEDIT_CLASSW;
        }
        return static_cast<const wchar_t*>(nullptr);
    }();
    return name;
}

// The program's own icon: the first icon group of its resources, whatever its id.
HICON ProgramIcon() {
    HMODULE hModule = ::GetModuleHandleW(nullptr);
    HICON hIcon = nullptr;
    ::EnumResourceNamesW(
        hModule, RT_GROUP_ICON,
        [](HMODULE hModuleIn, LPCWSTR, LPWSTR pszName, LONG_PTR lParam) -> BOOL {
            *reinterpret_cast<HICON*>(lParam) = ::LoadIconW(hModuleIn, pszName);
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&hIcon));
    return hIcon ? hIcon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

bool RegisterWindowClass(WNDPROC pfnWindowProc) {
    static const bool registered = [pfnWindowProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = pfnWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.hIcon = ProgramIcon();
        wc.lpszClassName = kWindowClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

int PixelsPerInch() {
    HDC hdc = ::GetDC(nullptr);
    const int dpi = hdc ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) {
        ::ReleaseDC(nullptr, hdc);
    }
    return dpi > 0 ? dpi : 96;
}

int Scaled(int nPixels) {
    return ::MulDiv(nPixels, PixelsPerInch(), 96);
}

// The text of a run as the control takes it: UTF-16, its lines ended by a paragraph mark.
std::wstring ControlText(const std::string& text) {
    std::wstring wide = ShownText(text.c_str());
    std::replace(wide.begin(), wide.end(), L'\n', L'\r');
    return wide;
}

CHARFORMAT2W FormatOf(unsigned style, bool bLink, const std::wstring& faceName) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_LINK;
    cf.yHeight = style & kHelpTitle ? kTitleSize : style & kHelpHeading ? kHeadingSize : kTextSize;
    if (style & (kHelpBold | kHelpHeading | kHelpTitle)) {
        cf.dwEffects |= CFE_BOLD;
    }
    if (style & kHelpItalic) {
        cf.dwEffects |= CFE_ITALIC;
    }
    cf.crTextColor = ::GetSysColor(COLOR_WINDOWTEXT);
    if (bLink) {
        // Underlined in the colour of a link, whether or not the control draws links itself.
        cf.dwEffects |= CFE_LINK | CFE_UNDERLINE;
        cf.crTextColor = ::GetSysColor(COLOR_HOTLIGHT);
    }
    faceName.copy(cf.szFaceName, std::min<size_t>(faceName.size(), LF_FACESIZE - 1));
    return cf;
}

// The window's title: the page's own, with the help file's title where the page's does not
// begin with it already; the help file's title for a page without one.
std::string TitleOf(const std::string& page, const std::string& file) {
    if (page.empty()) {
        return file;
    }
    if (file.empty() || page.compare(0, file.size(), file) == 0) {
        return page;
    }
    return page + " - " + file;
}

// The page shown where a page cannot be read: it says which, and leads to the contents.
HelpPage MissingPage(const std::string& page, const CString& strFileName,
                     const std::string& contents) {
    HelpPage missing;
    missing.title = "Topic not found";
    missing.runs.push_back({"This topic cannot be shown", kHelpTitle, "", ""});
    missing.runs.push_back({"\n\nThe page " + page + " of the help file " +
                                strFileName.GetString() +
                                " cannot be found: the help file is not complete.",
                            kHelpPlain, "", ""});
    if (!contents.empty() && contents != page) {
        missing.runs.push_back({"\n\n", kHelpPlain, "", ""});
        missing.runs.push_back({"Go to the contents", kHelpPlain, contents, ""});
    }
    return missing;
}

} // namespace

HelpWindow::HelpWindow(std::string name) : m_name(std::move(name)) {}

HelpWindow::~HelpWindow() {
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
    if (m_hFont) {
        ::DeleteObject(m_hFont);
    }
}

BOOL HelpWindow::Open(const CString& strIndex, const CString& strFileName, const HelpIndex& index,
                      const std::string& page, HWND hAnchor) {
    if (!m_hWnd && !create()) {
        return FALSE;
    }
    if (strIndex != m_strIndex) {
        // The places of another help file's pages are no way back in this one.
        m_back.clear();
        m_forward.clear();
        m_page.clear();
    }
    m_strIndex = strIndex;
    m_strFileName = strFileName;
    m_index = index;
    const bool bFirst = !::IsWindowVisible(m_hWnd);
    go({page, ""});
    if (bFirst) {
        placeBeside(hAnchor);
    }
    ::ShowWindow(m_hWnd, ::IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
    ::SetFocus(m_hText);
    return TRUE;
}

bool HelpWindow::create() {
    const wchar_t* pszRichEdit = RichEditClass();
    if (!pszRichEdit || !RegisterWindowClass(&HelpWindow::WindowProc)) {
        return false;
    }
    HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
    m_hWnd = ::CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, Scaled(kDefaultWidth), Scaled(kDefaultHeight),
                               nullptr, nullptr, hInstance, nullptr);
    if (!m_hWnd) {
        return false;
    }
    // From here on its messages come to this object; until now the system's default had them.
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        m_hFont = ::CreateFontIndirectW(&metrics.lfMessageFont);
        m_faceName = metrics.lfMessageFont.lfFaceName;
    }
    const auto makeChild = [&](const wchar_t* pszClass, const wchar_t* pszText, DWORD style,
                               DWORD exStyle, UINT nId) {
        HWND hChild = ::CreateWindowExW(
            exStyle, pszClass, pszText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0,
            m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nId)), hInstance, nullptr);
        if (hChild) {
            ::SendMessageW(hChild, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
            ::SetWindowSubclass(hChild, &HelpWindow::ChildProc, 1,
                                reinterpret_cast<DWORD_PTR>(this));
        }
        return hChild;
    };
    m_hContents = makeChild(L"BUTTON", L"&Contents", BS_PUSHBUTTON, 0, kContentsId);
    m_hBack = makeChild(L"BUTTON", L"&Back", BS_PUSHBUTTON, 0, kBackId);
    m_hForward = makeChild(L"BUTTON", L"&Forward", BS_PUSHBUTTON, 0, kForwardId);
    m_hClose = makeChild(L"BUTTON", L"C&lose", BS_PUSHBUTTON, 0, kCloseId);
    m_hText = makeChild(pszRichEdit, L"",
                        WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                        WS_EX_CLIENTEDGE, kTextId);
    if (!m_hContents || !m_hBack || !m_hForward || !m_hClose || !m_hText) {
        ::DestroyWindow(m_hWnd);
        return false;
    }
    ::SendMessageW(m_hText, EM_SETEVENTMASK, 0, ENM_LINK);
    ::SendMessageW(m_hText, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                   MAKELPARAM(Scaled(8), Scaled(8)));
    layOut();
    return true;
}

void HelpWindow::layOut() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int margin = Scaled(6);
    const int height = Scaled(25);
    // The four buttons keep their width where the window has room, and share a narrow one, so
    // that Close stays in it.
    constexpr int kButtons = 4;
    const int room = static_cast<int>(client.right) - (kButtons + 1) * margin;
    const int width = std::max(1, std::min(Scaled(80), room / kButtons));
    int x = margin;
    for (HWND hButton : {m_hContents, m_hBack, m_hForward}) {
        ::MoveWindow(hButton, x, margin, width, height, TRUE);
        x += width + margin;
    }
    ::MoveWindow(m_hClose, std::max(x, static_cast<int>(client.right) - margin - width), margin,
                 width, height, TRUE);
    const int top = 2 * margin + height;
    ::MoveWindow(m_hText, margin, top, std::max(0, static_cast<int>(client.right) - 2 * margin),
                 std::max(0, static_cast<int>(client.bottom) - top - margin), TRUE);
}

LRESULT CALLBACK HelpWindow::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<HelpWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (!window) {
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return window->onMessage(message, wParam, lParam);
}

LRESULT HelpWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        layOut();
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            onCommand(LOWORD(wParam));
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == m_hText && header->code == EN_LINK) {
            const auto* link = reinterpret_cast<const ENLINK*>(lParam);
            if (link->msg == WM_LBUTTONUP) {
                followLinkAt(link->chrg.cpMin);
            }
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            ::SetFocus(m_hText);
        }
        return 0;
    case WM_CLOSE:
        ::DestroyWindow(m_hWnd);
        return 0;
    case WM_NCDESTROY: {
        HWND hWnd = m_hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        Forget();
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    default:
        return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

// The window runs beside the program's dialog, whose modal loop knows nothing of it: its own
// controls take its keys. Esc closes it, Tab goes from control to control, Enter follows the
// link at the caret or presses the button, Alt with a button's letter presses it, and Alt+Left
// and Alt+Right go back and forward.
LRESULT CALLBACK HelpWindow::ChildProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*uId*/, DWORD_PTR dwData) {
    auto* window = reinterpret_cast<HelpWindow*>(dwData);
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hWnd, &HelpWindow::ChildProc, 1);
    } else if (window->onChildKey(hWnd, message, wParam)) {
        return 0;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

bool HelpWindow::onChildKey(HWND hChild, UINT message, WPARAM wParam) {
    if (message == WM_KEYDOWN) {
        switch (wParam) {
        case VK_ESCAPE:
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            return true;
        case VK_TAB: {
            const bool bBackward = ::GetKeyState(VK_SHIFT) < 0;
            if (HWND hNext = ::GetNextDlgTabItem(m_hWnd, hChild, bBackward)) {
                ::SetFocus(hNext);
            }
            return true;
        }
        case VK_RETURN:
            if (hChild == m_hText) {
                CHARRANGE caret{};
                ::SendMessageW(m_hText, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
                followLinkAt(caret.cpMin);
            } else {
                onCommand(static_cast<UINT>(::GetDlgCtrlID(hChild)));
            }
            return true;
        default:
            return false;
        }
    }
    if (message == WM_CHAR) {
        // Their key-down did what they do: no beep, no tab in the text.
        return wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN;
    }
    if (message == WM_SYSKEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
        onCommand(wParam == VK_LEFT ? kBackId : kForwardId);
        return true;
    }
    if (message == WM_SYSCHAR) {
        struct Mnemonic {
            wchar_t letter;
            UINT id;
        };
        constexpr Mnemonic kMnemonics[] = {
            {L'c', kContentsId}, {L'b', kBackId}, {L'f', kForwardId}, {L'l', kCloseId}};
        const auto letter =
            static_cast<wchar_t>(wParam >= L'A' && wParam <= L'Z' ? wParam - L'A' + L'a' : wParam);
        for (const Mnemonic& mnemonic : kMnemonics) {
            if (mnemonic.letter == letter) {
                onCommand(mnemonic.id);
                return true;
            }
        }
    }
    return false;
}

void HelpWindow::onCommand(UINT nId) {
    switch (nId) {
    case kContentsId:
        if (!m_index.contents.empty()) {
            go({m_index.contents, ""});
        }
        break;
    case kBackId:
    case kForwardId: {
        std::vector<Place>& from = nId == kBackId ? m_back : m_forward;
        std::vector<Place>& to = nId == kBackId ? m_forward : m_back;
        if (from.empty()) {
            break;
        }
        to.push_back({m_page, m_anchor});
        const Place place = from.back();
        from.pop_back();
        show(place);
        break;
    }
    case kCloseId:
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void HelpWindow::go(const Place& place) {
    if (!m_page.empty()) {
        m_back.push_back({m_page, m_anchor});
        m_forward.clear();
    }
    show(place);
}

void HelpWindow::show(const Place& place) {
    m_page = place.page;
    m_anchor = place.anchor;
    const std::optional<std::string> html = m_page.empty() || LeavesHelpFile(m_page)
                                                ? std::nullopt
                                                : ReadHelpText(HelpPageBeside(m_strIndex, m_page));
    const HelpPage page =
        html ? ReadHelpPage(*html) : MissingPage(m_page, m_strFileName, m_index.contents);
    fill(page.runs);
    const std::string fileTitle =
        m_index.title.empty() ? LookOfHelpWindow(m_index, m_name).caption : m_index.title;
    ::SetWindowTextW(m_hWnd, ShownText(TitleOf(page.title, fileTitle).c_str()).c_str());
    LONG position = 0;
    for (const auto& [anchor, start] : m_anchors) {
        if (anchor == m_anchor) {
            position = start;
            break;
        }
    }
    scrollTo(position);
    updateButtons();
}

void HelpWindow::fill(const std::vector<HelpRun>& runs) {
    ::SendMessageW(m_hText, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(m_hText, EM_SETREADONLY, FALSE, 0);
    ::SendMessageW(m_hText, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    m_links.clear();
    m_anchors.clear();
    LONG position = 0;
    std::vector<std::pair<LONG, std::wstring>> marks;
    for (const HelpRun& run : runs) {
        CHARRANGE range{position, position};
        ::SendMessageW(m_hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        const std::wstring text = ControlText(run.text);
        ::SendMessageW(m_hText, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(m_hText, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        // The words take their style once they are in: the control keeps no style for a place
        // without text reliably.
        CHARRANGE words{position, range.cpMax};
        ::SendMessageW(m_hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&words));
        CHARFORMAT2W format = FormatOf(run.style, !run.href.empty(), m_faceName);
        ::SendMessageW(m_hText, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        if (run.style & kHelpMarker) {
            marks.emplace_back(position, text);
        }
        if (!run.href.empty()) {
            m_links.push_back({position, range.cpMax, run.href});
        }
        if (!run.anchor.empty()) {
            m_anchors.emplace_back(run.anchor, position);
        }
        position = range.cpMax;
    }
    // A paragraph takes the format of the one it was typed after: the items' indent is set
    // once the text is in, on the items alone.
    PARAFORMAT2 flush{};
    flush.cbSize = sizeof flush;
    flush.dwMask = PFM_OFFSET;
    CHARRANGE all{0, -1};
    ::SendMessageW(m_hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    ::SendMessageW(m_hText, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&flush));
    for (const auto& [start, mark] : marks) {
        hangBy(start, mark);
    }
    ::SendMessageW(m_hText, EM_SETREADONLY, TRUE, 0);
    ::SendMessageW(m_hText, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(m_hText, nullptr, TRUE);
}

// A list item's further lines start under its words, not under its mark: the paragraph hangs
// by the mark's width in the text's font.
void HelpWindow::hangBy(LONG position, const std::wstring& mark) {
    HDC hdc = ::GetDC(m_hText);
    if (!hdc) {
        return;
    }
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(kTextSize, ::GetDeviceCaps(hdc, LOGPIXELSY), 1440);
    m_faceName.copy(font.lfFaceName, std::min<size_t>(m_faceName.size(), LF_FACESIZE - 1));
    HFONT hFont = ::CreateFontIndirectW(&font);
    HGDIOBJ hOld = ::SelectObject(hdc, hFont);
    SIZE size{};
    ::GetTextExtentPoint32W(hdc, mark.c_str(), static_cast<int>(mark.size()), &size);
    const int dpi = ::GetDeviceCaps(hdc, LOGPIXELSX);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hFont);
    ::ReleaseDC(m_hText, hdc);
    PARAFORMAT2 paragraph{};
    paragraph.cbSize = sizeof paragraph;
    paragraph.dwMask = PFM_OFFSET;
    paragraph.dxOffset = ::MulDiv(size.cx, 1440, dpi > 0 ? dpi : 96);
    CHARRANGE at{position, position};
    ::SendMessageW(m_hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
    ::SendMessageW(m_hText, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
}

void HelpWindow::scrollTo(LONG position) {
    CHARRANGE caret{position, position};
    ::SendMessageW(m_hText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    // The line of the place at the top of the text, not merely somewhere in sight.
    const auto first = static_cast<LONG>(::SendMessageW(m_hText, EM_GETFIRSTVISIBLELINE, 0, 0));
    const auto line = static_cast<LONG>(::SendMessageW(m_hText, EM_EXLINEFROMCHAR, 0, position));
    ::SendMessageW(m_hText, EM_LINESCROLL, 0, line - first);
}

void HelpWindow::followLinkAt(LONG position) {
    for (const Link& link : m_links) {
        if (position < link.start || position >= link.end) {
            continue;
        }
        if (LeavesHelpFile(link.href)) {
            // Not a page of this help file: the viewer shows no other.
            ::MessageBeep(MB_OK);
            return;
        }
        const HelpLinkTarget target = TargetOfHelpLink(link.href);
        go({target.page.empty() ? m_page : target.page, target.anchor});
        return;
    }
}

void HelpWindow::updateButtons() {
    const auto enable = [&](HWND hButton, bool bEnable) {
        if (!bEnable && ::GetFocus() == hButton) {
            ::SetFocus(m_hText);
        }
        ::EnableWindow(hButton, bEnable ? TRUE : FALSE);
    };
    enable(m_hContents, !m_index.contents.empty());
    enable(m_hBack, !m_back.empty());
    enable(m_hForward, !m_forward.empty());
}

void HelpWindow::placeBeside(HWND hAnchor) {
    const HelpWindowDefinition look = LookOfHelpWindow(m_index, m_name);
    RECT frame{0, 0, Scaled(look.width > 0 ? look.width : kDefaultWidth),
               Scaled(look.height > 0 ? look.height : kDefaultHeight)};
    ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND hTop = hAnchor && ::IsWindow(hAnchor) ? ::GetAncestor(hAnchor, GA_ROOT) : nullptr;
    ScreenRect anchor;
    if (hTop && ::IsWindowVisible(hTop) && !::IsIconic(hTop)) {
        RECT rect{};
        ::GetWindowRect(hTop, &rect);
        anchor = {rect.left, rect.top, rect.right, rect.bottom};
    }
    HMONITOR hMonitor = hTop ? ::MonitorFromWindow(hTop, MONITOR_DEFAULTTOPRIMARY)
                             : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(hMonitor, &monitor);
    const RECT& work = monitor.rcWork;
    const ScreenRect placed =
        PlaceHelpBeside({work.left, work.top, work.right, work.bottom}, anchor,
                        frame.right - frame.left, frame.bottom - frame.top);
    ::SetWindowPos(m_hWnd, nullptr, placed.left, placed.top, placed.width(), placed.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace tolvane
