// The browse button on Win32, through the system's own folder picker: the form's button opens
// the picker (a dialog owned by the form) at the folder of the field, under the title "Current
// Selection", with the highlighted folder's path in its status line and OK offered only for a
// folder with a path; OK puts the folder chosen into the field and Cancel leaves the field as it
// was. The picker is worked from a timer of the form's, which its modal loop runs, through its
// tree view as a user's clicks would.
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "platform/files/windows/WideNames.h"
#include "res/resource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using tolvane::test::Click;
using tolvane::test::FormFixture;
using tolvane::test::RawText;
using tolvane::test::ScratchFolder;
using tolvane::test::Type;
using tolvane::test::Wide;

namespace {

// The picker as it is found: the dialog the form owns, and its tree of folders.
struct Picker {
    HWND hWnd = nullptr;
    HWND hTree = nullptr;
};

struct PickerSearch {
    HWND hOwner;
    HWND hFound;
};

BOOL CALLBACK IsPickerOf(HWND hwnd, LPARAM lParam) {
    auto* pSearch = reinterpret_cast<PickerSearch*>(lParam);
    wchar_t className[16] = {};
    GetClassNameW(hwnd, className, 16);
    if (std::wstring(className) == L"#32770" && GetWindow(hwnd, GW_OWNER) == pSearch->hOwner &&
        IsWindowVisible(hwnd)) {
        pSearch->hFound = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The steps to take in the picker once it is there, looked for every 50 ms for ten seconds by
// a timer of the form's; nothing is done when it never comes.
HWND g_hForm = nullptr;
std::function<void(const Picker&)> g_inPicker;
int g_nLooks = 0;
constexpr UINT_PTR kPickerTimer = 7;

void CALLBACK LookForPicker(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    PickerSearch search{g_hForm, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), IsPickerOf, reinterpret_cast<LPARAM>(&search));
    if (search.hFound == nullptr && ++g_nLooks < 200) {
        return;
    }
    KillTimer(hwnd, id);
    if (search.hFound != nullptr) {
        Picker picker{search.hFound, FindWindowExW(search.hFound, nullptr, WC_TREEVIEWW, nullptr)};
        std::function<void(const Picker&)> steps = std::move(g_inPicker);
        g_inPicker = nullptr;
        steps(picker);
        // Steps that stopped short leave it open: it is closed, so that the form goes on.
        PostMessageW(picker.hWnd, WM_COMMAND, IDCANCEL, 0);
    }
}

// Clicks the browse button and, while the picker it opens is up, takes the steps there (which
// end by closing it); false when no picker came.
bool Browse(HWND hDlg, std::function<void(const Picker&)> steps) {
    bool bSeen = false;
    g_hForm = hDlg;
    g_nLooks = 0;
    g_inPicker = [&bSeen, steps = std::move(steps)](const Picker& picker) {
        bSeen = true;
        steps(picker);
    };
    SetTimer(hDlg, kPickerTimer, 50, LookForPicker);
    Click(hDlg, IDC_BROWSE);
    KillTimer(hDlg, kPickerTimer);
    g_inPicker = nullptr;
    return bSeen;
}

std::wstring ItemText(HWND hTree, HTREEITEM hItem) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    TreeView_GetItem(hTree, &item);
    return text;
}

// The highlighted item and its folders up to the tree's root, the root first.
std::vector<HTREEITEM> SelectedChain(HWND hTree) {
    std::vector<HTREEITEM> chain;
    for (HTREEITEM hItem = TreeView_GetSelection(hTree); hItem != nullptr;
         hItem = TreeView_GetParent(hTree, hItem)) {
        chain.insert(chain.begin(), hItem);
    }
    return chain;
}

HTREEITEM ChildByText(HWND hTree, HTREEITEM hParent, const std::wstring& text) {
    TreeView_Expand(hTree, hParent, TVE_EXPAND);
    for (HTREEITEM hChild = TreeView_GetChild(hTree, hParent); hChild != nullptr;
         hChild = TreeView_GetNextSibling(hTree, hChild)) {
        if (ItemText(hTree, hChild) == text) {
            return hChild;
        }
    }
    return nullptr;
}

// The texts of the picker's labels: its title and its status line among them.
std::vector<std::wstring> LabelTexts(HWND hPicker) {
    std::vector<std::wstring> texts;
    for (HWND hChild = FindWindowExW(hPicker, nullptr, L"Static", nullptr); hChild != nullptr;
         hChild = FindWindowExW(hPicker, hChild, L"Static", nullptr)) {
        texts.push_back(RawText(hChild));
    }
    return texts;
}

bool Shows(const Picker& picker, const std::wstring& text) {
    const std::vector<std::wstring> texts = LabelTexts(picker.hWnd);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What the status line shows of a path: its first 35 characters and "..." when it is longer.
std::wstring StatusOf(const std::wstring& path) {
    return path.size() > 35 ? path.substr(0, 35) + L"..." : path;
}

bool OkEnabled(const Picker& picker) {
    return IsWindowEnabled(GetDlgItem(picker.hWnd, IDOK)) != FALSE;
}

// The folders beside each other in the test's folder: the one the field names, and the one
// chosen, whose name is not ASCII (A with a ring, then two CJK characters), so that the choice
// comes through the picker's UTF-16 into the field whole.
constexpr const char* kStartName = "the folder the field names";
constexpr const char* kOtherName = "another folder, \xc3\x85sa \xe6\x97\xa5\xe6\x9c\xac";

std::wstring LastStep(const std::string& path) {
    return Wide(path.substr(path.find_last_of('\\') + 1).c_str());
}

class FolderPickerTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // The test's folders below a folder of its own at the root of drive C:, not in the
        // temporary folder that the suites running beside this one change all the time: Wine
        // fails a selection when a folder on the way changes in the middle of it.
        m_strPlace = L"C:\\tolvane-picker-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(m_strPlace.c_str(), nullptr));
        const std::string place = tolvane::WideToWtf8(m_strPlace);
        m_temp.emplace(L"TMP", place);
        m_temps.emplace(L"TEMP", place);
        work.emplace();
        ASSERT_EQ(work->Path().substr(0, 3), "C:\\");
        // Names long enough for the status line to cut them.
        ASSERT_TRUE(work->MakeFolder(kStartName));
        ASSERT_TRUE(work->MakeFolder(kOtherName));
        start = Wide((*work / kStartName).c_str());
        other = Wide((*work / kOtherName).c_str());
        ASSERT_GT(start.size(), 35u);
    }
    void TearDown() override {
        work.reset();
        m_temps.reset();
        m_temp.reset();
        if (!m_strPlace.empty()) {
            EXPECT_TRUE(RemoveDirectoryW(m_strPlace.c_str()));
        }
        FormFixture::TearDown();
    }

