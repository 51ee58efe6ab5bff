// A help page (HTML) as text for a viewer that shows text with a few styles: headings,
// paragraphs, lists and table rows become lines, the words keep their bold and italic, and the
// links keep where they lead. The pages of a help file are simple HTML; what this does not know
// (an unknown tag, a style) it passes over and keeps the words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The styles of a run of text, combined.
enum HelpStyle : unsigned {
    kHelpPlain = 0,
    kHelpBold = 1,
    kHelpItalic = 2,
    kHelpHeading = 4, // a heading of a section (h3 and below)
    kHelpTitle = 8,   // the page's own heading (h1, h2)
    kHelpMarker = 16, // a list item's mark (a bullet, "2. "): its further lines are indented by it
};

// A stretch of the page's text in one style. A run with an href is a link; a run with an anchor
// begins where a link's "#anchor" leads.
struct HelpRun {
    std::string text; // UTF-8; lines end with "\n"
    unsigned style = kHelpPlain;
    std::string href;
    std::string anchor;
};

struct HelpPage {
    std::string title; // of <title>, white space run together
    std::vector<HelpRun> runs;
};

HelpPage ReadHelpPage(std::string_view html);

// The page's text, its runs one after the other.
std::string TextOfHelpPage(const HelpPage& page);

// Where a link leads: the page (empty for one on the same page) and the anchor after its "#".
struct HelpLinkTarget {
    std::string page;
    std::string anchor;
};
HelpLinkTarget TargetOfHelpLink(std::string_view href);

// Whether the link leads out of the help file's pages (a page named with a folder, a drive or a
// scheme such as http: or mailto:), which the viewer does not follow.
bool LeavesHelpFile(std::string_view href);

} // namespace tolvane
