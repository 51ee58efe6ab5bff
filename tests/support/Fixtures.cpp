#include "support/Fixtures.h"

#include "platform/files/journal/Store.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::test {

namespace {
int removeOne(const char* path, const struct stat*, int, struct FTW*) {
    // Make read-only folders writable again so that their entries can go.
    chmod(path, 0700);
    // Takes files and empty folders alike; a non-zero result ends the nftw walk.
    return remove(path);
}

void chmodTree(const std::string& path) {
    chmod(path.c_str(), 0700);
    for (const std::string& name : ReadNames(path).value_or({})) {
        std::string child = path + "/" + name;
        struct stat st;
        if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            chmodTree(child);
        }
    }
}
} // namespace

TempFolder::TempFolder(const std::string& parent) {
    std::string base = parent;
    if (base.empty()) {
        const char* tmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset: both give /tmp/tolvane-test-XXXXXX as the template.
        base = (tmp && *tmp) ? tmp : "/tmp";
    }
    std::string templ = base + "/tolvane-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        throw std::runtime_error("mkdtemp failed: " + std::string(strerror(errno)));
    }
    m_path = buf.data();
}

TempFolder::~TempFolder() {
    if (!m_path.empty()) {
        chmodTree(m_path);
        // FTW_DEPTH hands over a folder after its entries, when it is empty; FTW_PHYS keeps the
        // walk from following links.
        nftw(m_path.c_str(), removeOne, 64, FTW_DEPTH | FTW_PHYS);
    }
}

void TempFolder::write(const std::string& name, const std::string& content) {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        ADD_FAILURE() << "cannot write " << file(name);
    }
}

void TempFolder::mkdir(const std::string& name) {
    if (::mkdir(file(name).c_str(), 0755) != 0) {
        ADD_FAILURE() << "cannot create folder " << file(name);
    }
}

void TempFolder::symlink(const std::string& target, const std::string& name) {
    // The target is stored as given and need not exist; a relative one is resolved from the link's
    // own folder.
    if (::symlink(target.c_str(), file(name).c_str()) != 0) {
        ADD_FAILURE() << "cannot create link " << file(name);
    }
}

bool TempFolder::exists(const std::string& name) const {
    struct stat st;
    // lstat, so a link whose target is gone still exists.
    return lstat(file(name).c_str(), &st) == 0;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> TempFolder::names() const {
    return ReadNames(m_path).value_or({});
}

std::map<std::string, std::string> TempFolder::contents() const {
    std::map<std::string, std::string> result;
    for (const auto& name : names()) {
        struct stat st;
        if (lstat(file(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            result[name] = read(name);
        }
    }
    return result;
}

ScopedConfigHome::ScopedConfigHome() {
    if (const char* old = getenv("XDG_CONFIG_HOME")) {
        m_old = old;
        m_hadOld = true;
    }
    setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
    if (const char* old = getenv("XDG_STATE_HOME")) {
        m_oldState = old;
        m_hadOldState = true;
    }
    // Only the path is set; the state folder itself is not created here.
    setenv("XDG_STATE_HOME", stateHome().c_str(), 1);
}

// The variables are restored in this body, before the member m_folder removes the folder they
// point into.
ScopedConfigHome::~ScopedConfigHome() {
    if (m_hadOld) {
        setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    if (m_hadOldState) {
        setenv("XDG_STATE_HOME", m_oldState.c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
}

std::string ScopedConfigHome::journalFile() const {
    const std::vector<journal::JournalEntry> journals = journal::ListJournals();
    // Which journal this is rests on the order in which ListJournals returns them.
    return journals.empty() ? std::string() : journals.front().path;
}

std::string ScopedConfigHome::settingsFile() const {
    return m_folder.path() + "/Corvell Software/Hexmoor.conf";
}

} // namespace tolvane::test
