#include "platform/shell/help/HelpPage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>

namespace tolvane {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void AppendUtf8(std::uint32_t code, std::string& out) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The named characters the pages use, and those an author is likely to.
const std::map<std::string, std::uint32_t, std::less<>>& NamedCharacters() {
    static const std::map<std::string, std::uint32_t, std::less<>> names = {
        {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},
        {"apos", '\''},    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},
        {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},  {"rsquo", 0x2019},
        {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"hellip", 0x2026}, {"laquo", 0xAB},
        {"raquo", 0xBB},   {"bull", 0x2022},  {"middot", 0xB7},   {"times", 0xD7},
    };
    return names;
}

// The character of an entity (the text between "&" and ";"), or false for one it does not know,
// which then stays as it is written.
bool DecodeEntity(std::string_view entity, std::string& out) {
    if (entity.size() > 1 && entity[0] == '#') {
        std::string_view digits = entity.substr(1);
        int base = 10;
        if (digits[0] == 'x' || digits[0] == 'X') {
            base = 16;
            digits.remove_prefix(1);
        }
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return false;
        }
        AppendUtf8(code, out);
        return true;
    }
    const auto named = NamedCharacters().find(entity);
    if (named == NamedCharacters().end()) {
        return false;
    }
    AppendUtf8(named->second, out);
    return true;
}

// The text with its entities replaced by their characters.
std::string Decoded(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        out += text.substr(0, amp);
        if (amp == std::string_view::npos) {
            break;
        }
        text.remove_prefix(amp);
        const size_t semicolon = text.find(';');
        const bool decoded = semicolon != std::string_view::npos && semicolon <= 12 &&
                             DecodeEntity(text.substr(1, semicolon - 1), out);
        if (decoded) {
            text.remove_prefix(semicolon + 1);
        } else {
            out += '&';
            text.remove_prefix(1);
        }
    }
    return out;
}

struct Tag {
    std::string name; // lowercase
    bool closing = false;
    std::map<std::string, std::string> attributes; // by lowercase name, entities decoded

    const std::string* attribute(const char* pszName) const {
        const auto it = attributes.find(pszName);
        return it == attributes.end() ? nullptr : &it->second;
    }
};

// The tag between "<" and ">".
Tag ReadTag(std::string_view inside) {
    Tag tag;
    if (!inside.empty() && inside.front() == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
    }
    size_t at = 0;
    while (at < inside.size() && !IsBlank(inside[at]) && inside[at] != '/') {
        ++at;
    }
    tag.name = Lowered(inside.substr(0, at));
    while (at < inside.size()) {
        while (at < inside.size() && (IsBlank(inside[at]) || inside[at] == '/')) {
            ++at;
        }
        const size_t nameStart = at;
        while (at < inside.size() && !IsBlank(inside[at]) && inside[at] != '=' &&
               inside[at] != '/') {
            ++at;
        }
        if (at == nameStart) {
            break;
        }
        const std::string name = Lowered(inside.substr(nameStart, at - nameStart));
        while (at < inside.size() && IsBlank(inside[at])) {
            ++at;
        }
        std::string_view value;
        if (at < inside.size() && inside[at] == '=') {
            ++at;
            while (at < inside.size() && IsBlank(inside[at])) {
                ++at;
            }
            if (at < inside.size() && (inside[at] == '"' || inside[at] == '\'')) {
                const size_t end = inside.find(inside[at], at + 1);
                const size_t stop = end == std::string_view::npos ? inside.size() : end;
                value = inside.substr(at + 1, stop - at - 1);
                at = end == std::string_view::npos ? inside.size() : end + 1;
            } else {
                const size_t valueStart = at;
                while (at < inside.size() && !IsBlank(inside[at])) {
                    ++at;
                }
                value = inside.substr(valueStart, at - valueStart);
            }
        }
        tag.attributes.emplace(name, Decoded(value));
    }
    return tag;
}

// Where the words of the page go: the head's title, the body, or nowhere (a script, a style).
enum class Part { Body, Head, Title, Hidden, TableHeader };

// How a tag breaks the lines: the empty lines before the element's words and after them
// (2: a line of space between, 1: a new line, 0: none).
struct BlockBreaks {
    const char* name;
    int before;
    int after;
};

constexpr BlockBreaks kBlocks[] = {
    {"h1", 2, 1},         {"h2", 2, 1},  {"h3", 2, 1},  {"h4", 2, 1},    {"h5", 2, 1},
    {"h6", 2, 1},         {"p", 2, 2},   {"div", 1, 1}, {"table", 2, 2}, {"tr", 1, 1},
    {"blockquote", 2, 2}, {"pre", 2, 2}, {"hr", 2, 2},  {"dt", 1, 1},    {"dd", 1, 1},
};

const BlockBreaks* BlockOf(const std::string& name) {
    for (const BlockBreaks& block : kBlocks) {
        if (name == block.name) {
            return &block;
        }
    }
    return nullptr;
}

// The style a tag gives its words.
struct TagStyle {
    const char* name;
    unsigned style;
};

