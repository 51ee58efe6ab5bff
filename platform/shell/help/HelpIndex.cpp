#include "platform/shell/help/HelpIndex.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace tolvane {

namespace {

constexpr unsigned kHelpContext = 0x0001;
constexpr unsigned kHelpContents = 0x0003;
constexpr unsigned kHelpFinder = 0x000B;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The number's base from its prefix, as C writes numbers: 0x hexadecimal, 0 octal.
bool ReadContextNumber(std::string_view text, std::uint32_t& number) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size();
}

int ReadSize(std::string_view text) {
    text = Trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// <window>="<caption>",<width>,<height>
HelpWindowDefinition ReadWindow(std::string_view value) {
    HelpWindowDefinition definition;
    std::string_view rest = Trimmed(value);
    if (!rest.empty() && rest.front() == '"') {
        const size_t end = rest.find('"', 1);
        definition.caption = std::string(
            rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        if (!Trimmed(part).empty()) {
            parts.push_back(part);
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (parts.size() >= 2) {
        definition.width = ReadSize(parts[0]);
        definition.height = ReadSize(parts[1]);
        if (definition.width == 0 || definition.height == 0) {
            definition.width = definition.height = 0;
        }
    }
    return definition;
}

// One "key=value" line of a section of the index.
void ReadEntry(std::string_view section, std::string_view key, std::string_view value,
               HelpIndex& index) {
    if (section == "options") {
        const std::string option = Lowered(key);
        if (option == "title") {
            index.title = std::string(value);
        } else if (option == "contents") {
            index.contents = std::string(value);
        }
    } else if (section == "windows") {
        index.windows[Lowered(key)] = ReadWindow(value);
    } else if (section == "map") {
        std::uint32_t context = 0;
        if (ReadContextNumber(key, context)) {
            index.topics[context] = std::string(value);
        }
    }
}

} // namespace

HelpIndex ReadHelpIndex(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    HelpIndex index;
    std::string section;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = Lowered(Trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            ReadEntry(section, Trimmed(line.substr(0, eq)), Trimmed(line.substr(eq + 1)), index);
        }
    }
    return index;
}

HelpFileName SplitHelpFileName(std::string_view name) {
    const size_t split = name.find('>');
    if (split == std::string_view::npos) {
        return {std::string(name), std::string()};
    }
    return {std::string(name.substr(0, split)), std::string(name.substr(split + 1))};
}

HelpWindowDefinition LookOfHelpWindow(const HelpIndex& index, std::string_view window) {
    auto definition = index.windows.find(Lowered(window));
    if (definition == index.windows.end()) {
        definition = index.windows.find("main");
    }
    HelpWindowDefinition look;
    if (definition != index.windows.end()) {
        look = definition->second;
    }
    if (look.caption.empty()) {
        look.caption = index.title;
    }
    return look;
}

bool ShowsHelpPage(unsigned command) {
    return command == kHelpContext || command == kHelpContents || command == kHelpFinder;
}

HelpTopic TopicOfHelpCall(const HelpIndex& index, unsigned command, std::uint64_t context) {
    if (command != kHelpContext) {
        return {index.contents, true};
    }
    const auto topic = context <= UINT32_MAX
                           ? index.topics.find(static_cast<std::uint32_t>(context))
                           : index.topics.end();
    if (topic == index.topics.end()) {
        return {index.contents, false};
    }
    return {topic->second, true};
}

} // namespace tolvane
