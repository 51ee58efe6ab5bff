#include "res/DialogTemplates.h"

#include "platform/Types.h"
#include "res/Version.h"
#include "res/resource.h"

#include <iterator>

namespace tolvane {

namespace {

// The progress bar of the main dialog is the one item that spells out WS_CHILD without WS_VISIBLE,
// so it is not shown until code asks for it. Adding a bit here reaches the other controls of both
// dialogs.
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;
// A visible control that the Tab key stops at.
constexpr DWORD kTabStopChild = kChildVisible | WS_TABSTOP;

// The main dialog. 1438 is drawn above 1437 but follows it in the template, so that 1437 starts
// the radio group and stands for "all files" (0). The group is one tab stop, on its first button
// as a resource editor marks a group; the checked button takes it over (platform/window/).
const DialogItem kRenameItems[] = {
    {IDOK, "BUTTON", "OK", 251, 7, 44, 14, kTabStopChild | BS_DEFPUSHBUTTON, 0},
    {IDCANCEL, "BUTTON", "Cancel", 251, 24, 44, 14, kTabStopChild | BS_PUSHBUTTON, 0},
    {IDC_RENAME, "BUTTON", "Rename", 231, 70, 64, 14, kTabStopChild | BS_PUSHBUTTON, 0},
    {IDC_HELP_BUTTON, "BUTTON", "Help", 251, 41, 44, 14, kTabStopChild | BS_PUSHBUTTON, 0},
    {IDC_BROWSE, "BUTTON", "F", 201, 16, 14, 13, kTabStopChild | BS_PUSHBUTTON | BS_BITMAP, 0},
    {IDC_FOLDER, "EDIT", "", 7, 15, 194, 15, kTabStopChild | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
     0},
    {IDC_STATIC, "STATIC", "Add prefix:", 17, 48, 34, 10, kChildVisible | WS_GROUP | SS_RIGHT, 0},
    {IDC_PREFIX, "EDIT", "", 53, 46, 120, 15, kTabStopChild | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
     0},
    {IDC_USE_CURRENT_NAME, "BUTTON", "Use current file name", 14, 65, 83, 12,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_AUTO_NUMBER, "BUTTON", "Use Auto numbering", 14, 80, 84, 12,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_START_NUMBER_LABEL, "STATIC", "Start number", 126, 82, 43, 11,
     kChildVisible | WS_GROUP | SS_RIGHT, 0},
    {IDC_START_NUMBER, "EDIT", "", 171, 80, 28, 15,
     kTabStopChild | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, WS_EX_RIGHT},
    {IDC_STATIC, "STATIC", "Add suffix:", 15, 106, 36, 10, kChildVisible | WS_GROUP | SS_RIGHT, 0},
    {IDC_SUFFIX, "EDIT", "", 53, 103, 120, 15, kTabStopChild | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
     0},
    {IDC_STATIC, "BUTTON", "New name = prefix + current + Auto number + suffix  (+ ext)", 7, 34,
     208, 91, kChildVisible | BS_GROUPBOX, 0},
    {IDC_STATIC, "BUTTON", "Files to rename", 7, 126, 209, 52, kChildVisible | BS_GROUPBOX, 0},
    {IDC_ALL_FILES, "BUTTON", "Rename all files (except hidden or system files)", 15, 164, 161, 11,
     kTabStopChild | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {IDC_LISTED_EXTENSIONS, "BUTTON", "Rename only files with these extensions:", 15, 141, 144, 10,
     kChildVisible | BS_AUTORADIOBUTTON, 0},
    {IDC_STATIC, "STATIC", "Folder containing files to rename:", 19, 6, 108, 8,
     kChildVisible | WS_GROUP | SS_LEFT, 0},
    {IDC_PROGRESS, "msctls_progress32", "Progress1", 228, 89, 67, 11, WS_CHILD | WS_BORDER, 0},
    {IDC_EXTENSIONS, "COMBOBOX", "", 250, 141, 45, 114,
     kTabStopChild | WS_VSCROLL | CBS_SIMPLE | CBS_SORT, 0},
    {IDC_REMOVE_EXT, "BUTTON", "Remove", 250, 123, 45, 14, kTabStopChild | BS_PUSHBUTTON, 0},
    {IDC_ADD_EXT, "BUTTON", "Add ext", 250, 109, 45, 14, kTabStopChild | BS_PUSHBUTTON, 0},
    {IDC_EXT_SUMMARY, "STATIC", "Static", 17, 152, 192, 8, kChildVisible | WS_GROUP | SS_LEFT, 0},
    {IDC_STATIC, "BUTTON", "lowercase - UPPERCASE", 7, 216, 209, 38, kChildVisible | BS_GROUPBOX,
     0},
    {IDC_NAME_LOWER, "BUTTON", "filename to lower", 121, 228, 84, 8,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_NAME_UPPER, "BUTTON", "filename to UPPER", 121, 240, 84, 8,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_EXT_LOWER, "BUTTON", "extension to lowercase", 15, 228, 90, 8,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_EXT_UPPER, "BUTTON", "extension to UPPERCASE", 15, 240, 95, 8,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_STATIC, "BUTTON", "Change file extensions", 7, 182, 209, 31, kChildVisible | BS_GROUPBOX,
     0},
    {IDC_CHANGE_EXT, "BUTTON", "Change file extensions to:", 19, 194, 94, 10,
     kTabStopChild | BS_AUTOCHECKBOX, 0},
    {IDC_NEW_EXT, "EDIT", "", 117, 192, 34, 15,
     kTabStopChild | WS_DISABLED | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, 0},
};

// With SS_ICON the text names a picture, and "#128" is the Win32 way to write resource number 128.
// The product name and version are joined into one string by the compiler, so both macros must be
// string literals. SS_NOPREFIX shows an ampersand in that line as it is instead of underlining the
// next letter. OK is the sole tab stop.
const DialogItem kAboutItems[] = {
    {IDC_STATIC, "STATIC", "#128", 11, 17, 20, 20, kChildVisible | SS_ICON, 0},
    {IDC_STATIC, "STATIC", TOLVANE_PRODUCT_NAME " Version " TOLVANE_VERSION_TEXT, 40, 10, 100, 8,
     kChildVisible | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0},
    {IDC_STATIC, "STATIC", TOLVANE_COPYRIGHT_LINES, 40, 25, 91, 24,
     kChildVisible | SS_LEFT | WS_GROUP, 0},
    {IDOK, "BUTTON", "OK", 178, 7, 32, 14, kChildVisible | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
     0},
    {IDC_STATIC, "STATIC", TOLVANE_DISTRIBUTION_TERMS, 31, 58, 135, 18,
     kChildVisible | SS_LEFT | WS_GROUP, 0},
};

// The controls must fit the frame: in the main dialog the extension list ends at 250 + 45 = 295 of
// 303 across and 141 + 114 = 255 of 263 down. std::size counts the items, so a control added to an
// array needs no number changed here.
const DialogTemplate kTemplates[] = {
    {IDD_RENAME_DIALOG,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
     WS_EX_APPWINDOW, 0, 0, 303, 263, "Tolvane", 8, "MS Sans Serif", kRenameItems,
     static_cast<int>(std::size(kRenameItems))},
    {IDD_ABOUTBOX, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 217,
     86, "About Tolvane", 8, "MS Sans Serif", kAboutItems,
     static_cast<int>(std::size(kAboutItems))},
};

// The main dialog's Help button; the About box has no help of its own.
const struct {
    UINT templateID;
    // Must not be 0, which FindHelpButton gives for a dialog without a help button.
    int buttonID;
} kHelpButtons[] = {
    {IDD_RENAME_DIALOG, IDC_HELP_BUTTON},
};

} // namespace

int FindHelpButton(unsigned id) {
    for (const auto& entry : kHelpButtons) {
        if (entry.templateID == id) {
            return entry.buttonID;
        }
    }
    return 0;
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    for (const auto& t : kTemplates) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace tolvane
