// Where the Windows build's help engine finds a help file and its pages, and how it reads them:
// files on disk, or the pages built into the program (res/tolvane.rc, RCDATA named by the file's
// name in capitals), which the search path names ":/help" as the Qt build names its own.
#pragma once

#include "platform/text/String.h"

#include <optional>
#include <string>

namespace tolvane {

// The folder of the built-in pages, as the search path and the paths beside it name it.
extern const char* const kBuiltInHelpFolder;

// The path of a page beside the help file at strIndex (the index's folder and the page's name).
CString HelpPageBeside(const CString& strIndex, const std::string& page);

// The bytes of the help file or page at strPath, or nothing when there is none.
std::optional<std::string> ReadHelpText(const CString& strPath);

// Whether strPath is a help file or page that can be read (a file, not a folder).
bool IsHelpFileThere(const CString& strPath);

} // namespace tolvane
