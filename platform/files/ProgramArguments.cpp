#include "platform/files/ProgramArguments.h"

namespace tolvane {

std::vector<CString> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<CString>(argv + 1, argv + argc) : std::vector<CString>();
}

} // namespace tolvane