constexpr TagStyle kStyles[] = {
    {"b", kHelpBold},     {"strong", kHelpBold}, {"th", kHelpBold},     {"i", kHelpItalic},
    {"em", kHelpItalic},  {"var", kHelpItalic},  {"cite", kHelpItalic}, {"h1", kHelpTitle},
    {"h2", kHelpTitle},   {"h3", kHelpHeading},  {"h4", kHelpHeading},  {"h5", kHelpHeading},
    {"h6", kHelpHeading},
};

unsigned StyleOf(const std::string& name) {
    for (const TagStyle& style : kStyles) {
        if (name == style.name) {
            return style.style;
        }
    }
    return kHelpPlain;
}

struct List {
    bool ordered;
    int counter = 0;
};

class PageReader {
public:
    HelpPage read(std::string_view html) {
        while (!html.empty()) {
            const size_t open = html.find('<');
            words(html.substr(0, open));
            if (open == std::string_view::npos) {
                break;
            }
            html.remove_prefix(open);
            html = markup(html);
        }
        m_page.title = Collapsed(m_page.title);
        return std::move(m_page);
    }

private:
    // The markup at the start of html, "<" first; what follows it.
    std::string_view markup(std::string_view html) {
        if (html.substr(0, 4) == "<!--") {
            const size_t end = html.find("-->", 4);
            return end == std::string_view::npos ? std::string_view() : html.substr(end + 3);
        }
        const bool isTag = html.size() > 1 && (std::isalpha(static_cast<unsigned char>(html[1])) ||
                                               html[1] == '/' || html[1] == '!' || html[1] == '?');
        const size_t close = html.find('>');
        if (!isTag || close == std::string_view::npos) {
            // A "<" that opens no tag is a character of the text.
            words("<");
            return html.substr(1);
        }
        if (html[1] != '!' && html[1] != '?') {
            tag(ReadTag(html.substr(1, close - 1)));
        }
        return html.substr(close + 1);
    }

    void tag(const Tag& tag) {
        if (tag.name == "head" || tag.name == "title" || tag.name == "script" ||
            tag.name == "style") {
            partTag(tag);
            return;
        }
        if (const BlockBreaks* block = BlockOf(tag.name)) {
            breakLines(tag.closing ? block->after : block->before);
        }
        if (const unsigned style = StyleOf(tag.name)) {
            // Nested styles of the same kind are counted, so that the inner one's end does not
            // end the outer one.
            for (unsigned bit = 1; bit <= kHelpTitle; bit <<= 1) {
                if (style & bit) {
                    m_styleDepth[bit] += tag.closing ? -1 : 1;
                }
            }
        }
        if (tag.name == "br") {
            breakLines(1);
        } else if (tag.name == "ul" || tag.name == "ol") {
            listTag(tag);
        } else if (tag.name == "li" && !tag.closing) {
            itemTag();
        } else if (tag.name == "table") {
            m_headers.clear();
            m_bDataRows = false;
        } else if (tag.name == "tr") {
            m_nCell = 0;
        } else if (tag.name == "th" && !m_bDataRows) {
            headerTag(tag);
        } else if ((tag.name == "td" || tag.name == "th") && !tag.closing) {
            cellTag();
        } else if (tag.name == "a") {
            anchorTag(tag);
        }
    }

    // The headings of a table's columns are kept to name each cell of the rows below them.
    void headerTag(const Tag& tag) {
        if (tag.closing) {
            m_part = Part::Body;
            if (!m_headers.empty()) {
                m_headers.back() = Collapsed(m_headers.back());
            }
            return;
        }
        m_headers.emplace_back();
        m_part = Part::TableHeader;
    }

    // A row of a table with headings is read as its cells one a line, each after its column's
    // heading ("Options: prefix Trip"), with a line of space between the rows: text has no
    // columns to line them up in. Without headings, the cells are separated by tabs.
    void cellTag() {
        m_bDataRows = true;
        if (m_headers.empty()) {
            if (m_nCell++ > 0) {
                m_separator = '\t';
            }
            return;
        }
        breakLines(m_nCell == 0 ? 2 : 1);
        if (static_cast<size_t>(m_nCell) < m_headers.size() && !m_headers[m_nCell].empty()) {
            m_label = m_headers[m_nCell] + ": ";
        }
        ++m_nCell;
    }

    void partTag(const Tag& tag) {
        if (tag.name == "head") {
            m_part = tag.closing ? Part::Body : Part::Head;
        } else if (tag.name == "title") {
            m_part = tag.closing ? Part::Body : Part::Title;
        } else {
            m_part = tag.closing ? Part::Body : Part::Hidden;
        }
    }

    void listTag(const Tag& tag) {
        if (tag.closing) {
            if (!m_lists.empty()) {
                m_lists.pop_back();
            }
            breakLines(m_lists.empty() ? 2 : 1);
            return;
        }
        breakLines(m_lists.empty() ? 2 : 1);
        m_lists.push_back({tag.name == "ol"});
    }

    void itemTag() {
        breakLines(1);
        if (m_lists.empty()) {
            m_lists.push_back({false});
        }
        List& list = m_lists.back();
        m_prefix = std::string(2 * (m_lists.size() - 1), ' ');
        m_prefix += list.ordered ? std::to_string(++list.counter) + ". " : "\xE2\x80\xA2 ";
    }

