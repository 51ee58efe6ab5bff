// The journal's checksum: the CRC-32 of zlib and of gzip (the reflected polynomial 0xEDB88320),
// under zlib's own names, so that the journal's bytes are the same whichever system wrote them
// and no build needs zlib for it (no zlib is packaged for the Windows cross-compiler). A test
// checks it against zlib's on Linux.
#pragma once

#include <cstdint>

namespace tolvane::journal {

using uLong = unsigned long;
using uInt = unsigned int;
using Bytef = unsigned char;
using z_off_t = std::int64_t;

// The CRC-32 of the len bytes at buf, continuing crc (0 to begin); crc itself when buf is null.
uLong crc32(uLong crc, const Bytef* buf, uInt len);

// The CRC-32 of two pieces one after the other, from the CRC-32 of each and the length of the
// second, without their bytes.
uLong crc32_combine(uLong crc1, uLong crc2, z_off_t len2);

} // namespace tolvane::journal

#ifndef Z_NULL
#define Z_NULL 0
#endif
