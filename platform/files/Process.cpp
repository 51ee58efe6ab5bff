#include "platform/files/Process.h"

#include <cerrno>
#include <climits>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace tolvane {

namespace {

// The executable file of a process ("self" for this one); empty when the system does not say.
std::string ProgramOf(const std::string& process) {
    std::string path(4096, '\0');
    ssize_t n = ::readlink(("/proc/" + process + "/exe").c_str(), path.data(), path.size());
    path.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return path;
}

} // namespace

long ThisProcessId() {
    return static_cast<long>(::getpid());
}

std::uint32_t ThisUserId() {
    return static_cast<std::uint32_t>(::geteuid());
}

bool IsProcessAlive(long pid) {
    if (pid <= 0 || pid > INT_MAX) {
        return false;
    }
    // Signal 0 only asks: the process is there unless the system says there is none.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool RunsThisProgram(long pid) {
    const std::string program = ProgramOf(std::to_string(pid));
    return !program.empty() && program == ProgramOf("self");
}

} // namespace tolvane