    std::wstring m_strPlace;
    std::optional<tolvane::test::ScopedVariable> m_temp;
    std::optional<tolvane::test::ScopedVariable> m_temps;
    std::optional<ScratchFolder> work;
    std::wstring start;
    std::wstring other;
};

// The picker as it opens: the field's folder highlighted in the tree, in the status line, and
// the title.
void ExpectOpenedAt(const Picker& picker, const ScratchFolder& work, const std::wstring& start) {
    ASSERT_NE(picker.hTree, nullptr) << "the picker has no tree of folders";
    const std::vector<HTREEITEM> chain = SelectedChain(picker.hTree);
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(ItemText(picker.hTree, chain.back()), Wide(kStartName));
    EXPECT_EQ(ItemText(picker.hTree, chain[chain.size() - 2]), LastStep(work.Path()));
    EXPECT_TRUE(Shows(picker, L"Current Selection")) << "the title";
    EXPECT_TRUE(Shows(picker, StatusOf(start))) << "the status line";
    EXPECT_TRUE(OkEnabled(picker));
}

// The computer itself (the drive's parent in the tree) has no path: OK is not offered there, and
// the status line is empty. Another folder beside the field's then offers OK again.
void ChooseTheOtherFolder(const Picker& picker, const std::wstring& other) {
    const std::vector<HTREEITEM> chain = SelectedChain(picker.hTree);
    ASSERT_GE(chain.size(), 2u);
    // The drive's item is the first on the way down whose text names it.
    size_t nDrive = 1;
    while (nDrive < chain.size() &&
           ItemText(picker.hTree, chain[nDrive]).find(L"C:") == std::wstring::npos) {
        ++nDrive;
    }
    ASSERT_LT(nDrive, chain.size()) << "no item of drive C: above the field's folder";
    ASSERT_TRUE(TreeView_SelectItem(picker.hTree, chain[nDrive - 1]));
    EXPECT_FALSE(OkEnabled(picker))
        << "OK offered on " << tolvane::WideToWtf8(ItemText(picker.hTree, chain[nDrive - 1]));
    for (const std::wstring& text : LabelTexts(picker.hWnd)) {
        EXPECT_NE(text.rfind(L"C:", 0), 0u)
            << "a path in the status line: " << tolvane::WideToWtf8(text);
    }
    const HTREEITEM hOther = ChildByText(picker.hTree, chain[chain.size() - 2], Wide(kOtherName));
    ASSERT_NE(hOther, nullptr) << "the folder beside the field's is not in the tree";
    ASSERT_TRUE(TreeView_SelectItem(picker.hTree, hOther));
    EXPECT_TRUE(Shows(picker, StatusOf(other))) << "the status line";
    EXPECT_TRUE(OkEnabled(picker));
}

