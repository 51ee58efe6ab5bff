// The folder picker: a modal window with the folder tree of the file system, a title, a status
// line, OK and Cancel. Its caller follows it through a callback (once when the window is up,
// then on every change of the highlighted folder) and steers it with messages sent to the
// window while a callback runs. A folder is handed out as an item list, from which its path
// is read; paths are the bytes the file system holds.
#pragma once

#include "platform/Types.h"

#include <climits>
#include <cstddef>
#include <cstdint>

// Size of a path buffer, terminating zero included: PATH_MAX, the longest path the system
// calls take. A folder whose path does not fit is treated as one outside the file system.
constexpr int MAX_PATH = PATH_MAX;

// An item list names one folder. Callers pass it on, read its path and free it through the
// task allocator; its inside is the picker's own.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The callback: the picker window, the message (BFFM_INITIALIZED and so on), its parameter
// and the caller's own value from BROWSEINFOA::lParam.
using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOA {
    HWND hwndOwner;         // the picker's parent window; null for none
    LPCITEMIDLIST pidlRoot; // top of the tree; null for the root of the file system
    LPSTR pszDisplayName;   // MAX_PATH bytes; gets the name of the chosen folder
    LPCSTR lpszTitle;       // shown above the tree
    UINT ulFlags;           // BIF_*
    BFFCALLBACK lpfn;       // may be null
    LPARAM lParam;          // handed to lpfn unchanged
    int iImage;             // gets the image index of the chosen folder (always 0 here)
};

// Flags.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001; // OK only for a folder with a usable path
constexpr UINT BIF_STATUSTEXT = 0x0004;       // a status line under the title
constexpr UINT BIF_EDITBOX = 0x0010;          // an edit box for a typed folder name
constexpr UINT BIF_VALIDATE = 0x0020;         // report a typed name that is no folder

// Callback messages.
constexpr UINT BFFM_INITIALIZED = 1;     // the window is up; lParam 0
constexpr UINT BFFM_SELCHANGED = 2;      // lParam: the item list of the new selection
constexpr UINT BFFM_VALIDATEFAILEDA = 3; // lParam: the typed text; nonzero keeps the picker open

// Messages to the picker window.
constexpr UINT WM_USER = 0x0400;
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100; // lParam: the text (LPCSTR)
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;       // lParam: nonzero enables OK
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;  // wParam TRUE: lParam is a path (LPCSTR);
                                                    // FALSE: lParam is an item list

// Runs the picker until the user closes it. Returns the item list of the chosen folder, or
// null when the picker was cancelled. The caller frees the list with the task allocator.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* lpbi);

// Writes the path of an item list into pszPath (MAX_PATH bytes). FALSE, with the empty text
// written, when there is no list or its path does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);

// An item list for the folder at a path, for pidlRoot and BFFM_SETSELECTIONA; null for a
// null path. Freed like any other.
LPITEMIDLIST ILCreateFromPathA(LPCSTR pszPath);

// Delivers a message to a window synchronously and returns its answer. Only an open picker
// answers; any other window, and a handle that no longer names one, gives 0.
LRESULT SendMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The task allocator that item lists come from.
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
constexpr HRESULT S_OK = 0;

class IMalloc {
public:
    virtual void* Alloc(std::size_t cb) = 0;
    virtual void Free(void* pv) = 0;
    virtual ULONG Release() = 0;

protected:
    ~IMalloc() = default;
};

HRESULT SHGetMalloc(IMalloc** ppMalloc);

// Item lists handed out and not yet freed, so that leaks show in tests.
namespace tolvane {
int GetLiveItemListCount();
} // namespace tolvane
