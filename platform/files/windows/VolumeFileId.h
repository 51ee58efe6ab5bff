// A file's identity on Windows: the serial number of its volume, the file's 128-bit id on that
// volume, and its creation time. Windows keeps the id with the file through every rename on its
// volume, and gives it to no other file while the file exists; the creation time tells a file
// that got an id again after the first one was deleted. A name proves nothing (the user may
// have put another file there since); this does.
#pragma once

#include "platform/Expected.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tolvane {

struct VolumeFileId {
    std::uint64_t volumeSerial = 0;
    // FILE_ID_128, its bytes as Windows gives them. Where only the 64-bit file index is to be
    // had, it is the first eight bytes and the rest are zero, which is what a file system with
    // 64-bit ids (NTFS, FAT) gives as its 128-bit id.
    std::array<std::uint8_t, 16> fileId{};
    // 100-nanosecond steps since 1601, as Windows keeps the time (FILETIME).
    std::int64_t creationTime = 0;

    bool operator==(const VolumeFileId&) const = default;
};

// The identity of the file or folder at the absolute path (WTF-8, any length). A symbolic link
// or junction is identified as itself, not as what it points to. The id comes from
// GetFileInformationByHandleEx(FileIdInfo); where the file system does not give that, from
// GetFileInformationByHandle's volume serial and file index, as Windows documents for those.
Expected<VolumeFileId> TakeVolumeFileId(std::string_view path);

} // namespace tolvane
