// A help page as the text a viewer shows: each row a small piece of HTML, the text it becomes
// and the links in it; then the styles, the anchors, and where a link leads.
#include "platform/shell/help/HelpPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tolvane::HelpPage;
using tolvane::HelpRun;
using tolvane::ReadHelpPage;
using tolvane::TextOfHelpPage;

// The links of a page as "words>href", in order.
std::vector<std::string> LinksOf(const HelpPage& page) {
    std::vector<std::string> links;
    for (const HelpRun& run : page.runs) {
        if (!run.href.empty()) {
            links.push_back(run.text + ">" + run.href);
        }
    }
    return links;
}

TEST(HelpPage, SnippetsBecomeText) {
    struct Row {
        const char* html;
        const char* text;
        std::vector<std::string> links;
    };
    const Row rows[] = {
        {"<p>One paragraph.</p>", "One paragraph.", {}},
        {"<p>One</p><p>Two</p>", "One\n\nTwo", {}},
        {"<h2>Title</h2><p>Text</p>", "Title\n\nText", {}},
        {"<h3>Heading</h3>\n<p>Text</p><h3>Next</h3>", "Heading\n\nText\n\nNext", {}},
        {"<p>Words  run\n\ttogether\r\n  here</p>", "Words run together here", {}},
        {"<p>  Leading and trailing  </p>", "Leading and trailing", {}},
        {"<p><b>bold</b> and <i>italic</i></p>", "bold and italic", {}},
        {"<p>a<b>b</b>c</p>", "abc", {}},
        {"<p>Line<br>break</p>", "Line\nbreak", {}},
        {"<ul><li>one</li><li>two</li></ul>", "\xE2\x80\xA2 one\n\xE2\x80\xA2 two", {}},
        {"<p>Before</p><ol><li>first<li>second</ol><p>After</p>",
         "Before\n\n1. first\n2. second\n\nAfter",
         {}},
        {"<ul><li>outer<ul><li>inner</li></ul></li></ul>",
         "\xE2\x80\xA2 outer\n  \xE2\x80\xA2 inner",
         {}},
        {"<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>",
         "A: 1\nB: 2",
         {}},
        {"<p>Before</p><table border=\"1\"><tr><th> The\n A </th><th>B</th></tr>"
         "<tr><td>1</td><td><i>2</i></td></tr><tr><td>3</td><td>4</td></tr></table><p>After</p>",
         "Before\n\nThe A: 1\nB: 2\n\nThe A: 3\nB: 4\n\nAfter",
         {}},
        {"<table><tr><th>A</th></tr><tr><td>1</td><td>2</td></tr></table>", "A: 1\n2", {}},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>",
         "1\t2\n3\t4",
         {}},
        {"<table><tr><td>1</td><th>row</th></tr></table>", "1\trow", {}},
        {"<p>See <a href=\"safety.html\">Safety</a> for more.</p>",
         "See Safety for more.",
         {"Safety>safety.html"}},
        {"<p><a href=\"a.html\">two words</a> <a href='b.html#x'>and</a></p>",
         "two words and",
         {"two words>a.html", "and>b.html#x"}},
        {"<li><a href=dialog.html>Unquoted</a>: said</li>",
         "\xE2\x80\xA2 Unquoted: said",
         {"Unquoted>dialog.html"}},
        {"<p><A HREF=\"UP.HTML\">Upper</A></p>", "Upper", {"Upper>UP.HTML"}},
        {"<p><a href=\"x.html\"><b>bold</b> link</a></p>",
         "bold link",
         {"bold>x.html", " link>x.html"}},
        {"<p>&lt;tag&gt; &amp; &quot;q&quot; &apos;a&apos;</p>", "<tag> & \"q\" 'a'", {}},
        {"<p>&#xFFFD; &#65; &nbsp;x &unknown; & alone</p>",
         "\xEF\xBF\xBD A \xC2\xA0x &unknown; & alone",
         {}},
        {"<p>a < b and 1<2</p>", "a < b and 1<2", {}},
        {"<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head>"
         "<body><!-- a comment <p>not shown</p> --><p>shown</p></body></html>",
         "shown",
         {}},
        {"<p>Unclosed", "Unclosed", {}},
        {"<p>A tag never closed <b", "A tag never closed <b", {}},
        {"<unknown attr=\"1\">kept</unknown>", "kept", {}},
        {"", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.html);
        const HelpPage page = ReadHelpPage(row.html);
        EXPECT_EQ(TextOfHelpPage(page), row.text);
        EXPECT_EQ(LinksOf(page), row.links);
    }
}

