// The program's form (CRenameDlg) on Win32, through the system's own controls: made from its
// template with every control where the template puts it, the interlocks of the options, the
// extension list's editing, and a run end to end on Wine's drive C: with its Undo from the window
// menu. Each test has a HKEY_CURRENT_USER and a %LOCALAPPDATA% of its own; the boxes are answered
// through the box seam and the sounds caught by the sound seam. Needs an X server, as the other
// dialog tests.
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "platform/shell/Help.h"
#include "platform/window/WaitCursor.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

using tolvane::test::Click;
using tolvane::test::FormFixture;
using tolvane::test::RawText;
using tolvane::test::ScratchFolder;
using tolvane::test::Type;
using tolvane::test::Wide;
using tolvane::test::WindowMenuEntryEnabled;

namespace {

bool Checked(HWND hDlg, int nID) {
    return SendDlgItemMessageW(hDlg, nID, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Visible(HWND hDlg, int nID) {
    return IsWindowVisible(GetDlgItem(hDlg, nID)) != FALSE;
}

bool Enabled(HWND hDlg, int nID) {
    return IsWindowEnabled(GetDlgItem(hDlg, nID)) != FALSE;
}

// The text typed into the extension list's edit field: a simple combo box's own edit.
void TypeExtension(HWND hDlg, const wchar_t* pszText) {
    HWND hCombo = GetDlgItem(hDlg, IDC_EXTENSIONS);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(hCombo, &info));
    SetWindowTextW(info.hwndItem, pszText);
}

std::vector<std::wstring> ListedExtensions(HWND hDlg) {
    HWND hCombo = GetDlgItem(hDlg, IDC_EXTENSIONS);
    std::vector<std::wstring> items;
    const auto nCount = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (WPARAM i = 0; i < static_cast<WPARAM>(nCount); ++i) {
        std::wstring item(static_cast<size_t>(SendMessageW(hCombo, CB_GETLBTEXTLEN, i, 0)) + 1,
                          L'\0');
        item.resize(static_cast<size_t>(
            SendMessageW(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        items.push_back(item);
    }
    return items;
}

// The entries of the form's window menu, by their text.
std::vector<std::wstring> WindowMenuTexts(HWND hDlg) {
    HMENU hMenu = GetSystemMenu(hDlg, FALSE);
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(hMenu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        texts.emplace_back(text);
    }
    return texts;
}

// A drop of these names as Explorer hands it to a window that accepts files: a DROPFILES of wide
// names, each ended by a NUL, the list by one more, in memory of its own (GlobalAlloc), which the
// window gives back with DragFinish.
HDROP MakeDrop(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) {
        list += name;
        list += L'\0';
    }
    list += L'\0';
    const size_t nBytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL hMemory = GlobalAlloc(GHND, nBytes);
    auto* pDrop = static_cast<DROPFILES*>(GlobalLock(hMemory));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->pt = POINT{20, 20};
    pDrop->fNC = FALSE;
    pDrop->fWide = TRUE;
    std::copy(list.begin(), list.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(pDrop) + sizeof(DROPFILES)));
    GlobalUnlock(hMemory);
    return static_cast<HDROP>(hMemory);
}

// The names dropped on the form, as the system delivers a drop: WM_DROPFILES to the window that
// accepts files. Whether the form gave the drop's memory back (DragFinish) is returned.
bool Drop(HWND hDlg, const std::vector<std::wstring>& names) {
    HDROP hDrop = MakeDrop(names);
    SendMessageW(hDlg, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
    return GlobalFlags(hDrop) == GMEM_INVALID_HANDLE;
}

class Win32FormTest : public FormFixture {};

TEST_F(Win32FormTest, EveryControlOfTheTemplateByItsNumberAndCaption) {
    const tolvane::DialogTemplate* pTemplate = tolvane::FindDialogTemplate(IDD_RENAME_DIALOG);
    ASSERT_NE(pTemplate, nullptr);
    RunForm([pTemplate](HWND hDlg) {
        EXPECT_EQ(RawText(hDlg), Wide(pTemplate->caption));
        int nFound = 0;
        for (int i = 0; i < pTemplate->itemCount; ++i) {
            const tolvane::DialogItem& item = pTemplate->items[i];
            if (item.id == IDC_STATIC) {
                continue;
            }
            HWND hControl = GetDlgItem(hDlg, item.id);
            ASSERT_NE(hControl, nullptr) << "control " << item.id;
            ++nFound;
            wchar_t className[64] = {};
            GetClassNameW(hControl, className, 64);
            EXPECT_EQ(_wcsicmp(className, Wide(item.className).c_str()), 0)
                << "control " << item.id;
            // The buttons and the labels show the template's captions; the fields, the list and
            // the summary show what the form put in them.
            const bool bCaption = (std::string(item.className) == "BUTTON" ||
                                   std::string(item.className) == "STATIC") &&
                                  item.id != IDC_EXT_SUMMARY && item.text[0] != '#';
            if (bCaption) {
                EXPECT_EQ(RawText(hControl), Wide(item.text)) << "control " << item.id;
            }
        }
        EXPECT_GT(nFound, 20);
        // The form's start: the folder as stored (none: the default, drive C:'s root), the
        // default extensions and their summary.
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), L"C:\\");
        EXPECT_EQ(ListedExtensions(hDlg),
                  (std::vector<std::wstring>{L"bmp", L"gif", L"jpg", L"png", L"tga", L"tif"}));
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_EXT_SUMMARY)), L"bmp,gif,jpg,png,tga,tif,");
        // The window menu: About and Undo, greyed while there is no run to undo, then the
        // preview with its key, offered at once.
        const std::vector<std::wstring> texts = WindowMenuTexts(hDlg);
        const auto about = std::find(texts.begin(), texts.end(), Wide("&About Tolvane..."));
        const auto undo = std::find(texts.begin(), texts.end(), L"&Undo last rename...");
        const auto preview = std::find(texts.begin(), texts.end(), L"&Preview...\tF2");
        EXPECT_NE(about, texts.end());
        EXPECT_NE(undo, texts.end());
        ASSERT_NE(preview, texts.end());
        EXPECT_EQ(preview - undo, 1) << "Preview comes right under Undo";
        EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        EXPECT_TRUE(WindowMenuEntryEnabled(hDlg, IDM_PREVIEW));
        HMENU hMenu = GetSystemMenu(hDlg, FALSE);
        EXPECT_EQ(GetMenuItemID(hMenu, GetMenuItemCount(hMenu) - 1),
                  static_cast<UINT>(IDM_PREVIEW));
    });
}

