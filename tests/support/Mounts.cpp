/*
 * Mounts a file system in the constructor and detaches it in the destructor, keeping the outcome
 * in between so that a test can skip when it is refused.
 */
#include "support/Mounts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace tolvane::test {

ScopedMount::ScopedMount(const char* source, const std::string& where, const char* type,
                         unsigned long flags, const std::string& options)
    : m_where(where) {
    m_bOk = ::mount(source, where.c_str(), type, flags,
                    options.empty() ? nullptr : options.c_str()) == 0;
    // Read straight after mount, before another call can change errno.
    m_err = m_bOk ? 0 : errno;
}

ScopedMount ScopedMount::Tmpfs(const std::string& where, unsigned long flags,
                               const std::string& options) {
    // Returned without a copy or move, so the unmount happens once.
    return ScopedMount("tmpfs", where, "tmpfs", flags, options);
}

ScopedMount ScopedMount::Bind(const std::string& source, const std::string& where) {
    return ScopedMount(source.c_str(), where, nullptr, MS_BIND, "");
}

ScopedMount::~ScopedMount() {
    // MNT_DETACH takes the mount off the tree even while files on it are open.
    if (m_bOk && ::umount2(m_where.c_str(), MNT_DETACH) != 0) {
        ADD_FAILURE() << "cannot unmount " << m_where;
    }
}

std::string ScopedMount::why() const {
    return "mounting on " + m_where + " was refused: " + std::strerror(m_err);
}

} // namespace tolvane::test
