// The dialog templates as the form's description gives them: every frame field and every
// control, in template order, with its number, class, text, place, size and styles.
#include "platform/Types.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ItemRow {
    int id;
    const char* className;
    const char* text; // null: any text (the About box's notices, worded by us)
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

struct TemplateRow {
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    int pointSize;
    const char* typeface;
    std::vector<ItemRow> items;
};

constexpr DWORD kAboutStatic = WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP;

const std::vector<TemplateRow> kExpected = {
    {IDD_RENAME_DIALOG,
     0x90CA00C0,
     0x00040000,
     0,
     0,
     303,
     263,
     "Tolvane",
     8,
     "MS Sans Serif",
     {
         {1, "BUTTON", "OK", 251, 7, 44, 14, 0x50010001, 0},
         {2, "BUTTON", "Cancel", 251, 24, 44, 14, 0x50010000, 0},
         {1000, "BUTTON", "Rename", 231, 70, 64, 14, 0x50010000, 0},
         {1001, "BUTTON", "Help", 251, 41, 44, 14, 0x50010000, 0},
         {1018, "BUTTON", "F", 201, 16, 14, 13, 0x50010080, 0},
         {1430, "EDIT", "", 7, 15, 194, 15, 0x50810080, 0},
         {-1, "STATIC", "Add prefix:", 17, 48, 34, 10, 0x50020002, 0},
         {1431, "EDIT", "", 53, 46, 120, 15, 0x50810080, 0},
         {1432, "BUTTON", "Use current file name", 14, 65, 83, 12, 0x50010003, 0},
         {1393, "BUTTON", "Use Auto numbering", 14, 80, 84, 12, 0x50010003, 0},
         {1434, "STATIC", "Start number", 126, 82, 43, 11, 0x50020002, 0},
         {1435, "EDIT", "", 171, 80, 28, 15, 0x50810080, 0x00001000},
         {-1, "STATIC", "Add suffix:", 15, 106, 36, 10, 0x50020002, 0},
         {1436, "EDIT", "", 53, 103, 120, 15, 0x50810080, 0},
         {-1, "BUTTON", "New name = prefix + current + Auto number + suffix  (+ ext)", 7, 34, 208,
          91, 0x50000007, 0},
         {-1, "BUTTON", "Files to rename", 7, 126, 209, 52, 0x50000007, 0},
         // The scope group's one tab stop, on its first button.
         {1437, "BUTTON", "Rename all files (except hidden or system files)", 15, 164, 161, 11,
          0x50030009, 0},
         {1438, "BUTTON", "Rename only files with these extensions:", 15, 141, 144, 10, 0x50000009,
          0},
         {-1, "STATIC", "Folder containing files to rename:", 19, 6, 108, 8, 0x50020000, 0},
         {1002, "msctls_progress32", "Progress1", 228, 89, 67, 11, 0x40800000, 0},
         {1003, "COMBOBOX", "", 250, 141, 45, 114, 0x50210101, 0},
         {1004, "BUTTON", "Remove", 250, 123, 45, 14, 0x50010000, 0},
         {1005, "BUTTON", "Add ext", 250, 109, 45, 14, 0x50010000, 0},
         {1006, "STATIC", "Static", 17, 152, 192, 8, 0x50020000, 0},
         {-1, "BUTTON", "lowercase - UPPERCASE", 7, 216, 209, 38, 0x50000007, 0},
         {1007, "BUTTON", "filename to lower", 121, 228, 84, 8, 0x50010003, 0},
         {1008, "BUTTON", "filename to UPPER", 121, 240, 84, 8, 0x50010003, 0},
         {1009, "BUTTON", "extension to lowercase", 15, 228, 90, 8, 0x50010003, 0},
         {1010, "BUTTON", "extension to UPPERCASE", 15, 240, 95, 8, 0x50010003, 0},
         {-1, "BUTTON", "Change file extensions", 7, 182, 209, 31, 0x50000007, 0},
         {1011, "BUTTON", "Change file extensions to:", 19, 194, 94, 10, 0x50010003, 0},
         {1439, "EDIT", "", 117, 192, 34, 15, 0x58810080, 0},
     }},
    {IDD_ABOUTBOX,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     0,
     0,
     0,
     217,
     86,
     "About Tolvane",
     8,
     "MS Sans Serif",
     {
         {-1, "STATIC", "#128", 11, 17, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
         {-1, "STATIC", "Tolvane Version 1.5", 40, 10, 100, 8, kAboutStatic | SS_NOPREFIX, 0},
         {-1, "STATIC", nullptr, 40, 25, 91, 24, kAboutStatic, 0},
         {1, "BUTTON", "OK", 178, 7, 32, 14,
          WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0},
         {-1, "STATIC", nullptr, 31, 58, 135, 18, kAboutStatic, 0},
     }},
};

TEST(DialogTemplates, MatchTheFormsTables) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const TemplateRow& want) {
        const tolvane::DialogTemplate* got = tolvane::FindDialogTemplate(want.id);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->style, want.style);
        EXPECT_EQ(got->exStyle, want.exStyle);
        EXPECT_EQ(got->x, want.x);
        EXPECT_EQ(got->y, want.y);
        EXPECT_EQ(got->cx, want.cx);
        EXPECT_EQ(got->cy, want.cy);
        EXPECT_STREQ(got->caption, want.caption);
        EXPECT_EQ(got->pointSize, want.pointSize);
        EXPECT_STREQ(got->typeface, want.typeface);
        ASSERT_EQ(got->itemCount, static_cast<int>(want.items.size()));
        for (size_t i = 0; i < want.items.size(); ++i) {
            const ItemRow& w = want.items[i];
            const tolvane::DialogItem& g = got->items[i];
            SCOPED_TRACE("control #" + std::to_string(i + 1) + " (" + std::to_string(w.id) + ")");
            EXPECT_EQ(g.id, w.id);
            EXPECT_STREQ(g.className, w.className);
            if (w.text) {
                EXPECT_STREQ(g.text, w.text);
            } else {
                EXPECT_GT(std::strlen(g.text), 0u);
            }
            EXPECT_EQ(g.x, w.x);
            EXPECT_EQ(g.y, w.y);
            EXPECT_EQ(g.cx, w.cx);
            EXPECT_EQ(g.cy, w.cy);
            EXPECT_EQ(g.style, w.style);
            EXPECT_EQ(g.exStyle, w.exStyle);
            // No caption carries an access key.
            EXPECT_EQ(std::strchr(g.text, '&'), nullptr);
        }
    };
    for (const TemplateRow& want : kExpected) {
        SCOPED_TRACE("template " + std::to_string(want.id));
        checkRow(want);
    }
    EXPECT_EQ(tolvane::FindDialogTemplate(101), nullptr);
}

} // namespace