// One opening of the picker: whether the field's folder ends in a separator, the button that
// closes the picker, and whether the field then holds the folder chosen (else what it held).
struct PickerCase {
    const char* what;
    bool bTrailingSeparator;
    int nClosedWith;
    bool bChosen;
};

TEST_F(FolderPickerTest, OpensAtTheFieldsFolderAndOkPutsTheChoiceInTheField) {
    const PickerCase cases[] = {
        {"OK", false, IDOK, true},
        {"OK, the field's folder ending in a separator", true, IDOK, true},
        {"Cancel", false, IDCANCEL, false},
        {"Cancel, the field's folder ending in a separator", true, IDCANCEL, false},
    };
    for (const PickerCase& pickerCase : cases) {
        SCOPED_TRACE(pickerCase.what);
        const std::wstring typed = start + (pickerCase.bTrailingSeparator ? L"\\" : L"");
        RunForm([&](HWND hDlg) {
            Type(hDlg, IDC_FOLDER, typed.c_str());
            const bool bSeen = Browse(hDlg, [&](const Picker& picker) {
                ExpectOpenedAt(picker, *work, start);
                ChooseTheOtherFolder(picker, other);
                SendDlgItemMessageW(picker.hWnd, pickerCase.nClosedWith, BM_CLICK, 0, 0);
            });
            EXPECT_TRUE(bSeen) << "no picker owned by the form came up";
            EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), pickerCase.bChosen ? other : typed);
        });
        EXPECT_TRUE(m_boxes.empty()) << "a box: " << m_boxes.front().str();
    }
}

// The drive's root keeps its separator (without it, "C:" would be the drive's current folder):
// the picker opens at the drive, shown as its root, and Cancel leaves the field.
TEST_F(FolderPickerTest, TheDrivesRootOpensAtTheDrive) {
    RunForm([&](HWND hDlg) {
        Type(hDlg, IDC_FOLDER, L"C:\\");
        const bool bSeen = Browse(hDlg, [&](const Picker& picker) {
            ASSERT_NE(picker.hTree, nullptr) << "the picker has no tree of folders";
            const std::wstring selected =
                ItemText(picker.hTree, TreeView_GetSelection(picker.hTree));
            EXPECT_NE(selected.find(L"C:"), std::wstring::npos) << tolvane::WideToWtf8(selected);
            EXPECT_TRUE(Shows(picker, L"C:\\")) << "the status line";
            EXPECT_TRUE(OkEnabled(picker));
            SendDlgItemMessageW(picker.hWnd, IDCANCEL, BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(bSeen) << "no picker owned by the form came up";
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_FOLDER)), L"C:\\");
    });
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().str();
}

} // namespace
