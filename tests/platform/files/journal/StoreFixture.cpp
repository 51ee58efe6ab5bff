// The journals' store's suites on Linux: the state home through ScopedConfigHome, the files by
// POSIX calls.
#include "StoreFixture.h"

#include "support/Files.h"
#include "support/Fixtures.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::journal::test {

struct ScopedStateHome::Parts {
    tolvane::test::ScopedConfigHome home;
};

ScopedStateHome::ScopedStateHome() : m_pParts(std::make_unique<Parts>()) {
    m_stateHome = m_pParts->home.stateHome();
    m_folder = m_stateHome + "/tolvane";
}

ScopedStateHome::~ScopedStateHome() = default;

std::string In(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::fchmod(fd, 0600);
    ::close(fd);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteAt(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool bOk =
        fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                       static_cast<ssize_t>(bytes.size());
    return fd >= 0 && ::close(fd) == 0 && bOk;
}

bool ReplaceContent(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool bOk =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return fd >= 0 && ::close(fd) == 0 && bOk;
}

bool SetSize(const std::string& path, std::uint64_t size) {
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool PutInPlaceOf(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolderByHand(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0;
}

bool RemoveByHand(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::vector<std::string> NamesInFolder(const std::string& folder) {
    return tolvane::test::NamesIn(folder);
}

long PeakKilobytes() {
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace tolvane::journal::test
