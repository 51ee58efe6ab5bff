#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/journal/Store.h"
#include "platform/window/Button.h"
#include "platform/window/ComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <linux/fs.h>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. EnvironmentWith walks the array up to its null
// end.
extern char** environ;

namespace tolvane::reliability {

namespace {

// The cast is unchecked: nID must be the id of a button of this dialog.
CButton* ButtonOf(CRenameDlg& dlg, int nID) {
    return static_cast<CButton*>(dlg.GetDlgItem(nID));
}

// Clicks a check box until it shows the wanted state; one click at most, as a user would.
void CheckBox(CRenameDlg& dlg, int nID, bool bOn) {
    CButton* pBox = ButtonOf(dlg, nID);
    // A failed ASSERT returns from this helper alone; ApplyOptions goes on to the next control
    // with the failure recorded.
    ASSERT_NE(pBox, nullptr) << "no control " << nID;
    if ((pBox->GetCheck() != 0) != bOn) {
        pBox->Click();
    }
}

// Replaces the whole text of the control, so nothing an earlier call typed stays in it.
void Type(CRenameDlg& dlg, int nID, const std::string& text) {
    CWnd* pEdit = dlg.GetDlgItem(nID);
    ASSERT_NE(pEdit, nullptr) << "no control " << nID;
    pEdit->SetWindowText(CString(text));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void PhotographInto(const std::string& root, const std::string& relative,
                    std::map<std::string, Node>& nodes) {
    std::string folder = relative.empty() ? root : root + "/" + relative;
    for (const std::string& name : tolvane::test::ReadNames(folder).value_or({})) {
        std::string rel = relative.empty() ? name : relative + "/" + name;
        std::string full = root + "/" + rel;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            nodes[rel] = Node{'f', ReadWhole(full)};
        } else if (S_ISLNK(st.st_mode)) {
            std::string target(4096, '\0');
            ssize_t n = readlink(full.c_str(), target.data(), target.size());
            target.resize(n > 0 ? static_cast<size_t>(n) : 0);
            nodes[rel] = Node{'l', target};
        } else if (S_ISDIR(st.st_mode)) {
            nodes[rel] = Node{'d', {}};
            PhotographInto(root, rel, nodes);
        } else {
            nodes[rel] = Node{'o', {}};
        }
    }
}

} // namespace

// The order of the steps matters: texts, boxes to turn on, boxes to turn off, then scope and
// extension list. An ASSERT that fails here returns with the form only partly filled.
void ApplyOptions(CRenameDlg& dlg, const Options& options) {
    ASSERT_FALSE(!options.useCurrentName && !options.autoNumber)
        << "the form never lets both the current name and the number be off";
    // The texts first: the start number can be typed while numbering is on, as it is at start.
    Type(dlg, IDC_FOLDER, options.folder);
    Type(dlg, IDC_PREFIX, options.prefix);
    Type(dlg, IDC_SUFFIX, options.suffix);
    // The form must come in with its start number field shown; otherwise nothing after this is
    // set.
    ASSERT_TRUE(dlg.GetDlgItem(IDC_START_NUMBER)->IsWindowVisible());
    Type(dlg, IDC_START_NUMBER, options.startNumber);
    // Turn on what is wanted first, so that the interlocks never have to step in.
    if (options.useCurrentName) {
        CheckBox(dlg, IDC_USE_CURRENT_NAME, true);
    }
    if (options.autoNumber) {
        CheckBox(dlg, IDC_AUTO_NUMBER, true);
    }
    // Both boxes now go to their final state, and only turning off is left to do. Going from
    // number only to name only, the name goes on above and the number goes off here, so the two
    // are at no moment both off.
    CheckBox(dlg, IDC_USE_CURRENT_NAME, options.useCurrentName);
    CheckBox(dlg, IDC_AUTO_NUMBER, options.autoNumber);
    // The name case boxes can only be clicked while the current name is used.
    if (options.useCurrentName) {
        // The box that must end up off is cleared before its twin is set, so the two are not asked
        // to be on together. With neither wanted, lower is cleared here and upper two lines down.
        CheckBox(dlg, options.nameLower ? IDC_NAME_UPPER : IDC_NAME_LOWER, false);
        CheckBox(dlg, IDC_NAME_LOWER, options.nameLower);
        CheckBox(dlg, IDC_NAME_UPPER, options.nameUpper);
    }
    // The same order for the extension pair, which is set whether or not the current name is used.
    CheckBox(dlg, options.extLower ? IDC_EXT_UPPER : IDC_EXT_LOWER, false);
    CheckBox(dlg, IDC_EXT_LOWER, options.extLower);
    CheckBox(dlg, IDC_EXT_UPPER, options.extUpper);
    CheckBox(dlg, IDC_CHANGE_EXT, options.changeExt);
    if (options.changeExt) {
        Type(dlg, IDC_NEW_EXT, options.newExt);
    }
    // Scope 0 picks all files, any other value the listed extensions.
    ButtonOf(dlg, options.scope == 0 ? IDC_ALL_FILES : IDC_LISTED_EXTENSIONS)->Click();

    // The extension list: remove every item, then add the wanted ones, through the buttons.
    CComboBox& list = dlg.m_cbExtensions;
    // Takes the first item until none is left. Each round either shortens the list or empties it,
    // so the loop ends.
    while (list.GetCount() > 0) {
        CString strItem;
        list.GetLBText(0, strItem);
        int nBefore = list.GetCount();
        list.SetWindowText(strItem);
        ButtonOf(dlg, IDC_REMOVE_EXT)->Click();
        if (list.GetCount() == nBefore) {
            // An item with blanks around it cannot be removed by typing it; start afresh.
            list.ResetContent();
        }
    }
    // What becomes of a duplicate or a blank extension is up to the dialog's button; the checks
    // below do not compare the list.
    for (const std::string& ext : options.extensions) {
        list.SetWindowText(CString(ext));
        ButtonOf(dlg, IDC_ADD_EXT)->Click();
    }
    list.SetWindowText("");

    // The run reads the fields; they must hold what the user set.
    EXPECT_EQ(dlg.m_strFolder.str(), options.folder);
    EXPECT_EQ(dlg.m_strPrefix.str(), options.prefix);
    EXPECT_EQ(dlg.m_strSuffix.str(), options.suffix);
    EXPECT_EQ(dlg.m_strStartNumber.str(), options.startNumber);
    EXPECT_EQ(dlg.m_bUseCurrentName, options.useCurrentName ? 1 : 0);
    EXPECT_EQ(dlg.m_bAutoNumber, options.autoNumber ? 1 : 0);
    // With the current name off, both name case flags must read 0 whatever the options ask. No box
    // was clicked for them in that case, so flags an earlier call left on must have been cleared
    // by the dialog.
    EXPECT_EQ(dlg.m_bNameLower, options.useCurrentName && options.nameLower ? 1 : 0);
    EXPECT_EQ(dlg.m_bNameUpper, options.useCurrentName && options.nameUpper ? 1 : 0);
    EXPECT_EQ(dlg.m_bExtLower, options.extLower ? 1 : 0);
    EXPECT_EQ(dlg.m_bExtUpper, options.extUpper ? 1 : 0);
    EXPECT_EQ(dlg.m_bChangeExt, options.changeExt ? 1 : 0);
    if (options.changeExt) {
        EXPECT_EQ(dlg.m_strNewExt.str(), options.newExt);
    }
    EXPECT_EQ(dlg.m_nFileScope, options.scope);
}

void PressRename(CRenameDlg& dlg) {
    ButtonOf(dlg, IDC_RENAME)->Click();
}

void BoxAnswerer::clear() {
    m_boxes.clear();
    m_sounds.clear();
}

// Gives the rename errors in the order their boxes came. rfind from position 0 can match only at
// the start, so a box that mentions these words further in does not count.
std::vector<std::string> BoxAnswerer::errors() const {
    std::vector<std::string> result;
    for (const Box& box : m_boxes) {
        if (box.text.rfind("Cannot rename \"", 0) == 0) {
            result.push_back(box.text);
        }
    }
    return result;
}

// Stops just before the new name, so a test can find the error of a file without knowing what name
// was tried. The quote after the name keeps "a" from matching an error about "a.jpg".
std::string ErrorPrefixFor(const std::string& name) {
    return "Cannot rename \"" + name + "\" to \"";
}

// GoogleTest finds this function by its name and argument type and uses it to show a Node in
// failure messages.
void PrintTo(const Node& node, std::ostream* pOut) {
    *pOut << node.kind;
    // Content is cut at 40 bytes to keep messages short: 41 bytes show the first 40 and three
    // dots.
    if (!node.data.empty()) {
        *pOut << ":\"" << node.data.substr(0, 40) << (node.data.size() > 40 ? "...\"" : "\"");
    }
}

// The root gets no entry of its own. A root that cannot be opened gives an empty map, just as an
// empty folder does.
std::map<std::string, Node> Photograph(const std::string& root) {
    std::map<std::string, Node> nodes;
    PhotographInto(root, {}, nodes);
    return nodes;
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : tolvane::test::ReadNames(folder).value_or({})) {
        std::string full = folder + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            files[name] = ReadWhole(full);
        }
    }
    return files;
}

