// The index of a help file, "<name>.hlp", read the same way by both builds' viewers: a few
// sections of "key=value" lines, the pages of its topics (HTML) beside it.
//
//   [OPTIONS]          TITLE=<title>, CONTENTS=<page shown when no topic is asked for>
//   [WINDOWS]          <window>="<caption>",<width>,<height>   (the windows the file defines)
//   [MAP]              <context number>=<page>
//
// A line that begins with ";" is a comment. Section and option names are compared without
// regard to case, as are the windows' names; a context number may be written in decimal, in
// hexadecimal (0x10) or in octal (020).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tolvane {

struct HelpWindowDefinition {
    std::string caption; // empty: the file's title
    int width = 0;       // 0: the viewer's own size
    int height = 0;
};

struct HelpIndex {
    std::string title;
    std::string contents;
    // By the window's name in lowercase.
    std::map<std::string, HelpWindowDefinition> windows;
    std::map<std::uint32_t, std::string> topics;
};

// The index of the text of a help file (UTF-8, with or without its byte order mark). Lines it
// cannot read are passed over: a help file is never refused for a line.
HelpIndex ReadHelpIndex(std::string_view text);

// A help call's file name, "file>window", split at the ">"; the window is empty without one.
struct HelpFileName {
    std::string file;
    std::string window;
};
HelpFileName SplitHelpFileName(std::string_view name);

// What the window of that name looks like: its definition, else that of "main", else none (an
// empty caption and no size), with the file's title for a caption the definition leaves empty.
HelpWindowDefinition LookOfHelpWindow(const HelpIndex& index, std::string_view window);

// Whether a help call shows a page: HELP_CONTEXT (a topic), HELP_CONTENTS and HELP_FINDER (the
// contents). HELP_QUIT closes the viewer; the viewer answers any other call with FALSE.
bool ShowsHelpPage(unsigned command);

// The page a help call asks for: the topic of the context number for HELP_CONTEXT, the contents
// for any other call. known is false when the file has no topic for that context: the page is
// then the contents.
struct HelpTopic {
    std::string page;
    bool known = true;
};
HelpTopic TopicOfHelpCall(const HelpIndex& index, unsigned command, std::uint64_t context);

} // namespace tolvane
