// Mounts for the suites that need a file system of a certain kind: a mount on a folder for the
// lifetime of the object, where the system lets us (it needs root). When it refuses, ok() is
// false, error() is the system's errno and why() says what the system said, for the test's skip
// message.
#pragma once

#include <string>

namespace tolvane::test {

class ScopedMount {
public:
    ScopedMount(const char* source, const std::string& where, const char* type, unsigned long flags,
                const std::string& options);
    // A tmpfs of its own on where, with the mount flags and options the test asks for.
    static ScopedMount Tmpfs(const std::string& where, unsigned long flags,
                             const std::string& options);
    // The folder source seen again on where.
    static ScopedMount Bind(const std::string& source, const std::string& where);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool ok() const { return m_bOk; }
    int error() const { return m_err; }
    std::string why() const;

private:
    std::string m_where;
    bool m_bOk = false;
    int m_err = 0;
};

} // namespace tolvane::test