    void anchorTag(const Tag& tag) {
        if (tag.closing) {
            m_href.clear();
            return;
        }
        if (const std::string* href = tag.attribute("href")) {
            m_href = *href;
        }
        const std::string* name = tag.attribute("name");
        if (!name) {
            name = tag.attribute("id");
        }
        if (name && !name->empty()) {
            m_anchor = *name;
        }
    }

    void breakLines(int nLines) { m_breaks = std::max(m_breaks, nLines); }

    // Character data: its white space run together, as a browser does.
    void words(std::string_view data) {
        if (data.empty() || m_part == Part::Hidden || m_part == Part::Head) {
            return;
        }
        const std::string text = Decoded(data);
        if (m_part == Part::Title) {
            m_page.title += text;
            return;
        }
        if (m_part == Part::TableHeader) {
            m_headers.back() += text;
            return;
        }
        for (char c : text) {
            if (IsBlank(c)) {
                if (!m_bSpace) {
                    // A space takes the style and the link of where it stands: the one after
                    // a link's last word is no part of the link.
                    m_spaceStyle = currentStyle();
                    m_spaceHref = m_href;
                }
                m_bSpace = true;
            } else {
                character(c);
            }
        }
    }

    void character(char c) {
        if (m_bHasText && m_breaks > 0) {
            // The breaks, a cell's separator and a list item's mark belong to no link and no
            // style of the words.
            append(std::string(static_cast<size_t>(m_breaks), '\n'), kHelpPlain, "");
            m_bAtLineStart = true;
        }
        if (m_separator != '\0' && m_bHasText) {
            append(std::string(1, m_separator), kHelpPlain, "");
        } else if (m_bSpace && m_bHasText && !m_bAtLineStart) {
            append(" ", m_spaceStyle, m_spaceHref);
        }
        if (!m_prefix.empty()) {
            append(m_prefix, kHelpMarker, "");
        }
        if (!m_label.empty()) {
            append(m_label, kHelpBold, "");
        }
        m_breaks = 0;
        m_bSpace = false;
        m_separator = '\0';
        m_prefix.clear();
        m_label.clear();
        append(std::string(1, c), currentStyle(), m_href);
        m_bHasText = true;
        m_bAtLineStart = false;
    }

    unsigned currentStyle() const {
        unsigned style = kHelpPlain;
        for (const auto& [bit, depth] : m_styleDepth) {
            if (depth > 0) {
                style |= bit;
            }
        }
        return style;
    }

    void append(const std::string& text, unsigned style, const std::string& href) {
        std::vector<HelpRun>& runs = m_page.runs;
        // An anchor leads to the line it stands on, not to the empty lines before it.
        const bool startsAnchor = !m_anchor.empty() && text.front() != '\n';
        if (!startsAnchor && !runs.empty() && runs.back().style == style &&
            runs.back().href == href) {
            runs.back().text += text;
            return;
        }
        HelpRun run;
        run.text = text;
        run.style = style;
        run.href = href;
        if (startsAnchor) {
            run.anchor = std::move(m_anchor);
            m_anchor.clear();
        }
        runs.push_back(std::move(run));
    }

    static std::string Collapsed(const std::string& text) {
        std::string out;
        bool bSpace = false;
        for (char c : text) {
            if (IsBlank(c)) {
                bSpace = !out.empty();
                continue;
            }
            if (bSpace) {
                out += ' ';
                bSpace = false;
            }
            out += c;
        }
        return out;
    }

    HelpPage m_page;
    Part m_part = Part::Body;
    std::map<unsigned, int> m_styleDepth;
    std::vector<List> m_lists;
    std::string m_href;
    std::string m_anchor;
    std::string m_prefix;
    std::string m_label;                // a cell's heading
    std::vector<std::string> m_headers; // of the table's columns
    bool m_bDataRows = false;           // the table's rows of cells have begun
    char m_separator = '\0';            // between the cells of a row
    unsigned m_spaceStyle = kHelpPlain;
    std::string m_spaceHref;
    int m_breaks = 0;
    int m_nCell = 0;
    bool m_bSpace = false;
    bool m_bHasText = false;
    bool m_bAtLineStart = true;
};

} // namespace

HelpPage ReadHelpPage(std::string_view html) {
    return PageReader().read(html);
}

std::string TextOfHelpPage(const HelpPage& page) {
    std::string text;
    for (const HelpRun& run : page.runs) {
        text += run.text;
    }
    return text;
}

HelpLinkTarget TargetOfHelpLink(std::string_view href) {
    const size_t hash = href.find('#');
    if (hash == std::string_view::npos) {
        return {std::string(href), std::string()};
    }
    return {std::string(href.substr(0, hash)), std::string(href.substr(hash + 1))};
}

bool LeavesHelpFile(std::string_view href) {
    // The pages of a help file lie beside its index: a page named with a folder, a drive or a
    // scheme (http:, mailto:) is not one of them.
    return TargetOfHelpLink(href).page.find_first_of("/\\:") != std::string::npos;
}

} // namespace tolvane