std::map<std::string, FolderEntryState> Look(const std::string& folder) {
    std::map<std::string, FolderEntryState> entries;
    for (const std::string& name : tolvane::test::ReadNames(folder).value_or({})) {
        const std::string full = folder + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
            continue; // gone in between: nothing of the folder's any more
        }
        const char kind = S_ISREG(st.st_mode)   ? 'f'
                          : S_ISLNK(st.st_mode) ? 'l'
                          : S_ISDIR(st.st_mode) ? 'd'
                                                : 'o';
        entries[name] =
            FolderEntryState{kind, kind == 'f' ? ReadWhole(full) : std::string(), st.st_nlink};
    }
    return entries;
}

// Accepts wanted itself or wanted with a number from 2 up before its extension. For "photo.jpg"
// and "photo (2).jpg": ext is ".jpg", head "photo (2)", open 5, digits "2" and cut "photo".
bool IsCollisionNameOf(const std::string& name, const std::string& wanted) {
    if (name == wanted) {
        return true;
    }
    size_t dot = wanted.rfind('.');
    // A name without a dot, or with its only dot in front like ".jpg", has no extension: the
    // number then goes at its very end.
    if (dot == std::string::npos || dot == 0) {
        dot = wanted.size();
    }
    const std::string base = wanted.substr(0, dot);
    const std::string ext = wanted.substr(dot);
    // The shortest addition, " (2)", takes 4 bytes. This length check also keeps head from being
    // empty where its last byte is read.
    if (name.size() < ext.size() + 4 || name.compare(name.size() - ext.size(), ext.size(), ext)) {
        return false;
    }
    std::string head = name.substr(0, name.size() - ext.size()); // "base (n)"
    if (head.back() != ')') {
        return false;
    }
    // The last " (" is the one that counts: for wanted "a (1).jpg", the name "a (1) (2).jpg" gives
    // cut "a (1)".
    size_t open = head.rfind(" (");
    if (open == std::string::npos || open == 0) {
        return false;
    }
    // Drops the " (" in front and the ")" behind. Since head ends with ")", the length cannot go
    // below zero; "a ()" gives an empty string, which is refused.
    std::string digits = head.substr(open + 2, head.size() - open - 3);
    if (digits.empty() || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != digits.npos ||
        (digits.size() == 1 && digits[0] == '1')) {
        return false;
    }
    std::string cut = head.substr(0, open);
    // cut may be shorter than base, as when a long name loses its end to make room for the number.
    // The boundary check refuses a cut in the middle of a character.
    return base.compare(0, cut.size(), cut) == 0 && text::IsUnitBoundary(base, cut.size());
}

