#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tolvane::test {

FolderFd::FolderFd(const std::string& path)
    : UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

Expected<std::vector<std::string>> ReadNames(const std::string& folder) {
    DIR* pDir = ::opendir(folder.c_str());
    if (!pDir) {
        const int err = errno;
        return Error(std::error_code(err, std::generic_category()), "cannot read " + folder);
    }
    std::vector<std::string> names;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(pDir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    Expected<std::vector<std::string>> names = ReadNames(folder);
    if (!names) {
        ADD_FAILURE() << names.error().Words() << ": " << names.error().code.message();
        return {};
    }
    return std::move(*names);
}

ScopedWorkingFolder::ScopedWorkingFolder() : m_pOwn(std::make_unique<TempFolder>()) {
    enter(m_pOwn->path());
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& path) {
    enter(path);
}

void ScopedWorkingFolder::enter(const std::string& path) {
    m_path = path;
    // Taken before chdir, since "." means the new folder afterwards.
    m_old = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_bOk = m_old >= 0 && chdir(path.c_str()) == 0;
    if (!m_bOk) {
        ADD_FAILURE() << "cannot go into " << path;
    }
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    // Without a descriptor chdir was not tried, so there is nothing to go back from.
    if (m_old < 0) {
        return;
    }
    if (fchdir(m_old) != 0) {
        ADD_FAILURE() << "cannot return to the working folder before " << m_path;
    }
    close(m_old);
    // m_pOwn goes after this body, once the process has left it.
}

bool SetImmutable(const std::string& path, bool bOn) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    // FS_IOC_SETFLAGS takes the whole set of flags, so the present ones are read first and one bit
    // is changed.
    bool bOk = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (bOk) {
        flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        bOk = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return bOk;
}

ScopedImmutable::ScopedImmutable(const std::string& path)
    : m_path(path), m_bSet(SetImmutable(path, true)) {}

ScopedImmutable::~ScopedImmutable() {
    if (m_bSet && !SetImmutable(m_path, false)) {
        ADD_FAILURE() << "cannot clear the immutable flag of " << m_path;
    }
}

bool WriteFile(const std::string& path, const std::string& content) {
    FILE* pFile = fopen(path.c_str(), "wb");
    if (!pFile) {
        return false;
    }
    bool bOk = fwrite(content.data(), 1, content.size(), pFile) == content.size();
    // fclose comes first so that the file is closed even after a short write; buffered bytes may
    // fail only here.
    return fclose(pFile) == 0 && bOk;
}

bool FillFolder(const std::string& folder, int nFirst, int nLast,
                const std::function<std::string(int)>& name,
                const std::function<std::string(int)>& content) {
    // Both ends count: 1 to 3 writes three files, while 3 to 1 writes none and returns true.
    for (int i = nFirst; i <= nLast; ++i) {
        const std::string path = folder + "/" + name(i);
        if (!WriteFile(path, content ? content(i) : "content of " + name(i))) {
            ADD_FAILURE() << "cannot write " << path;
            return false;
        }
    }
    return true;
}

bool WriteFiles(const std::string& folder, const std::vector<std::string>& names,
                const std::function<std::string(const std::string&)>& content) {
    for (const std::string& name : names) {
        if (!WriteFile(folder + "/" + name, content(name))) {
            ADD_FAILURE() << "cannot write " << folder << "/" << name;
            return false;
        }
    }
    return true;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name)) {
        // Copied before the setenv below, which may invalidate getenv's pointer.
        m_old = old;
        m_bHad = true;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    // m_bHad tells a variable that was set but empty from one that was not set.
    if (m_bHad) {
        setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

} // namespace tolvane::test
