// One window of the Windows build's help viewer: the pages of one help file, shown as text with
// their headings, paragraphs and links in a read-only rich edit control, with the way back to
// where the reader was and to the contents. Esc closes it, as help viewers do.
#pragma once

#include "platform/shell/help/HelpIndex.h"
#include "platform/shell/help/HelpPage.h"
#include "platform/text/String.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tolvane {

class HelpWindow {
public:
    // A window not made yet; Open makes it.
    explicit HelpWindow(std::string name);
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    // Shows page of the help file (its index at strIndex, its name as the call gave it) and
    // brings the window to the front; a window not shown yet opens beside hAnchor's window.
    // FALSE when the window cannot be made.
    BOOL Open(const CString& strIndex, const CString& strFileName, const HelpIndex& index,
              const std::string& page, HWND hAnchor);

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The page shown, by its file name ("dialog.html").
    const std::string& GetPage() const { return m_page; }

    // Called when the system has destroyed the window.
    void Forget() { m_hWnd = nullptr; }

private:
    struct Place {
        std::string page;
        std::string anchor;
    };
    struct Link {
        LONG start;
        LONG end;
        std::string href;
    };

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ChildProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR uId, DWORD_PTR dwData);

    bool create();
    void layOut();
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool onChildKey(HWND hChild, UINT message, WPARAM wParam);
    void onCommand(UINT nId);
    void go(const Place& place);
    void show(const Place& place);
    void fill(const std::vector<HelpRun>& runs);
    void hangBy(LONG position, const std::wstring& mark);
    void scrollTo(LONG position);
    void followLinkAt(LONG position);
    void updateButtons();
    void placeBeside(HWND hAnchor);

    std::string m_name;
    HWND m_hWnd = nullptr;
    HWND m_hText = nullptr;
    HWND m_hContents = nullptr;
    HWND m_hBack = nullptr;
    HWND m_hForward = nullptr;
    HWND m_hClose = nullptr;
    HFONT m_hFont = nullptr;
    std::wstring m_faceName;
    CString m_strIndex;
    CString m_strFileName;
    HelpIndex m_index;
    std::string m_page;
    std::string m_anchor;
    std::vector<Place> m_back;
    std::vector<Place> m_forward;
    std::vector<Link> m_links;
    std::vector<std::pair<std::string, LONG>> m_anchors;
};

} // namespace tolvane
