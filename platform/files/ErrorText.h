// The words for an error the file layer reports. The layers above build their messages from
// them; the file layer itself never shows one.
#pragma once

#include <string>
#include <system_error>

namespace tolvane {

// The reason of an error, as a sentence without its full stop ("No such file or directory"), in
// English whatever the locale, as the rest of the program speaks.
std::string ReasonText(std::error_code error);

} // namespace tolvane