// Pads n with zeros to the number of digits in limit, from 1 to 6. For n 7 and limit 120, the
// limit passes 9 and 99, so width is 3 and "0000007" gives "007". An n longer than the width would
// lose its leading digits.
std::string ExpectedNumber(int n, int limit) {
    int width = 1;
    for (int bound = 9; width < 6 && limit > bound; bound = bound * 10 + 9) {
        ++width;
    }
    std::string digits = "000000" + std::to_string(n);
    return digits.substr(digits.size() - static_cast<size_t>(width));
}

// A test that returns early on a failed ASSERT thus leaves neither a running driver nor a zombie.
// After Wait, m_pid is -1 and no signal is sent.
DriverProcess::~DriverProcess() {
    if (m_pid > 0) {
        Kill();
        Wait();
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

// Empty when the build has no driver; the tests take that as a reason to skip.
std::string DriverProcess::Path() {
#ifdef TOLVANE_RENAME_DRIVER
    return TOLVANE_RENAME_DRIVER;
#else
    return {};
#endif
}

namespace {

// The environment of this process with XDG_CONFIG_HOME replaced, and XDG_STATE_HOME (the
// journal of the runs) put in configHome/state (both left out when configHome is empty).
std::vector<std::string> EnvironmentWith(const std::string& configHome) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        // The "=" is part of the comparison, so a variable whose name merely begins the same way
        // is kept. Taking the old values out first leaves one entry per name for the child to
        // find.
        if (strncmp(*p, "XDG_CONFIG_HOME=", 16) != 0 && strncmp(*p, "XDG_STATE_HOME=", 15) != 0) {
            env.emplace_back(*p);
        }
    }
    if (!configHome.empty()) {
        env.push_back("XDG_CONFIG_HOME=" + configHome);
        env.push_back("XDG_STATE_HOME=" + configHome + "/state");
    }
    return env;
}

bool CopyExecutable(const std::string& from, const std::string& to) {
    {
        // The inner block closes the copy before it is made executable and run: Linux refuses to
        // execute a file that is still open for writing.
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        if (!in || !out) {
            return false;
        }
    }
    return chmod(to.c_str(), 0755) == 0;
}

} // namespace