// One step of the interlocks: the button clicked, then what the options look like.
struct InterlockStep {
    const char* what;
    int nClicked;
    bool bAutoNumber;
    bool bStartNumberShown;
    bool bUseCurrentName;
    bool bNameCaseEnabled;
};

TEST_F(Win32FormTest, TheInterlocksOfTheNamingOptions) {
    const InterlockStep steps[] = {
        // The name's case is offered at the start, and taken away once the current name is
        // turned off.
        {"the start", 0, true, true, false, true},
        {"the current name taken in", IDC_USE_CURRENT_NAME, true, true, true, true},
        {"numbering off: the current name alone", IDC_AUTO_NUMBER, false, false, true, true},
        {"the current name off: numbering comes back", IDC_USE_CURRENT_NAME, true, true, false,
         false},
        {"numbering off: the current name comes back", IDC_AUTO_NUMBER, false, false, true, true},
    };
    RunForm([&steps](HWND hDlg) {
        for (const InterlockStep& step : steps) {
            if (step.nClicked != 0) {
                Click(hDlg, step.nClicked);
            }
            EXPECT_EQ(Checked(hDlg, IDC_AUTO_NUMBER), step.bAutoNumber) << step.what;
            EXPECT_EQ(Visible(hDlg, IDC_START_NUMBER), step.bStartNumberShown) << step.what;
            EXPECT_EQ(Visible(hDlg, IDC_START_NUMBER_LABEL), step.bStartNumberShown) << step.what;
            EXPECT_EQ(Checked(hDlg, IDC_USE_CURRENT_NAME), step.bUseCurrentName) << step.what;
            EXPECT_EQ(Enabled(hDlg, IDC_NAME_UPPER), step.bNameCaseEnabled) << step.what;
            EXPECT_EQ(Enabled(hDlg, IDC_NAME_LOWER), step.bNameCaseEnabled) << step.what;
        }
    });
}

// One edit of the extension list: the text typed into its field, the button, and the list and
// summary afterwards.
struct ExtensionEdit {
    const wchar_t* typed;
    int nButton;
    std::vector<std::wstring> listed;
};

