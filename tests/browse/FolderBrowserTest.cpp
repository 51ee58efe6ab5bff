// CFolderBrowser's own steps, without a picker window: the status-line form of a path, the
// separator stripping of the browse button, the record handed to the picker and the dispatch
// of the callback.
#include "browse/FolderBrowser.h"
#include "platform/MessageBox.h"
#include "support/Boxes.h"
#include "ui/RenameDlg.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

namespace {

// Checks the browser class one step at a time, with no modal loop. The two path helpers run over
// tables of named inputs and expected outputs. The record that the constructor builds is compared
// field by field, because it carries the object's own address, and the static callback depends on
// that to find its way back to the object. The last tests play the part of the picker: they send
// message numbers with test windows and item lists, then read the steps, the stored handle and the
// selected path from the browser.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Lets the test framework print a failing row by its name; without it the parameter would show as
// a dump of raw bytes.
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << c.name;
}

class ShortenPathTest : public testing::TestWithParam<TextCase> {};

TEST_P(ShortenPathTest, GivesTheStatusLineForm) {
    const TextCase& c = GetParam();
    CString strResult = CFolderBrowser::ShortenPath(CString(c.input));
    EXPECT_EQ(strResult.str(), c.expected);
    // 35 bytes kept plus three dots is the longest form there can be.
    EXPECT_LE(strResult.GetLength(), 38);
}

const std::string k35 = "/home/someone/Pictures/Trips/2019-x"; // 35 bytes
// Built from k35, so it has to stay below it: constants of one file are initialized in the order
// of their definition.
const std::string k34 = k35.substr(0, 34);

