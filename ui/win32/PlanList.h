// The window the plan and the preview share on Win32: a top-level window of our own beside the
// window it belongs to, with an introduction, a line for the run's words (a refusal, a note) and
// the rows (current name, new name, note) in the system's list view in virtual mode: the view
// asks for the texts of the rows it shows (LVN_GETDISPINFOW), so that a plan of many thousand
// files opens and scrolls as quickly as a short one. The texts are converted from the program's
// WTF-8 to UTF-16 as the view asks for them.
#pragma once

#include "platform/text/String.h"

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// The window classes, and the numbers of a window's parts: for the tests, which find them.
inline constexpr wchar_t kPlanWindowClass[] = L"TolvanePlan";
inline constexpr wchar_t kPreviewWindowClass[] = L"TolvanePreview";
inline constexpr int kPlanIntroId = 100;
inline constexpr int kPlanLineId = 101;
inline constexpr int kPlanListId = 102;
// The command of the list's own menu that copies every row.
inline constexpr int kCopyAllCommand = 200;

// The text of a cell: row from 0, column 0 (current name), 1 (new name) or 2 (note).
using PlanCellText = std::function<CString(size_t nRow, int nColumn)>;

class PlanListWindow {
public:
    PlanListWindow() = default;
    virtual ~PlanListWindow();
    PlanListWindow(const PlanListWindow&) = delete;
    PlanListWindow& operator=(const PlanListWindow&) = delete;

    // Makes the window, hidden, owned by owner, titled "<title> - <program>", the introduction
    // above the rows; false when the system refused it.
    bool Create(const wchar_t* pszClass, HWND owner, const char* pszTitle, const CString& intro);
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The rows shown from now on; cell must answer for every row below nRows while they show.
    // They come in the cell's order until the user clicks a heading, then sorted by that column
    // (again: the other way), also when other rows come; a selected file stays selected.
    void ShowRows(size_t nRows, PlanCellText cell);
    // Sorts the rows by a column (-1: in the cell's order again), ascending or not.
    void SortBy(int nColumn, bool bAscending);
    // The line under the introduction, hidden when empty; the rows hidden or shown.
    void SetLine(const CString& text);
    void ShowList(bool bShow);
    // The narrowest the window may be and still show its note column whole.
    int NarrowestWidth() const;
    // The rows as the clipboard takes them, in the order shown: each row's current name, new
    // name and note apart by tabs, a line each, the names as they show; the selected rows, or
    // every row where none is selected or bSelectedOnly is false.
    std::wstring CopyText(bool bSelectedOnly) const;
    // Puts CopyText on the clipboard: Ctrl+C in the list copies the selected rows, "Copy All" of
    // the list's own menu every row. False when the clipboard could not be had.
    bool CopyToClipboard(bool bSelectedOnly) const;

    // Shows the window without taking the keys from the window that has them.
    void ShowBeside(HWND anchor, const std::vector<RECT>& inTheWay);

protected:
    // A key pressed in the window or its list: true when the window took it.
    virtual bool OnKey(UINT nKey);
    // The window's other messages; true when taken, with the result in result.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window is gone (WM_NCDESTROY): the object may go too.
    virtual void OnGone() {}

private:
    static LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void MakeParts(const CString& intro);
    void Layout();
    int NoteColumnWidth() const;
    int AverageCharWidth() const;
    size_t CellRow(size_t nViewRow) const;
    void SortRows();
    void ShowSortMark();
    // The current name of the first selected row, if any, and the selection of a row by it.
    bool SelectedName(CString& name) const;
    void SelectName(const CString& name);
    // The list's own menu at a point of the screen (-1, -1: from the keyboard, at the list).
    void ShowListMenu(POINT at) const;
    // The row a search of the list asks for (typing in it), or -1.
    LRESULT FindRow(const NMLVFINDITEMW& find) const;

    HWND m_hWnd = nullptr;
    HWND m_hIntro = nullptr;
    HWND m_hLine = nullptr;
    HWND m_hList = nullptr;
    HFONT m_hFont = nullptr;
    bool m_bListShown = true;
    PlanCellText m_cell;
    size_t m_nRows = 0;
    std::vector<size_t> m_order; // view row -> the cell's row, while sorted
    int m_nSortColumn = -1;
    bool m_bAscending = true;
};

} // namespace tolvane
