// Mounts for the suites that need a file system of a certain kind: a mount on a folder for the
// lifetime of the object, where the system lets us (it needs root). When it refuses, ok() is
// false and why() says what the system said, for the test's skip message.
#pragma once

#include <string>

namespace tolvane::test {

class ScopedMount {
public:
    ScopedMount(const char* source, const std::string& where, const char* type, unsigned long flags,
                const std::string& options);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool ok() const { return m_bOk; }
    std::string why() const;

private:
    std::string m_where;
    bool m_bOk = false;
    int m_err = 0;
};

} // namespace tolvane::test