// Returns the child's pid, or -1 if the fork failed. Failures after the fork show only in the exit
// status: 126 when the user could not be changed, 127 when the program could not be run. The
// argument and environment strings are held by value because argv and envp point into them. An
// outFd below 0 silences both output and error output.
int DriverProcess::Spawn(std::vector<std::string> args, std::vector<std::string> env, int outFd,
                         long nUser) {
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& var : env) {
        envp.push_back(var.data());
    }
    envp.push_back(nullptr);
    const int nullFd = outFd < 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (outFd >= 0) {
            // The descriptor dup2 makes has no close-on-exec flag, so it survives execve while the
            // pipe's own ends close. Error output stays that of the test.
            dup2(outFd, STDOUT_FILENO);
        } else if (nullFd >= 0) {
            dup2(nullFd, STDOUT_FILENO);
            dup2(nullFd, STDERR_FILENO);
        }
        if (nUser >= 0) {
            auto id = static_cast<uid_t>(nUser);
            // Groups go first and the user id last, because once root is given up the groups can
            // no longer be changed. The saved ids are set too, so the driver cannot switch back.
            if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 ||
                setresuid(id, id, id) != 0) {
                // _exit skips the exit handlers and the unwritten output buffers that the child
                // has inherited from the test process.
                _exit(126);
            }
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (nullFd >= 0) {
        close(nullFd);
    }
    return pid;
}

// Puts a copy of the driver where nUser can reach it and runs it once as that user, so that a
// setup problem is told apart from a failure of the run itself.
bool DriverProcess::PrepareForUser(long nUser, std::string* pWhy) {
    const std::string path = Path();
    if (path.empty()) {
        *pWhy = "this build has no rename driver";
        return false;
    }
    // Set only after a successful trial, so later starts for the same user reuse the copy and
    // another user gets a new one.
    if (m_nCopyUser == nUser) {
        return true;
    }
    m_pCopyFolder = std::make_unique<test::TempFolder>();
    const std::string folder = m_pCopyFolder->path();
    m_copy = m_pCopyFolder->file("tolvane_rename_driver");
    // Mode 0711 lets other users pass through the folder to the driver without listing it.
    if (chmod(folder.c_str(), 0711) != 0 || !CopyExecutable(path, m_copy)) {
        *pWhy = "could not copy the rename driver into " + folder;
        return false;
    }
    // Run without arguments, the driver only prints its usage and ends with 2.
    int pid = Spawn({m_copy}, EnvironmentWith({}), -1, nUser);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid <= 0 || !WIFEXITED(status)) {
        *pWhy = "could not start the rename driver";
        return false;
    }
    switch (WEXITSTATUS(status)) {
    case 2:
        m_nCopyUser = nUser;
        return true;
    case 126:
        *pWhy = "could not become user " + std::to_string(nUser);
        return false;
    case 127:
        *pWhy = "user " + std::to_string(nUser) + " cannot run a program from " + folder +
                " (a temp folder closed to others, or mounted noexec)";
        return false;
    default:
        *pWhy = "the rename driver, run as user " + std::to_string(nUser) + ", ended with " +
                std::to_string(WEXITSTATUS(status));
        return false;
    }
}