TEST(HelpPage, TitleOfTheHead) {
    const HelpPage page = ReadHelpPage("<html><head><title> Renaming  the\nfiles &amp; more "
                                       "</title></head><body><p>Body</p></body></html>");
    EXPECT_EQ(page.title, "Renaming the files & more");
    EXPECT_EQ(TextOfHelpPage(page), "Body");
    EXPECT_EQ(ReadHelpPage("<p>No head</p>").title, "");
}

TEST(HelpPage, StylesOfTheRuns) {
    const HelpPage page = ReadHelpPage("<h2>Page</h2><h3>Part</h3><p>plain <b>bold <i>both</i>"
                                       "</b> <b><b>nested</b> still</b> <em>em</em></p>");
    struct Expected {
        const char* text;
        unsigned style;
    };
    const Expected expected[] = {
        {"Page", tolvane::kHelpTitle},   {"\n\n", tolvane::kHelpPlain},
        {"Part", tolvane::kHelpHeading}, {"\n\nplain ", tolvane::kHelpPlain},
        {"bold ", tolvane::kHelpBold},   {"both", tolvane::kHelpBold | tolvane::kHelpItalic},
        {" ", tolvane::kHelpPlain},      {"nested still", tolvane::kHelpBold},
        {" ", tolvane::kHelpPlain},      {"em", tolvane::kHelpItalic},
    };
    ASSERT_EQ(page.runs.size(), std::size(expected));
    for (size_t i = 0; i < page.runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.runs[i].text, expected[i].text);
        EXPECT_EQ(page.runs[i].style, expected[i].style);
    }
}

// The heading that names a cell is bold; the cell keeps its own style.
TEST(HelpPage, TableHeadingsNameTheCellsInBold) {
    const HelpPage page =
        ReadHelpPage("<table><tr><th>Options</th></tr><tr><td><i>Trip</i></td></tr></table>");
    ASSERT_EQ(page.runs.size(), 2u);
    EXPECT_EQ(page.runs[0].text, "Options: ");
    EXPECT_EQ(page.runs[0].style, tolvane::kHelpBold);
    EXPECT_EQ(page.runs[1].text, "Trip");
    EXPECT_EQ(page.runs[1].style, tolvane::kHelpItalic);
}

// A list item's mark is a run of its own, so that a viewer can indent the item's further lines.
TEST(HelpPage, ListMarksAreRunsOfTheirOwn) {
    const HelpPage page = ReadHelpPage("<ol><li><b>One</b></li><li>Two</li></ol>");
    ASSERT_EQ(page.runs.size(), 5u);
    EXPECT_EQ(page.runs[0].text, "1. ");
    EXPECT_EQ(page.runs[0].style, tolvane::kHelpMarker);
    EXPECT_EQ(page.runs[1].style, tolvane::kHelpBold);
    EXPECT_EQ(page.runs[2].text, "\n");
    EXPECT_EQ(page.runs[3].text, "2. ");
    EXPECT_EQ(page.runs[3].style, tolvane::kHelpMarker);
    EXPECT_EQ(page.runs[4].text, "Two");
}

// A link's "#anchor" leads to the run that begins with the words of its <a name>, not to the
// empty lines before them.
TEST(HelpPage, AnchorsBeginTheirRuns) {
    const HelpPage page = ReadHelpPage("<p>Intro</p><h3><a name=\"journal\">The journals</a></h3>"
                                       "<p id=\"ignored\">Text</p><h3 id=\"later\">Later</h3>");
    std::vector<std::string> anchors;
    for (const HelpRun& run : page.runs) {
        if (!run.anchor.empty()) {
            anchors.push_back(run.anchor + ">" + run.text);
        }
    }
    EXPECT_EQ(anchors, (std::vector<std::string>{"journal>The journals"}));
    EXPECT_EQ(TextOfHelpPage(page), "Intro\n\nThe journals\n\nText\n\nLater");
}

TEST(HelpPage, WhereALinkLeads) {
    struct Row {
        const char* href;
        const char* page;
        const char* anchor;
        bool leaves;
    };
    const Row rows[] = {
        {"dialog.html", "dialog.html", "", false},
        {"remember.html#journal", "remember.html", "journal", false},
        {"#confirm", "", "confirm", false},
        {"http://example.org/", "http://example.org/", "", true},
        {"mailto:someone", "mailto:someone", "", true},
        {"/etc/passwd", "/etc/passwd", "", true},
        {"..\\x.html", "..\\x.html", "", true},
        {"help/x.html", "help/x.html", "", true},
        {"page.html#a:b", "page.html", "a:b", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.href);
        const tolvane::HelpLinkTarget target = tolvane::TargetOfHelpLink(row.href);
        EXPECT_EQ(target.page, row.page);
        EXPECT_EQ(target.anchor, row.anchor);
        EXPECT_EQ(tolvane::LeavesHelpFile(row.href), row.leaves);
    }
}

} // namespace