TEST_F(Win32FormTest, TheExtensionListsEditing) {
    const ExtensionEdit edits[] = {
        {L"raw", IDC_ADD_EXT, {L"bmp", L"gif", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L" raw ", IDC_ADD_EXT, {L"bmp", L"gif", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"", IDC_ADD_EXT, {L"bmp", L"gif", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"gif", IDC_REMOVE_EXT, {L"bmp", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"gif", IDC_REMOVE_EXT, {L"bmp", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"Aa", IDC_ADD_EXT, {L"Aa", L"bmp", L"jpg", L"png", L"raw", L"tga", L"tif"}},
    };
    RunForm([&edits](HWND hDlg) {
        for (const ExtensionEdit& edit : edits) {
            TypeExtension(hDlg, edit.typed);
            Click(hDlg, edit.nButton);
            EXPECT_EQ(ListedExtensions(hDlg), edit.listed) << "typed \"" << edit.typed << "\"";
            std::wstring summary;
            for (const std::wstring& item : edit.listed) {
                summary += item + L",";
            }
            EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_EXT_SUMMARY)), summary);
        }
    });
}

TEST_F(Win32FormTest, ARunEndToEndOnDriveCAndItsUndoFromTheWindowMenu) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("b.jpg", "bee"));
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    ASSERT_TRUE(work.Write("notes.txt", "kept"));
    ASSERT_EQ(work.Path().substr(0, 3), "C:\\");
    // Every question is answered Yes, every notice OK.
    m_answerBox = [](const CString&, unsigned type) { return type == MB_YESNO ? IDYES : IDOK; };

    RunForm([&](HWND hDlg) {
        Type(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
        Type(hDlg, IDC_PREFIX, L"trip-");
        Click(hDlg, IDC_RENAME);
        EXPECT_EQ(work.Names(),
                  (std::vector<std::string>{"notes.txt", "trip-1.jpg", "trip-2.jpg"}));
        EXPECT_EQ(work.Read("trip-1.jpg"), "ay");
        EXPECT_EQ(work.Read("trip-2.jpg"), "bee");
        EXPECT_EQ(work.Read("notes.txt"), "kept");
        EXPECT_FALSE(m_sounds.empty()) << "the end of the run asked for no sound";
        EXPECT_FALSE(m_boxes.empty()) << "the run asked nothing before it renamed";

        // The way back, from the window menu, once it is offered.
        ASSERT_TRUE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        EXPECT_EQ(work.Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "notes.txt"}));
        EXPECT_EQ(work.Read("a.jpg"), "ay");
        EXPECT_EQ(work.Read("b.jpg"), "bee");
        EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
    });
}

// A folder dropped from Explorer goes into the folder field as typing it would; a file gives the
// folder it is in; a name with letters of any script comes through as it is.
TEST_F(Win32FormTest, AFolderDroppedOnTheFormGoesIntoTheFolderField) {
    ScratchFolder work;
    const std::string trips = work / "Trips";
    const std::string photos = work / "Fotos Gr\xC3\xB6\xC3\x9F"
                                      "e \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7";
    ASSERT_TRUE(work.MakeFolder("Trips"));
    ASSERT_TRUE(work.Write("Trips\\a.jpg", "ay"));
    ASSERT_TRUE(work.MakeFolder(photos.substr(work.Path().size() + 1)));
    ASSERT_EQ(work.Path().substr(0, 3), "C:\\");
    const struct {
        std::string dropped;
        std::string shown;
    } cases[] = {
        {trips, trips},   {trips + "\\a.jpg", trips},         {trips + "\\", trips},
        {photos, photos}, {work.Path().substr(0, 3), "C:\\"},
    };
    RunForm([&](HWND hDlg) {
        for (const auto& c : cases) {
            Type(hDlg, IDC_FOLDER, L"D:\\before");
            EXPECT_TRUE(Drop(hDlg, {Wide(c.dropped.c_str())})) << "not given back: " << c.dropped;
            EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), Wide(c.shown.c_str())) << c.dropped;
        }
    });
    EXPECT_TRUE(m_boxes.empty());
}

// As in the Qt build, a drop that names no one existing folder is refused and changes nothing:
// several items at once, none, a name that is not there, a relative name. So is every drop while
// a run renames (its wait cursor is up). The drop's memory is given back all the same.
TEST_F(Win32FormTest, ADropThatNamesNoOneFolderChangesNothing) {
    ScratchFolder work;
    ASSERT_TRUE(work.MakeFolder("Trips"));
    ASSERT_TRUE(work.MakeFolder("Walks"));
    const std::wstring trips = Wide((work / "Trips").c_str());
    const std::wstring walks = Wide((work / "Walks").c_str());
    const struct {
        const char* what;
        std::vector<std::wstring> dropped;
    } cases[] = {
        {"two folders", {trips, walks}},
        {"a folder and a file", {trips, Wide((work / "Trips\\a.jpg").c_str())}},
        {"nothing", {}},
        {"a name that is not there", {Wide((work / "Gone").c_str())}},
        {"a relative name", {L"Trips"}},
    };
    ASSERT_TRUE(work.Write("Trips\\a.jpg", "ay"));
    RunForm([&](HWND hDlg) {
        for (const auto& c : cases) {
            Type(hDlg, IDC_FOLDER, L"D:\\before");
            EXPECT_TRUE(Drop(hDlg, c.dropped)) << "not given back: " << c.what;
            EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), L"D:\\before") << c.what;
        }
        Type(hDlg, IDC_FOLDER, L"D:\\before");
        {
            CWaitCursor wait;
            EXPECT_TRUE(Drop(hDlg, {trips})) << "not given back while the wait cursor is up";
        }
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), L"D:\\before") << "while a run renames";
    });
    EXPECT_TRUE(m_boxes.empty());
}

