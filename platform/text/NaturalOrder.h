// The natural order ignoring case, as a file manager shows names (IMG_2 before IMG_10): for
// comparing two names, and as a sort key for sorting many.
#pragma once

#include "platform/text/String.h"

#include <cstddef>
#include <string_view>

namespace tolvane::text {

// Runs of ASCII digits compare by their value (leading zeros do not count; a number sorts
// where its first digit would), everything else unit by unit ignoring case, as
// CString::CompareNoCase does; names that compare equal that way ("a01" and "a1", "A.txt" and
// "a.txt") are ordered by their bytes, so the order is total and 0 means the very same name.
// Returns <0, 0, >0.
int NaturalCompareNoCase(const CString& a, const CString& b);

// The sort key of a name: bytes whose order (byte by byte, a proper prefix first) is the
// natural order up to the last step, the byte order of the names themselves, which is left to
// the caller. pOut has room for MaxNaturalKeyLength(name.size()) bytes; returns the byte after
// the key. Made once per name, it spares a sort of many names the decoding per comparison.
unsigned char* WriteNaturalKey(std::string_view name, unsigned char* pOut);
size_t MaxNaturalKeyLength(size_t nNameLength);

} // namespace tolvane::text
