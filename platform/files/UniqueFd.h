// A descriptor that closes itself: every way out of a function that opened one gives it back,
// and one that is handed on (a listing keeps its folder, a writer its journal) is moved, never
// copied, so that no descriptor is closed twice or left open.
#pragma once

#include <unistd.h>
#include <utility>

namespace tolvane {

class UniqueFd {
public:
    UniqueFd() = default;
    // Takes fd over; a negative fd holds nothing.
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(m_fd, -1); }
    // Closes what it holds and takes fd over. A failed close is not reported: the descriptor
    // is gone either way, and whatever had to reach the disk was synced before.
    void reset(int fd = -1) {
        const int old = std::exchange(m_fd, fd);
        if (old >= 0) {
            ::close(old);
        }
    }

private:
    int m_fd = -1;
};

} // namespace tolvane