// The arguments go by position; the extension case is added as a fourth only when it was set.
bool DriverProcess::Start(const std::string& folder, const std::string& prefix,
                          bool bUseCurrentName, const std::string& configHome, long nUser) {
    std::vector<std::string> args = {folder, prefix, bUseCurrentName ? "1" : "0"};
    if (!m_extCase.empty()) {
        args.push_back(m_extCase);
    }
    return Start(args, configHome, nUser);
}

// False means that no process runs; only a failed preparation for another user is also recorded as
// a test failure. m_pid and m_fd are set without a look at their old values, so one object serves
// one running driver.
bool DriverProcess::Start(const std::vector<std::string>& driverArgs, const std::string& configHome,
                          long nUser) {
    std::string path = Path();
    if (nUser >= 0) {
        std::string why;
        if (!PrepareForUser(nUser, &why)) {
            ADD_FAILURE() << why;
            return false;
        }
        path = m_copy;
    }
    if (path.empty()) {
        return false;
    }
    int fds[2];
    // Close-on-exec keeps other children from inheriting the pipe. A stray copy of its write end
    // would hold back the end of output after the driver has gone.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> args = {path};
    args.insert(args.end(), driverArgs.begin(), driverArgs.end());
    std::vector<std::string> env = EnvironmentWith(configHome);
    for (const std::string& var : m_environment) {
        // An entry must have the form NAME=value. The name keeps its "=", so "A=1" replaces "A=0"
        // but not "AB=0". As this comes after EnvironmentWith, such an entry also wins over the
        // XDG folders set there.
        const std::string name = var.substr(0, var.find('=') + 1);
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                  env.end());
        env.push_back(var);
    }
    int pid = Spawn(args, env, fds[1], nUser);
    // The parent must give up its write end, or ReadLine would never see the end of the output.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_fd = fds[0];
    return true;
}

