#include "platform/files/UserHomes.h"

#include <cstdlib>

namespace tolvane {

namespace {

std::string Home(const char* pszVariable, const char* pszBesideHome) {
    const char* pszGiven = std::getenv(pszVariable);
    if (pszGiven && *pszGiven == '/') {
        return pszGiven;
    }
    const char* pszHome = std::getenv("HOME");
    return std::string(pszHome ? pszHome : "") + pszBesideHome;
}

} // namespace

std::string ConfigHome() {
    return Home("XDG_CONFIG_HOME", "/.config");
}

std::string StateHome() {
    return Home("XDG_STATE_HOME", "/.local/state");
}

std::string ProgramStateFolder() {
    return StateHome() + "/tolvane";
}

} // namespace tolvane
