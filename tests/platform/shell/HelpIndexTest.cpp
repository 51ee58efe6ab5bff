// The index of a help file as both builds' viewers read it: its sections and lines, the window
// definitions, the context numbers, and which page a help call asks for.
#include "platform/shell/help/HelpIndex.h"

#include <gtest/gtest.h>

namespace {

using tolvane::HelpIndex;
using tolvane::ReadHelpIndex;

constexpr unsigned kHelpContext = 0x0001;
constexpr unsigned kHelpQuit = 0x0002;
constexpr unsigned kHelpContents = 0x0003;
constexpr unsigned kHelpFinder = 0x000B;

TEST(HelpIndex, ReadsTheSectionsOfTheProgramsFile) {
    const HelpIndex index = ReadHelpIndex("; Tolvane Help.\n"
                                          "\n"
                                          "[OPTIONS]\n"
                                          "TITLE=Tolvane Help\n"
                                          "CONTENTS=contents.html\n"
                                          "\n"
                                          "[WINDOWS]\n"
                                          "main=\"Tolvane Help\",560,620\n"
                                          "cmd=\"Tolvane Help: renaming files\",560,680\n"
                                          "\n"
                                          "[MAP]\n"
                                          "; The Help button of the main dialog.\n"
                                          "3080=dialog.html\n"
                                          "3081=controls.html\n");
    EXPECT_EQ(index.title, "Tolvane Help");
    EXPECT_EQ(index.contents, "contents.html");
    ASSERT_EQ(index.windows.size(), 2u);
    EXPECT_EQ(index.windows.at("cmd").caption, "Tolvane Help: renaming files");
    EXPECT_EQ(index.windows.at("cmd").width, 560);
    EXPECT_EQ(index.windows.at("cmd").height, 680);
    ASSERT_EQ(index.topics.size(), 2u);
    EXPECT_EQ(index.topics.at(3080), "dialog.html");
    EXPECT_EQ(index.topics.at(3081), "controls.html");
}

// Each row: one line of a section, and what the index makes of it.
TEST(HelpIndex, LinesOfEachSection) {
    struct Row {
        const char* text;
        const char* title;
        const char* contents;
        std::uint32_t context; // 0: no topic expected
        const char* page;
    };
    const Row rows[] = {
        {"[OPTIONS]\nTITLE=A\n", "A", "", 0, ""},
        {"[options]\ntitle = Spaced title \t\r\n", "Spaced title", "", 0, ""},
        {"[ OPTIONS ]\r\nContents=start.html\r\n", "", "start.html", 0, ""},
        {"\xEF\xBB\xBF[OPTIONS]\nTITLE=After the mark\n", "After the mark", "", 0, ""},
        {"[OPTIONS]\n;TITLE=commented\n", "", "", 0, ""},
        {"TITLE=before any section\n", "", "", 0, ""},
        {"[MAP]\nTITLE=not an option here\n", "", "", 0, ""},
        {"[MAP]\n16=decimal.html\n", "", "", 16, "decimal.html"},
        {"[MAP]\n0x10=hex.html\n", "", "", 16, "hex.html"},
        {"[MAP]\n0X1f=upper-hex.html\n", "", "", 31, "upper-hex.html"},
        {"[MAP]\n020=octal.html\n", "", "", 16, "octal.html"},
        {"[MAP]\n  7 = spaced.html  \n", "", "", 7, "spaced.html"},
        {"[MAP]\n4294967295=largest.html\n", "", "", 4294967295u, "largest.html"},
        {"[MAP]\n3080=first.html\n3080=second.html\n", "", "", 3080, "second.html"},
        {"[OPTIONS]\nTITLE=a=b\n", "a=b", "", 0, ""},
        {"[OPTIONS]\nTITLE=no end of line", "no end of line", "", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const HelpIndex index = ReadHelpIndex(row.text);
        EXPECT_EQ(index.title, row.title);
        EXPECT_EQ(index.contents, row.contents);
        if (row.context == 0) {
            EXPECT_TRUE(index.topics.empty());
        } else {
            ASSERT_EQ(index.topics.size(), 1u);
            EXPECT_EQ(index.topics.begin()->first, row.context);
            EXPECT_EQ(index.topics.begin()->second, row.page);
        }
    }
}

// Keys that are no context number are passed over, and the lines after them still count.
TEST(HelpIndex, KeysThatAreNoNumberArePassedOver) {
    for (const char* key : {"x", "-1", "12a", "0x", "08", "4294967296", "", "+5", "0x-1"}) {
        SCOPED_TRACE(key);
        const HelpIndex index =
            ReadHelpIndex(std::string("[MAP]\n") + key + "=bad.html\n3=good.html\n");
        ASSERT_EQ(index.topics.size(), 1u);
        EXPECT_EQ(index.topics.at(3), "good.html");
    }
}

TEST(HelpIndex, WindowDefinitions) {
    struct Row {
        const char* line;
        const char* caption;
        int width;
        int height;
    };
    const Row rows[] = {
        {"cmd=\"Commands\",640,480", "Commands", 640, 480},
        {"CMD = \"Spaced\" , 640 , 480 ", "Spaced", 640, 480},
        {"cmd=\"A, with a comma\",300,200", "A, with a comma", 300, 200},
        {"cmd=\"Caption only\"", "Caption only", 0, 0},
        {"cmd=\"Unclosed,300,200", "Unclosed,300,200", 0, 0},
        {"cmd=,300,200", "", 300, 200},
        {"cmd=\"No height\",300", "No height", 0, 0},
        {"cmd=\"Bad size\",wide,200", "Bad size", 0, 0},
        {"cmd=\"Zero\",0,200", "Zero", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const HelpIndex index = ReadHelpIndex(std::string("[WINDOWS]\n") + row.line + "\n");
        ASSERT_EQ(index.windows.count("cmd"), 1u);
        const auto& definition = index.windows.at("cmd");
        EXPECT_EQ(definition.caption, row.caption);
        EXPECT_EQ(definition.width, row.width);
        EXPECT_EQ(definition.height, row.height);
    }
}

TEST(HelpIndex, LookOfAWindow) {
    const HelpIndex index = ReadHelpIndex("[OPTIONS]\nTITLE=The title\n"
                                          "[WINDOWS]\nmain=\"Main\",500,600\n"
                                          "cmd=,300,400\nnamed=\"Named\",0,0\n");
    struct Row {
        const char* window;
        const char* caption;
        int width;
    };
    for (const Row& row :
         {Row{"cmd", "The title", 300}, Row{"CMD", "The title", 300}, Row{"named", "Named", 0},
          Row{"other", "Main", 500}, Row{"", "Main", 500}}) {
        SCOPED_TRACE(row.window);
        const tolvane::HelpWindowDefinition look = tolvane::LookOfHelpWindow(index, row.window);
        EXPECT_EQ(look.caption, row.caption);
        EXPECT_EQ(look.width, row.width);
    }
    const HelpIndex bare = ReadHelpIndex("[OPTIONS]\nTITLE=Bare\n");
    EXPECT_EQ(tolvane::LookOfHelpWindow(bare, "cmd").caption, "Bare");
    EXPECT_EQ(tolvane::LookOfHelpWindow(bare, "cmd").width, 0);
}

TEST(HelpIndex, PageOfEachHelpCall) {
    const HelpIndex index =
        ReadHelpIndex("[OPTIONS]\nCONTENTS=contents.html\n[MAP]\n3080=dialog.html\n");
    struct Row {
        unsigned command;
        std::uint64_t data;
        const char* page;
        bool known;
    };
    const Row rows[] = {
        {kHelpContext, 3080, "dialog.html", true},
        {kHelpContext, 77, "contents.html", false},
        {kHelpContext, 0x100000000ull + 3080, "contents.html", false},
        {kHelpContents, 3080, "contents.html", true},
        {kHelpFinder, 0, "contents.html", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.command << " " << row.data);
        const tolvane::HelpTopic topic = tolvane::TopicOfHelpCall(index, row.command, row.data);
        EXPECT_EQ(topic.page, row.page);
        EXPECT_EQ(topic.known, row.known);
    }
    EXPECT_TRUE(tolvane::ShowsHelpPage(kHelpContext));
    EXPECT_TRUE(tolvane::ShowsHelpPage(kHelpContents));
    EXPECT_TRUE(tolvane::ShowsHelpPage(kHelpFinder));
    EXPECT_FALSE(tolvane::ShowsHelpPage(kHelpQuit));
    EXPECT_FALSE(tolvane::ShowsHelpPage(0x0101)); // HELP_KEY
}

TEST(HelpIndex, FileNameAndWindowOfACall) {
    struct Row {
        const char* name;
        const char* file;
        const char* window;
    };
    for (const Row& row :
         {Row{"Glenwick.hlp>cmd", "Glenwick.hlp", "cmd"}, Row{"Glenwick.hlp", "Glenwick.hlp", ""},
          Row{"C:\\help\\Glenwick.hlp>main", "C:\\help\\Glenwick.hlp", "main"},
          Row{"a.hlp>", "a.hlp", ""}, Row{"", "", ""}}) {
        SCOPED_TRACE(row.name);
        const tolvane::HelpFileName name = tolvane::SplitHelpFileName(row.name);
        EXPECT_EQ(name.file, row.file);
        EXPECT_EQ(name.window, row.window);
    }
}

} // namespace