// A folder longer than the folder field takes is refused with the box the Qt build shows, and the
// field keeps what it had.
TEST_F(Win32FormTest, AFolderTooLongForTheFieldIsRefusedWithItsBox) {
    ScratchFolder work;
    const std::string step(120, 'x');
    ASSERT_TRUE(work.MakeFolder(step));
    ASSERT_TRUE(work.MakeFolder(step + "\\" + step));
    const std::string deep = work / (step + "\\" + step);
    ASSERT_GT(deep.size(), 200u);
    RunForm([&](HWND hDlg) {
        Type(hDlg, IDC_FOLDER, L"D:\\before");
        EXPECT_TRUE(Drop(hDlg, {Wide(deep.c_str())}));
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), L"D:\\before");
    });
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].str().find("The folder is too long for the folder field"),
              std::string::npos)
        << m_boxes[0].GetString();
    EXPECT_NE(m_boxes[0].str().find(deep), std::string::npos) << m_boxes[0].GetString();
}

// A name with an unpaired surrogate, which Windows keeps in a folder's name, reaches the field
// as that very name.
TEST_F(Win32FormTest, AFolderWithAnUnpairedSurrogateDroppedKeepsItsName) {
    ScratchFolder work;
    if (!work.HoldsUnpairedSurrogates()) {
        GTEST_SKIP() << "the file system takes no name with an unpaired surrogate (Wine)";
    }
    const std::string odd = "odd-\xED\xA0\x80";
    ASSERT_TRUE(work.MakeFolder(odd));
    RunForm([&](HWND hDlg) {
        EXPECT_TRUE(Drop(hDlg, {Wide((work / odd).c_str())}));
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), Wide((work / odd).c_str()));
    });
}

// The system gives a drop to the window under the pointer or, where that one does not accept
// files, to the nearest of its parents that does: the form accepts them, and none of its controls
// (nor the extension list's own edit field) does, so that a drop on any of them reaches the form.
TEST_F(Win32FormTest, TheFormAcceptsDropsForEveryOneOfItsControls) {
    RunForm([](HWND hDlg) {
        EXPECT_NE(GetWindowLongPtrW(hDlg, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
        std::vector<HWND> children;
        EnumChildWindows(
            hDlg,
            [](HWND hChild, LPARAM lParam) {
                reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hChild);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&children));
        EXPECT_GT(children.size(), 10u);
        for (HWND hChild : children) {
            EXPECT_EQ(GetWindowLongPtrW(hChild, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0)
                << "control " << GetDlgCtrlID(hChild);
        }
    });
}

// Help: the Help button, and F1 from any control of the form, open the form's topic in the
// help file's window "cmd"; closing the form tells the help engine to quit.
TEST_F(Win32FormTest, HelpButtonAndF1OpenTheFormsTopicAndClosingQuitsHelp) {
    struct Call {
        std::string file;
        UINT command;
        DWORD_PTR data;
    };
    std::vector<Call> calls;
    tolvane::UseHelpViewer();
    tolvane::SetHelpHandler([&calls](const CString& strFile, UINT command, DWORD_PTR data) {
        calls.push_back({strFile.GetString(), command, data});
    });
    RunForm([&calls](HWND hDlg) {
        Click(hDlg, IDC_HELP_BUTTON);
        ASSERT_EQ(calls.size(), 1u);
        for (int nID : {IDC_FOLDER, IDC_PREFIX, IDC_RENAME}) {
            SCOPED_TRACE(nID);
            calls.clear();
            HWND hControl = GetDlgItem(hDlg, nID);
            SetFocus(hControl);
            // The key as the keyboard gives it (the system makes WM_HELP of a key it read, not
            // of a message posted), through the form's own loop of messages. The suites that
            // run beside this one share its screen and may take the foreground in between: the
            // key is given again, up to three times, while it reaches no window of the form.
            for (int nTry = 0; nTry < 3 && calls.empty(); ++nTry) {
                SetForegroundWindow(hDlg);
                SetFocus(hControl);
                INPUT keys[2] = {};
                keys[0].type = keys[1].type = INPUT_KEYBOARD;
                keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
                keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
                ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
                Sleep(50);
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (!IsDialogMessageW(hDlg, &msg)) {
                        TranslateMessage(&msg);
                        DispatchMessageW(&msg);
                    }
                }
            }
            ASSERT_EQ(calls.size(), 1u);
        }
        for (const Call& call : calls) {
            EXPECT_EQ(call.file, "Glenwick.hlp>cmd");
            EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
            EXPECT_EQ(call.data, 3080u);
        }
        calls.clear();
    });
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().command, static_cast<UINT>(HELP_QUIT));
    tolvane::SetHelpHandler({});
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