// Gives one line without its line feed and keeps the rest for the next call: from "DONE\nBO" it
// returns "DONE" and holds "BO". False means a timeout or the end of output; an unfinished last
// line is not returned. The timeout applies to each wait for data, not to the line as a whole.
bool DriverProcess::ReadLine(std::string* pLine, int timeoutMs) {
    for (;;) {
        size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            *pLine = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        if (m_fd < 0) {
            return false;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        // pLine is left untouched here, so callers can still show the last line they got.
        if (poll(&pfd, 1, timeoutMs) <= 0) {
            return false;
        }
        char chunk[4096];
        ssize_t n = read(m_fd, chunk, sizeof chunk);
        // End of output or a read error. The next round finds m_fd below 0 and returns false, as
        // later calls will once the buffered lines are used up.
        if (n <= 0) {
            close(m_fd);
            m_fd = -1;
            continue;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

void DriverProcess::Kill() {
    // The check matters: kill with pid -1 would signal every process the test may signal. The
    // killed driver still has to be collected by Wait, and what it had already written can still
    // be read.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
    }
}

// Returns the raw status for WIFEXITED and the like, or 0 when there is no process to wait for.
// Read the output first where it may be long: a driver facing a full pipe does not end.
int DriverProcess::Wait() {
    int status = 0;
    if (m_pid > 0) {
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    return status;
}

// Returns the BOX lines whole, in order. A missing DONE or an exit status other than 0 is recorded
// as a failure, but the boxes gathered so far are still returned.
std::vector<std::string> RunDriver(const std::vector<std::string>& args, const std::string& home) {
    DriverProcess driver;
    std::vector<std::string> boxes;
    if (!driver.Start(args, home)) {
        ADD_FAILURE() << "the driver did not start";
        return boxes;
    }
    std::string line;
    bool bDone = false;
    while (driver.ReadLine(&line, 300000)) {
        if (line.rfind("BOX ", 0) == 0) {
            boxes.push_back(line);
        }
        bDone = bDone || line == "DONE";
    }
    const int status = driver.Wait();
    EXPECT_TRUE(bDone && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the driver did not end well; last line: " << line;
    return boxes;
}

// Wall clock time, because NewestRunEnded compares it with the start times in the journals; a
// monotonic clock has another zero.
std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Tells whether the latest run since sinceNs wrote its end. Earlier attempts leave their journals
// in the same home, and without the time limit a finished one of those could be taken for this
// run. No journal or an unreadable one gives false.
bool NewestRunEnded(const std::string& home, std::int64_t sinceNs) {
    // The driver's state folder, as DriverProcess hands it over.
    const tolvane::test::ScopedEnv state("XDG_STATE_HOME", home + "/state");
    const std::vector<tolvane::journal::JournalEntry> journals = tolvane::journal::ListJournals();
    if (journals.empty() || journals[0].startNs < sinceNs) {
        return false;
    }
    const tolvane::journal::SummaryResult read = tolvane::journal::ReadSummary(journals[0].path);
    return read.status == tolvane::journal::Status::Ok &&
           read.summary.end != tolvane::journal::End::None;
}

// O_EXCL turns a name that already exists into a failure. It stops at the first one, leaving the
// files made so far.
bool MakeEmptyPhotos(int dirFd, int nFiles) {
    for (int i = 1; i <= nFiles; ++i) {
        const std::string name = "IMG_" + std::to_string(i) + ".JPG";
        int fd = openat(dirFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            ADD_FAILURE() << "cannot make " << name << ": " << strerror(errno);
            return false;
        }
        close(fd);
    }
    return true;
}

// The numbers come with the listing itself, which spares an lstat per entry in a large folder.
std::map<std::string, ino_t> InodesIn(const std::string& folder) {
    std::map<std::string, ino_t> inodes;
    DIR* pDir = opendir(folder.c_str());
    if (!pDir) {
        return inodes;
    }
    while (dirent* pEntry = readdir(pDir)) {
        if (strcmp(pEntry->d_name, ".") != 0 && strcmp(pEntry->d_name, "..") != 0) {
            inodes[pEntry->d_name] = pEntry->d_ino;
        }
    }
    closedir(pDir);
    return inodes;
}

// Only the names are used, not the inode numbers. Folders are not removed with these flags, and
// names already gone are passed over.
void RemoveEntries(int dirFd, const std::map<std::string, ino_t>& entries) {
    for (const auto& entry : entries) {
        unlinkat(dirFd, entry.first.c_str(), 0);
    }
}

// True only for exit status 0. The output is thrown away, so callers word their own reasons; paths
// must go through Quoted.
bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Inside single quotes the shell leaves all but the quote itself alone. That one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Unset, empty or partly numeric text such as "10x" gives the fallback; "0" is a value and gives
// 0.
long EnvNumber(const char* name, long fallback) {
    const char* psz = std::getenv(name);
    if (!psz || !*psz) {
        return fallback;
    }
    char* pEnd = nullptr;
    long value = std::strtol(psz, &pEnd, 10);
    return (pEnd && *pEnd == '\0') ? value : fallback;
}

// A failure does not throw: each early return leaves m_bMounted false and the reason in m_why.
// Tmpfs, bindfs and the delayed share branch off first, as they need no image; the ext4 and FAT
// kinds go on to make and format one.
ScratchFileSystem::ScratchFileSystem(Kind kind, int nMegabytes, long nDelayUs) {
    m_image = m_home.file("image");
    m_mountPoint = m_home.file("mnt");
    if (geteuid() != 0) {
        m_why = kind == Kind::Tmpfs ? "mounting needs root" : "mounting an image needs root";
        return;
    }
    if (kind == Kind::Tmpfs) {
        mountTmpfs(nMegabytes);
        return;
    }
    if (kind == Kind::Bindfs) {
        mountBindfs();
        return;
    }
    if (kind == Kind::Delayed) {
        mountDelayed(nDelayUs);
        return;
    }
    const char* mkfs = kind == Kind::Ext4 ? "mkfs.ext4" : "mkfs.vfat";
    if (!Shell(std::string("command -v ") + mkfs)) {
        m_why = std::string(mkfs) + " is not installed";
        return;
    }
    int fd = open(m_image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    // The cast comes before the shift, so sizes from 2048 MB up do not overflow an int; 64 gives
    // 67108864 bytes. The file is sparse and takes disk space only as it is written.
    bool bSized = fd >= 0 && ftruncate(fd, static_cast<off_t>(nMegabytes) << 20) == 0;
    if (fd >= 0) {
        close(fd);
    }
    if (!bSized || mkdir(m_mountPoint.c_str(), 0755) != 0) {
        m_why = "could not make the image file";
        return;
    }
    // fusefat (1.x) loses track of a folder's entries when renames go on in a folder that spans
    // more than one cluster: clusters of 32 KB keep a folder of a few hundred files within one.
    const bool bFuseOnly = kind == Kind::FuseFat || kind == Kind::FuseFatDefaultCaches;
    // With sectors of 512 bytes, 64 to a cluster make 32768 bytes, room for 1024 directory slots
    // of 32 bytes; a long name takes several. For ext4, -F allows a plain file as the target
    // without a question.
    std::string format = kind == Kind::Ext4 ? "mkfs.ext4 -q -F " + Quoted(m_image)
                         : bFuseOnly        ? "mkfs.vfat -s 64 " + Quoted(m_image)
                                            : "mkfs.vfat " + Quoted(m_image);
    if (!Shell(format)) {
        m_why = std::string(mkfs) + " failed";
        return;
    }
    // Without the kernel's name cache: through FUSE it would keep, for a second, the
    // spelling a case change has just given up, where the kernel's vfat knows better.
    const std::string noCaches = "rw+,entry_timeout=0,negative_timeout=0,attr_timeout=0";
    if (bFuseOnly) {
        mountFuseFat(kind == Kind::FuseFat ? noCaches : "rw+");
        return;
    }
    std::string fsType = kind == Kind::Ext4 ? "ext4" : "vfat";
    if (Shell("mount -t " + fsType + " -o loop " + Quoted(m_image) + " " + Quoted(m_mountPoint))) {
        m_bMounted = true;
        m_driver = fsType + " (kernel)";
        return;
    }
    m_why = "the kernel refused a loop mount of " + fsType;
    // Only the plain FAT kind falls back to FUSE. For ext4 the kernel's refusal is final.
    if (kind == Kind::Fat) {
        mountFuseFat(noCaches);
    }
}

void ScratchFileSystem::mountFuseFat(const std::string& options) {
    // After the kernel's refusal, if there was one.
    const std::string also = m_why.empty() ? "" : m_why + ", and ";
    if (!Shell("command -v fusefat")) {
        m_why = also + "fusefat (the FUSE driver for FAT images) is not installed";
        return;
    }
    if (!Shell("fusefat -o " + options + " " + Quoted(m_image) + " " + Quoted(m_mountPoint))) {
        m_why = also + "fusefat could not mount the image (no /dev/fuse?)";
        return;
    }
    // After a fallback m_why still holds the kernel's refusal, so success is to be read from
    // m_bMounted.
    m_bMounted = true;
    m_bFuse = true;
    // The bare option text is what marks the default caches, so it must match the one the
    // constructor passes.
    m_driver = options == "rw+" ? "vfat (fusefat, its default caches)" : "vfat (fusefat)";
}

void ScratchFileSystem::mountTmpfs(int nMegabytes) {
    if (mkdir(m_mountPoint.c_str(), 0755) != 0) {
        m_why = "could not make the folder for tmpfs";
        return;
    }
    m_pKernelMount =
        std::make_unique<test::ScopedMount>("tmpfs", m_mountPoint, "tmpfs", MS_NOSUID | MS_NODEV,
                                            "size=" + std::to_string(nMegabytes) + "m,mode=0755");
    if (!m_pKernelMount->ok()) {
        m_why = std::string("the kernel refused tmpfs: ") + strerror(m_pKernelMount->error());
        // The error is read before this reset. A null m_pKernelMount afterwards means that there
        // is no mount of this kind to release.
        m_pKernelMount.reset();
        return;
    }
    m_bMounted = true;
    m_driver = "tmpfs";
}

// The files really live in the backing folder and the mount point shows them, which lets a test
// look at them past the FUSE layer.
bool ScratchFileSystem::makeBackingFolders(const char* pszWhat) {
    m_backing = m_home.file("backing");
    if (mkdir(m_backing.c_str(), 0755) != 0 || mkdir(m_mountPoint.c_str(), 0755) != 0) {
        m_why = std::string("could not make the folders for ") + pszWhat;
        return false;
    }
    return true;
}

void ScratchFileSystem::mountBindfs() {
    if (!Shell("command -v bindfs")) {
        m_why = "bindfs is not installed";
        return;
    }
    if (!makeBackingFolders("bindfs")) {
        return;
    }
    if (!Shell("bindfs " + Quoted(m_backing) + " " + Quoted(m_mountPoint))) {
        m_why = "bindfs could not mount (no /dev/fuse?)";
        return;
    }
    m_bMounted = true;
    m_bFuse = true;
    m_driver = "bindfs";
}

std::string ScratchFileSystem::DelayFsPath() {
#ifdef TOLVANE_DELAYFS
    return TOLVANE_DELAYFS;
#else
    return {};
#endif
}

void ScratchFileSystem::mountDelayed(long nDelayUs) {
    const std::string program = DelayFsPath();
    if (program.empty()) {
        m_why = "this build has no tolvane_delayfs (libfuse3-dev was not installed)";
        return;
    }
    // Checked beforehand because Shell discards what the program would say about it.
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_why = std::string("no /dev/fuse to use: ") + strerror(errno);
        return;
    }
    if (!makeBackingFolders("tolvane_delayfs")) {
        return;
    }
    // It goes into the background once the mount is in place.
    if (!Shell(Quoted(program) + " " + Quoted(m_backing) + " " + Quoted(m_mountPoint) +
               " --delay-us " + std::to_string(nDelayUs))) {
        m_why = "tolvane_delayfs could not mount (FUSE refused?)";
        return;
    }
    m_bMounted = true;
    m_bFuse = true;
    m_driver = "share (" + std::to_string(nDelayUs) + " us a request)";
}

ScratchFileSystem::~ScratchFileSystem() {
    // Runs before the members are destroyed, so the mount is gone before the temp folder that
    // holds it.
    unmount();
}

// May be called more than once. A mount still in use is detached instead: it leaves the tree at
// once and ends when its last user lets go.
void ScratchFileSystem::unmount() {
    if (!m_bMounted) {
        return;
    }
    if (m_pKernelMount) {
        m_pKernelMount.reset();
    } else if (m_bFuse) {
        if (!Shell("fusermount -u " + Quoted(m_mountPoint))) {
            umount2(m_mountPoint.c_str(), MNT_DETACH);
        }
    } else if (umount2(m_mountPoint.c_str(), 0) != 0) {
        umount2(m_mountPoint.c_str(), MNT_DETACH);
    }
    m_bMounted = false;
}

// Works for kernel mounts only, tmpfs included; a FUSE mount or none at all gives false.
bool ScratchFileSystem::remount(bool bReadOnly) {
    if (!m_bMounted || m_bFuse) {
        return false;
    }
    return Shell(std::string("mount -o remount,") + (bReadOnly ? "ro " : "rw ") +
                 Quoted(m_mountPoint));
}

// Makes awkward names readable in messages: bytes outside printable ASCII become hex, so an é in
// UTF-8 shows as \xc3\xa9. A backslash is not escaped, so the result is for reading, not for
// turning back.
std::string Shown(const std::string& s) {
    std::string shown;
    // Unsigned, because a signed char above 0x7f would be negative and print as more than two hex
    // digits.
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            shown += buf;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return "\"" + shown + "\"";
}

} // namespace tolvane::reliability
