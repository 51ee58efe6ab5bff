// How this system writes paths and hides names: what the naming rules must know of it so that a
// new name stays a name of its own folder and in view.
#pragma once

#include <string_view>

namespace tolvane {

// The separator the program puts between a folder and a name: "/" on Linux, "\" on Windows.
char FolderSeparator();

// Whether c separates the steps of a path here ("/"; on Windows "\" and "/" alike): a name that
// holds one would name a file in another folder.
bool IsFolderSeparator(char c);

// The separators as a message names them: "\"/\"" on Linux, "\"\\\" or \"/\"" on Windows.
const char* FolderSeparatorsShown();

// Whether the path names the same place whatever the current folder: "/..." on Linux; "C:\...",
// "\\server\share\..." and the extended "\\?\..." on Windows.
bool IsAbsolutePath(std::string_view path);

// The folder the form offers on a first start, the root of the file system: "/" on Linux, the
// root of drive C: ("C:\") on Windows.
const char* StartFolder();

// Whether a name that begins with "." is hidden from view by that alone: on Linux it is; on
// Windows only the hidden attribute hides a file.
bool DotNamesAreHidden();

} // namespace tolvane
