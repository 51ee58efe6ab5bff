#include "ui/win32/PlanList.h"

#include "engine/RenamePlan.h"
#include "platform/MessageBox.h"
#include "platform/text/NaturalOrder.h"
#include "platform/window/WaitCursor.h"
#include "platform/window/win32/ShownText.h"
#include "res/resource.h"
#include "ui/win32/BesidePlacement.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tolvane {

namespace {

constexpr const char* kHeadings[] = {"Current name", "New name", "Note"};
constexpr int kColumnCount = 3;
// Each name ten characters at the least, beside the note column.
constexpr int kNameChars = 10;
// The longest words of a note the column holds whole; a longer note shows its start.
constexpr int kWidestNoteChars = 26;

// A name as the system shows it (ShownText: a name of WTF-8 converts back exactly; any other text
// shows rather than showing nothing).
std::wstring Wide(const CString& text) {
    return ShownText(text.GetString());
}

bool RegisterOnce(const wchar_t* pszClass, WNDPROC procedure) {
    WNDCLASSEXW known{};
    known.cbSize = sizeof(known);
    HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
    if (::GetClassInfoExW(hInstance, pszClass, &known)) {
        return true;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon in the title and on the task bar, as the form has it.
    wc.hIcon = static_cast<HICON>(
        ::LoadImageW(hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    wc.hIconSm = static_cast<HICON>(::LoadImageW(hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = pszClass;
    return ::RegisterClassExW(&wc) != 0;
}

HWND MakeChild(HWND parent, const wchar_t* pszClass, DWORD style, DWORD exStyle, int nID) {
    return ::CreateWindowExW(exStyle, pszClass, L"", WS_CHILD | style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

// The height a text takes, wrapped to the width, in the font.
int TextHeight(HWND hWnd, HFONT hFont, const std::wstring& text, int nWidth) {
    HDC hDC = ::GetDC(hWnd);
    HGDIOBJ hBefore = ::SelectObject(hDC, hFont);
    RECT rect{0, 0, std::max(nWidth, 1), 0};
    ::DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &rect,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(hDC, hBefore);
    ::ReleaseDC(hWnd, hDC);
    return rect.bottom - rect.top;
}

std::wstring WindowText(HWND hWnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hWnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

PlanListWindow::~PlanListWindow() {
    if (m_hWnd) {
        HWND hWnd = m_hWnd;
        ::DestroyWindow(hWnd);
    }
}

bool PlanListWindow::Create(const wchar_t* pszClass, HWND owner, const char* pszTitle,
                            const CString& intro) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&init);
    if (!RegisterOnce(pszClass, Procedure)) {
        return false;
    }
    const CString title = CString(pszTitle) + " - " + AfxGetAppName();
    // The window's parts use the font of the window it belongs to, as a dialog's controls do.
    m_hFont = owner ? reinterpret_cast<HFONT>(::SendMessageW(owner, WM_GETFONT, 0, 0)) : nullptr;
    if (!m_hFont) {
        m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }
    const int nChar = 8;
    HWND hWnd = ::CreateWindowExW(0, pszClass, Wide(title).c_str(), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 90 * nChar, 480, owner, nullptr,
                                  ::GetModuleHandleW(nullptr), this);
    if (!hWnd) {
        return false;
    }
    MakeParts(intro);
    // As wide as ninety characters of its font, as the Qt build's windows are.
    RECT rect{0, 0, 90 * AverageCharWidth(), 30 * 16};
    ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    Layout();
    return true;
}

void PlanListWindow::MakeParts(const CString& intro) {
    m_hIntro = MakeChild(m_hWnd, L"STATIC", WS_VISIBLE | SS_NOPREFIX, 0, kPlanIntroId);
    m_hLine = MakeChild(m_hWnd, L"STATIC", SS_NOPREFIX, 0, kPlanLineId);
    m_hList = MakeChild(m_hWnd, WC_LISTVIEWW,
                        WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                        WS_EX_CLIENTEDGE, kPlanListId);
    for (HWND hPart : {m_hIntro, m_hLine, m_hList}) {
        ::SendMessageW(hPart, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    }
    ::SetWindowTextW(m_hIntro, Wide(intro).c_str());
    // The screen reader's name of the rows.
    ::SetWindowTextW(m_hList, L"Files to rename and their new names");
    ListView_SetExtendedListViewStyle(m_hList, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < kColumnCount; ++i) {
        std::wstring heading = Wide(kHeadings[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = heading.data();
        column.cx = 100;
        column.iSubItem = i;
        ::SendMessageW(m_hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(&column));
    }
}

void PlanListWindow::ShowRows(size_t nRows, PlanCellText cell) {
    CString selected;
    const bool bSelected = SelectedName(selected);
    m_cell = std::move(cell);
    m_nRows = nRows;
    SortRows();
    ListView_SetItemState(m_hList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(m_hList, static_cast<int>(nRows), 0);
    if (bSelected) {
        SelectName(selected);
    }
    ::InvalidateRect(m_hList, nullptr, TRUE);
}

size_t PlanListWindow::CellRow(size_t nViewRow) const {
    return m_order.empty() ? nViewRow : m_order[nViewRow];
}

void PlanListWindow::SortBy(int nColumn, bool bAscending) {
    CString selected;
    const bool bSelected = SelectedName(selected);
    m_nSortColumn = nColumn;
    m_bAscending = bAscending;
    SortRows();
    ShowSortMark();
    ListView_SetItemState(m_hList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (bSelected) {
        SelectName(selected);
    }
    ::InvalidateRect(m_hList, nullptr, TRUE);
}

void PlanListWindow::SortRows() {
    m_order.clear();
    if (m_nSortColumn < 0 || m_nSortColumn >= kColumnCount || !m_cell) {
        return;
    }
    CWaitCursor wait; // many thousand rows take a moment
    // The column's texts once, then the rows by them: the names in the program's own order
    // (IMG_2 before IMG_10, ignoring case), the notes by their words; equal rows keep the
    // cell's order.
    std::vector<CString> keys(m_nRows);
    for (size_t i = 0; i < m_nRows; ++i) {
        keys[i] = m_cell(i, m_nSortColumn);
    }
    m_order.resize(m_nRows);
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    const bool bNote = m_nSortColumn == 2;
    std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
        const int nCompare = bNote ? std::strcmp(keys[a].GetString(), keys[b].GetString())
                                   : text::NaturalCompareNoCase(keys[a], keys[b]);
        return m_bAscending ? nCompare < 0 : nCompare > 0;
    });
}

void PlanListWindow::ShowSortMark() {
    HWND hHeader = ListView_GetHeader(m_hList);
    for (int i = 0; i < kColumnCount; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(hHeader, i, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == m_nSortColumn) {
            item.fmt |= m_bAscending ? HDF_SORTUP : HDF_SORTDOWN;
        }
        Header_SetItem(hHeader, i, &item);
    }
}

std::wstring PlanListWindow::CopyText(bool bSelectedOnly) const {
    std::vector<size_t> rows;
    if (bSelectedOnly) {
        for (int n = ListView_GetNextItem(m_hList, -1, LVNI_SELECTED); n >= 0;
             n = ListView_GetNextItem(m_hList, n, LVNI_SELECTED)) {
            rows.push_back(static_cast<size_t>(n));
        }
    }
    if (rows.empty()) {
        rows.resize(m_cell ? m_nRows : 0);
        std::iota(rows.begin(), rows.end(), size_t{0});
    }
    std::wstring text;
    for (size_t nViewRow : rows) {
        const size_t nRow = CellRow(nViewRow);
        for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
            text += Wide(m_cell(nRow, nColumn));
            text += nColumn + 1 < kColumnCount ? L"\t" : L"\r\n";
        }
    }
    return text;
}

bool PlanListWindow::CopyToClipboard(bool bSelectedOnly) const {
    const std::wstring text = CopyText(bSelectedOnly);
    if (!::OpenClipboard(m_hWnd)) {
        return false;
    }
    ::EmptyClipboard();
    // The clipboard keeps the memory once it has taken it; else it is ours to give back.
    const size_t nBytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL hMemory = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
    bool bCopied = false;
    if (void* pMemory = hMemory ? ::GlobalLock(hMemory) : nullptr) {
        std::memcpy(pMemory, text.c_str(), nBytes);
        ::GlobalUnlock(hMemory);
        bCopied = ::SetClipboardData(CF_UNICODETEXT, hMemory) != nullptr;
    }
    if (!bCopied && hMemory) {
        ::GlobalFree(hMemory);
    }
    ::CloseClipboard();
    return bCopied;
}

void PlanListWindow::ShowListMenu(POINT at) const {
    if (at.x == -1 && at.y == -1) {
        RECT list{};
        ::GetWindowRect(m_hList, &list);
        at = {list.left + 8, list.top + 8};
    }
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuW(hMenu, MF_STRING, kCopyAllCommand, L"Copy &All");
    const UINT nCommand = static_cast<UINT>(
        ::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr));
    ::DestroyMenu(hMenu);
    if (nCommand == kCopyAllCommand) {
        CopyToClipboard(false);
    }
}

LRESULT PlanListWindow::FindRow(const NMLVFINDITEMW& find) const {
    // Typing the start of a name finds it: the next row from the current one whose current name
    // begins with what was typed, ignoring case, round to the start again.
    if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz || m_nRows == 0) {
        return -1;
    }
    const std::wstring typed = find.lvfi.psz;
    const size_t nStart = find.iStart >= 0 ? static_cast<size_t>(find.iStart) % m_nRows : 0;
    for (size_t n = 0; n < m_nRows; ++n) {
        const size_t nRow = (nStart + n) % m_nRows;
        const std::wstring name = Wide(m_cell(CellRow(nRow), 0));
        if (name.size() >= typed.size() &&
            ::CompareStringOrdinal(name.c_str(), static_cast<int>(typed.size()), typed.c_str(),
                                   static_cast<int>(typed.size()), TRUE) == CSTR_EQUAL) {
            return static_cast<LRESULT>(nRow);
        }
    }
    return -1;
}

bool PlanListWindow::SelectedName(CString& name) const {
    const int nRow = ListView_GetNextItem(m_hList, -1, LVNI_SELECTED);
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_nRows || !m_cell) {
        return false;
    }
    name = m_cell(CellRow(static_cast<size_t>(nRow)), 0);
    return true;
}

void PlanListWindow::SelectName(const CString& name) {
    for (size_t i = 0; i < m_nRows; ++i) {
        if (m_cell(CellRow(i), 0) == name) {
            const int nRow = static_cast<int>(i);
            ListView_SetItemState(m_hList, nRow, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(m_hList, nRow, FALSE);
            return;
        }
    }
}

void PlanListWindow::SetLine(const CString& text) {
    ::SetWindowTextW(m_hLine, Wide(text).c_str());
    ::ShowWindow(m_hLine, text.IsEmpty() ? SW_HIDE : SW_SHOWNA);
    Layout();
}

void PlanListWindow::ShowList(bool bShow) {
    m_bListShown = bShow;
    ::ShowWindow(m_hList, bShow ? SW_SHOWNA : SW_HIDE);
}

int PlanListWindow::AverageCharWidth() const {
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ hBefore = ::SelectObject(hDC, m_hFont);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(hDC, &metrics);
    ::SelectObject(hDC, hBefore);
    ::ReleaseDC(m_hWnd, hDC);
    return std::max<int>(metrics.tmAveCharWidth, 1);
}

int PlanListWindow::NoteColumnWidth() const {
    // The words of every mark, not of every row: the width is known before any row is.
    int nWidest = ListView_GetStringWidth(m_hList, Wide(kHeadings[2]).c_str());
    for (int m = static_cast<int>(PlanMark::None); m <= static_cast<int>(PlanMark::AllTaken); ++m) {
        const std::wstring words = Wide(PlanMarkText(static_cast<PlanMark>(m)));
        nWidest = std::max(nWidest, ListView_GetStringWidth(m_hList, words.c_str()));
    }
    const int nChar = AverageCharWidth();
    return std::min(nWidest, kWidestNoteChars * nChar) + 3 * nChar;
}

int PlanListWindow::NarrowestWidth() const {
    RECT rect{0, 0,
              2 * kNameChars * AverageCharWidth() + NoteColumnWidth() +
                  ::GetSystemMetrics(SM_CXVSCROLL) + 4 * ::GetSystemMetrics(SM_CXEDGE) + 16,
              0};
    ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return rect.right - rect.left;
}

void PlanListWindow::Layout() {
    if (!m_hList) {
        return;
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    constexpr int kMargin = 8;
    const int nWidth = std::max<int>(client.right - 2 * kMargin, 1);
    int y = kMargin;
    const int nIntro = TextHeight(m_hWnd, m_hFont, WindowText(m_hIntro), nWidth);
    ::MoveWindow(m_hIntro, kMargin, y, nWidth, nIntro, TRUE);
    y += nIntro + kMargin / 2;
    if (::IsWindowVisible(m_hLine)) {
        const int nLine = TextHeight(m_hWnd, m_hFont, WindowText(m_hLine), nWidth);
        ::MoveWindow(m_hLine, kMargin, y, nWidth, nLine, TRUE);
        y += nLine + kMargin / 2;
    }
    ::MoveWindow(m_hList, kMargin, y, nWidth, std::max<int>(client.bottom - y - kMargin, 1), TRUE);
    // The two names share what the note leaves.
    RECT inside{};
    ::GetClientRect(m_hList, &inside);
    const int nNote = NoteColumnWidth();
    const int nNames = std::max<int>(inside.right - nNote - ::GetSystemMetrics(SM_CXVSCROLL), 0);
    ListView_SetColumnWidth(m_hList, 0, std::max(nNames / 2, kNameChars * AverageCharWidth()));
    ListView_SetColumnWidth(m_hList, 1,
                            std::max(nNames - nNames / 2, kNameChars * AverageCharWidth()));
    ListView_SetColumnWidth(m_hList, 2, nNote);
}

void PlanListWindow::ShowBeside(HWND anchor, const std::vector<RECT>& inTheWay) {
    PlaceWindowBeside(m_hWnd, anchor, inTheWay, NarrowestWidth());
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

bool PlanListWindow::OnKey(UINT) {
    return false;
}

bool PlanListWindow::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

LRESULT CALLBACK PlanListWindow::Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* pWindow = static_cast<PlanListWindow*>(pCreate->lpCreateParams);
        pWindow->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pWindow));
    }
    auto* pWindow = reinterpret_cast<PlanListWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (!pWindow) {
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        pWindow->m_hWnd = nullptr;
        pWindow->OnGone();
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return pWindow->Handle(message, wParam, lParam);
}

LRESULT PlanListWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnMessage(message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_SETFOCUS:
        // The keys go to the rows, where the arrows and the page keys move.
        ::SetFocus(m_hList);
        return 0;
    case WM_KEYDOWN:
        if (OnKey(static_cast<UINT>(wParam))) {
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == m_hList) {
            ShowListMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCopyAllCommand) {
            CopyToClipboard(false);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->hwndFrom != m_hList) {
            break;
        }
        if (pHeader->code == LVN_GETDISPINFOW) {
            auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            const auto nRow = static_cast<size_t>(pInfo->item.iItem);
            if ((pInfo->item.mask & LVIF_TEXT) && pInfo->item.cchTextMax > 0 && m_cell &&
                nRow < m_nRows) {
                const std::wstring text = Wide(m_cell(CellRow(nRow), pInfo->item.iSubItem));
                const size_t nCopied =
                    std::min(text.size(), static_cast<size_t>(pInfo->item.cchTextMax - 1));
                std::copy_n(text.data(), nCopied, pInfo->item.pszText);
                pInfo->item.pszText[nCopied] = L'\0';
            }
            return 0;
        }
        if (pHeader->code == LVN_ODFINDITEMW) {
            return FindRow(*reinterpret_cast<const NMLVFINDITEMW*>(lParam));
        }
        if (pHeader->code == LVN_COLUMNCLICK) {
            const int nColumn = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
            SortBy(nColumn, nColumn == m_nSortColumn ? !m_bAscending : true);
            return 0;
        }
        if (pHeader->code == LVN_KEYDOWN) {
            const WORD nKey = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
            if (nKey == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
                CopyToClipboard(true);
                return 0;
            }
            OnKey(nKey);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

} // namespace tolvane
