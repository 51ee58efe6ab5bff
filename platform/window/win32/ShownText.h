// The program's texts (UTF-8) as the system's windows show them (UTF-16).
#pragma once

#include <string>

namespace tolvane {

// The text in UTF-16. One that is not UTF-8 still shows rather than showing nothing: its ASCII
// as it is, every other byte as U+FFFD.
std::wstring ShownText(const char* utf8);

} // namespace tolvane
