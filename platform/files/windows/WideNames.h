// Names between the program and Windows. Windows names are UTF-16 and need not be well formed:
// a name may hold a surrogate without its partner. The program's text is bytes, UTF-8 where the
// text is well formed. The file layer converts at its edge and nowhere else, by WTF-8: UTF-8
// extended with the three-byte form of an unpaired surrogate, so that every name Windows gives
// comes back to Windows as the same name.
//
// A path longer than MAX_PATH reaches the file system only in its extended-length form
// (\\?\C:\..., \\?\UNC\server\share\...), which every call of the file layer uses.
#pragma once

#include "platform/Expected.h"

#include <string>
#include <string_view>

namespace tolvane {

// The WTF-8 bytes of a UTF-16 name: well-formed UTF-8 for every character, the three-byte form
// (ED A0 80 to ED BF BF) for an unpaired surrogate. Cannot fail.
std::string WideToWtf8(std::wstring_view wide);

// The UTF-16 name of WTF-8 bytes. Bytes that are not WTF-8 (a malformed sequence, or a pair of
// surrogates written as two three-byte forms instead of the one four-byte character they make)
// name nothing Windows could hold: illegal_byte_sequence, so that no name is guessed at.
Expected<std::wstring> Wtf8ToWide(std::string_view wtf8);

// The extended-length form of an absolute path (C:\..., \\server\share\..., or a path already
// in that form), as Win32 itself reads the path: "/" as "\", "." and ".." resolved, and what
// Windows drops at the end of a name (trailing dots and spaces) dropped. A path that is not
// absolute (relative, or C:name on a drive's current folder) is invalid_argument: the form
// names one file whatever the current folder.
Expected<std::wstring> ExtendedPath(std::string_view wtf8Path);

} // namespace tolvane
