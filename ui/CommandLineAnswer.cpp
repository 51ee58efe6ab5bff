// The answer to the command line in the Qt build: the standard streams, as a program of the
// terminal gives it.
#include "ui/CommandLineAnswer.h"

#include <cstdio>

namespace tolvane {

int GiveCommandLineAnswer(const CommandLine& line) {
    return AnswerCommandLine(line, stdout, stderr);
}

} // namespace tolvane