// The limit is tested on both sides. Thirty-six bytes become 35 plus three dots, 38 in all, so a
// path just over the limit comes out longer than it went in. In the split case, 34 bytes and a
// two-byte character make 36, and the cut keeps only the first byte of that character; with 33
// bytes before it the total is 35 and nothing is cut. Row names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortenPathTest,
    testing::Values(TextCase{"Empty", "", ""}, TextCase{"Root", "/", "/"},
                    TextCase{"Short", "/tmp/photos", "/tmp/photos"},
                    TextCase{"Exactly35IsWhole", k35, k35},
                    TextCase{"ThirtySixIsCut", k35 + "y", k35 + "..."},
                    TextCase{"LongIsCutTo38", k35 + "/and/much/more/after/that", k35 + "..."},
                    // The cut counts bytes and may split a character: "é" is two bytes.
                    TextCase{"CutSplitsACharacter", k34 + "\xc3\xa9", k34 + "\xc3..."},
                    TextCase{"TwoByteAtTheEndFits", k34.substr(0, 33) + "\xc3\xa9",
                             k34.substr(0, 33) + "\xc3\xa9"},
                    TextCase{"InvalidBytesCountAsBytes", std::string(36, '\xff'),
                             std::string(35, '\xff') + "..."}),
    [](const testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

TEST(ShortenPath, LengthsAroundTheLimit) {
    for (int n = 0; n <= 80; ++n) {
        CString strPath(std::string(static_cast<size_t>(n), 'p'));
        CString strShort = CFolderBrowser::ShortenPath(strPath);
        if (n <= 35) {
            EXPECT_EQ(strShort, strPath) << n;
        } else {
            EXPECT_EQ(strShort.GetLength(), 38) << n;
            EXPECT_EQ(strShort.Right(3), "...") << n;
            EXPECT_EQ(strShort.Left(35), strPath.Left(35)) << n;
        }
    }
}

class StripTrailingSeparatorTest : public testing::TestWithParam<TextCase> {};

// Exactly one separator goes, and repeated ones are not collapsed: "/tmp/photos//" keeps its first
// slash.
TEST_P(StripTrailingSeparatorTest, TakesOffOneSlash) {
    const TextCase& c = GetParam();
    EXPECT_EQ(CRenameDlg::StripTrailingBackslash(c.input.c_str()).str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripTrailingSeparatorTest,
    testing::Values(TextCase{"Empty", "", ""},
                    TextCase{"NoSeparator", "/tmp/photos", "/tmp/photos"},
                    TextCase{"OneSeparator", "/tmp/photos/", "/tmp/photos"},
                    TextCase{"TwoSeparatorsLeaveOne", "/tmp/photos//", "/tmp/photos/"},
                    // The root loses its only character; the picker then stays at its top.
                    TextCase{"Root", "/", ""}, TextCase{"DoubleRoot", "//", "/"},
                    // A backslash is an ordinary character of a name here.
                    TextCase{"BackslashIsKept", "C:\\", "C:\\"},
                    TextCase{"BackslashBeforeSlash", "/tmp/a\\/", "/tmp/a\\"},
                    TextCase{"NonUtf8Name", "/tmp/caf\xe9/", "/tmp/caf\xe9"},
                    TextCase{"Relative", "photos/", "photos"}),
    [](const testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

TEST(StripTrailingSeparator, NullIsEmpty) {
    EXPECT_EQ(CRenameDlg::StripTrailingBackslash(nullptr), "");
}

TEST(FolderBrowserRecord, FilledForThePicker) {
    CFolderBrowser browser("/tmp/photos", BIF_RETURNONLYFSDIRS, nullptr);
    EXPECT_EQ(browser.m_bi.hwndOwner, nullptr);
    EXPECT_EQ(browser.m_bi.pidlRoot, nullptr);
    EXPECT_EQ(browser.m_bi.pszDisplayName, browser.m_szDisplayName);
    EXPECT_STREQ(browser.m_bi.lpszTitle, "Current Selection");
    // 0x0005 is BIF_RETURNONLYFSDIRS (1) with BIF_STATUSTEXT (4): the status line is asked for
    // even though the caller passed only the first flag.
    EXPECT_EQ(browser.m_bi.ulFlags, 0x0005u);
    EXPECT_EQ(browser.m_bi.lpfn, &CFolderBrowser::BrowseCallbackProc);
    EXPECT_EQ(browser.m_bi.lParam, reinterpret_cast<LPARAM>(&browser));
    EXPECT_EQ(browser.m_bi.iImage, 0);
    EXPECT_EQ(browser.m_strInitialPath, "/tmp/photos");
    EXPECT_EQ(browser.m_strSelectedPath, "");
    EXPECT_EQ(browser.m_hBrowseWnd, nullptr);
    EXPECT_EQ(sizeof browser.m_szPath, static_cast<size_t>(MAX_PATH));
    EXPECT_EQ(sizeof browser.m_szDisplayName, static_cast<size_t>(MAX_PATH));
}

TEST(FolderBrowserRecord, NullPathAndOwner) {
    QWidget ownerWidget;
    CWnd owner;
    owner.m_hWnd = &ownerWidget;
    CFolderBrowser browser(nullptr, BIF_EDITBOX | BIF_STATUSTEXT, &owner);
    EXPECT_EQ(browser.m_strInitialPath, "");
    EXPECT_EQ(browser.m_bi.hwndOwner, &ownerWidget);
    EXPECT_EQ(browser.m_bi.ulFlags, static_cast<UINT>(BIF_EDITBOX | BIF_STATUSTEXT));
    // The widget belongs to the test, so the wrapper lets go of it before either is destroyed.
    owner.m_hWnd = nullptr;
}

// Writes down which step the dispatch reached, and with what.
class StepRecorder : public CFolderBrowser {
public:
    StepRecorder() : CFolderBrowser("/tmp", BIF_RETURNONLYFSDIRS, nullptr) {}
    void OnInitialized() override { m_steps.push_back("initialized"); }
    void OnSelChanged(LPCITEMIDLIST pidl) override {
        char szPath[MAX_PATH];
        SHGetPathFromIDListA(pidl, szPath);
        m_steps.push_back(std::string("selchanged ") + szPath);
    }
    int OnValidateFailed(LPCSTR pszText) override {
        m_steps.push_back(std::string("validatefailed ") + pszText);
        // A value the base class does not give, so the dispatch test can see that the result of
        // the step is passed through.
        return 7;
    }
    std::vector<std::string> m_steps;
};

TEST(FolderBrowserCallback, DispatchesOnTheMessageNumber) {
    StepRecorder recorder;
    QWidget windows[4];
    LPITEMIDLIST pidl = ILCreateFromPathA("/tmp/photos");
    const char* pszTyped = "typed name";
    struct Row {
        UINT uMsg;
        LPARAM lParam;
        int expectedResult;
        const char* expectedStep; // null: no step
    } rows[] = {
        {BFFM_INITIALIZED, 0, 0, "initialized"},
        {BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), 0, "selchanged /tmp/photos"},
        {BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>(pszTyped), 7, "validatefailed typed name"},
        {99, 12345, 0, nullptr},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("message " + std::to_string(row.uMsg));
        recorder.m_steps.clear();
        // A different window for each row, four for four rows, shows that the handle is stored
        // anew on every message, even the unknown number 99.
        HWND hwnd = &windows[i++];
        // Through the static entry, as the picker calls it: the override must be reached.
        int nResult = CFolderBrowser::BrowseCallbackProc(hwnd, row.uMsg, row.lParam,
                                                         reinterpret_cast<LPARAM>(&recorder));
        EXPECT_EQ(nResult, row.expectedResult) << row.uMsg;
        EXPECT_EQ(recorder.m_hBrowseWnd, hwnd) << row.uMsg;
        if (row.expectedStep) {
            EXPECT_EQ(recorder.m_steps, std::vector<std::string>{row.expectedStep}) << row.uMsg;
        } else {
            EXPECT_TRUE(recorder.m_steps.empty()) << row.uMsg;
        }
    }
    IMalloc* pMalloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&pMalloc), S_OK);
    // ILCreateFromPathA hands over a list that the caller must free, and it comes from the shell's
    // allocator, so it goes back there.
    pMalloc->Free(pidl);
    pMalloc->Release();
}

TEST(FolderBrowserCallback, ValidateFailedTellsTheUserAndKeepsThePickerOpen) {
    tolvane::test::ScopedMessageBoxes boxes{tolvane::test::AnswerOk};
    CFolderBrowser browser("/tmp", BIF_RETURNONLYFSDIRS, nullptr);
    QWidget window;
    int nResult = browser.CallbackProc(&window, BFFM_VALIDATEFAILEDA,
                                       reinterpret_cast<LPARAM>("no such\xe9 folder"));
    // A result other than zero keeps the picker open; the typed text also has to reach the box
    // with its stray byte 0xE9 unchanged.
    EXPECT_EQ(nResult, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "no such\xe9 folder is not a valid path.");
    EXPECT_EQ(boxes[0].type, MB_OK);
}

// The two long rows sit on either side of the buffer limit. A slash and MAX_PATH - 2 letters make
// MAX_PATH - 1 characters, which leaves one byte for the terminator; one more letter leaves none,
// and the selected path ends up empty rather than cut short.
TEST(FolderBrowserCallback, SelChangedTakesThePathOfTheItemList) {
    struct Row {
        const char* name;
        std::string path; // empty: a null item list
        bool null;
        std::string expected;
    } rows[] = {
        {"Plain", "/tmp/photos", false, "/tmp/photos"},
        {"NonUtf8", "/tmp/caf\xe9", false, "/tmp/caf\xe9"},
        {"Longest that fits", "/" + std::string(MAX_PATH - 2, 'd'), false,
         "/" + std::string(MAX_PATH - 2, 'd')},
        // A path that does not fit the buffer is a folder without a usable path.
        {"Too long", "/" + std::string(MAX_PATH - 1, 'd'), false, ""},
        {"No item list", "", true, ""},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Row& row) {
        CFolderBrowser browser("/tmp", BIF_RETURNONLYFSDIRS, nullptr);
        QWidget window;
        // OnSelChanged is called directly, so the handle that the callback would have stored is
        // set by hand.
        browser.m_hBrowseWnd = &window;
        LPITEMIDLIST pidl = row.null ? nullptr : ILCreateFromPathA(row.path.c_str());
        browser.OnSelChanged(pidl);
        EXPECT_EQ(browser.m_strSelectedPath.str(), row.expected) << row.name;
        IMalloc* pMalloc = nullptr;
        ASSERT_EQ(SHGetMalloc(&pMalloc), S_OK);
        pMalloc->Free(pidl);
        pMalloc->Release();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

} // namespace
