// A lock between processes on one file, which also keeps out a second taker in this very
// process (each FileLock opens the file on its own): what lets one window at a time rename or
// undo. The system lets it go with the last handle of its holder, also when the holder is
// killed, so that a crash leaves no lock behind.
#pragma once

#include "platform/Expected.h"

#include <cstdint>
#include <string>

namespace tolvane {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of the file at path, making the file, readable by the user alone, where
    // it is not there. resource_unavailable_try_again when another holds it now, the system's
    // error (with words naming the file) when the file cannot be opened or locked.
    static Expected<FileLock> Take(const std::string& path);

    // Whether someone (of any process, this one included) holds the lock of the file now;
    // false when there is no such file.
    static bool IsTaken(const std::string& path);

    bool IsHeld() const { return m_handle != kNone; }

    // Lets the lock go; nothing where none is held.
    void Release();

private:
    // A descriptor on Linux, a HANDLE on Windows; -1 is no handle on both.
    static constexpr std::intptr_t kNone = -1;
    explicit FileLock(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle = kNone;
};

} // namespace tolvane
